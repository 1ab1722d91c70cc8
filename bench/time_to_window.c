/* Starts a program and reports how long it took until its window titled TITLE was mapped on the
 * X display, and until that window was fully drawn: the end of the last drawing into it that is
 * followed by a quiet time with no drawing at all (a blinking text cursor, one or two pixels wide,
 * is not counted as drawing). Both are timed by the X server's own notifications (MapNotify, and
 * the DAMAGE extension's reports), not by polling, so the watcher costs the program nothing.
 * Beside each time it reports the processor time the program's process (all its threads) had used
 * by then, and the processor time it had used once its window was quiet, which counts the work a
 * program puts off until after its first frame. The window is given the keyboard focus when it is
 * mapped, as a window manager gives it to a new window.
 *
 *   time_to_window [--key] [--quiet MS | --idle] [--within S] [--with PID] TITLE COMMAND [ARGUMENT...]
 *
 * --key: as soon as the form's first field (its place comes from the design table) has been drawn,
 *   a key ("5") is typed, and the time from start until the character shows in that field is
 *   reported: how soon the window answers.
 * --quiet MS: the quiet time that ends drawing (300 ms unless told).
 * --idle: the window is quiet once it has been drawn and the program has then used less than a
 *   tenth of a second of processor time in a whole second: for a program run under a tool that
 *   slows it so much that its text cursor blinks while it is still starting up.
 * --within S: how long the window may take to be drawn, or to answer (20 s unless told).
 * --with PID: another process that works for the program (Wine's server): the processor time it
 *   uses from start until quiet is added to the quiet figure.
 *
 * Prints "MAPPED-MS DRAWN-MS KEY-MS CPU-MAPPED-MS CPU-DRAWN-MS CPU-QUIET-MS PID WINDOW-ID" once the
 * window is quiet (KEY-MS is - without --key), then waits for the program to end; exits 1 if no
 * such window is drawn in time, the key is not answered by then, or the program ends first. */
#define _POSIX_C_SOURCE 200809L
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "first_field.h"

static double clock_ms(clockid_t clock) {
  struct timespec t;
  if (clock_gettime(clock, &t) != 0) return -1;
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

static double now_ms(void) { return clock_ms(CLOCK_MONOTONIC); }

/* True when WINDOW's title (the UTF-8 _NET_WM_NAME, else WM_NAME) is exactly TITLE. */
static int titled(Display* display, Window window, const char* title) {
  Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  Atom names[] = {XInternAtom(display, "_NET_WM_NAME", False), XA_WM_NAME};
  for (size_t i = 0; i < sizeof names / sizeof names[0]; ++i) {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* value = NULL;
    if (XGetWindowProperty(display, window, names[i], 0, 1024, False, i == 0 ? utf8 : AnyPropertyType, &type, &format,
                           &count, &after, &value) == Success &&
        value != NULL) {
      int same = format == 8 && strlen(title) == count && memcmp(value, title, count) == 0;
      XFree(value);
      if (same) return 1;
    }
  }
  return 0;
}

/* A window that goes away while it is watched, or refuses the focus, is not the timer's error. */
static int ignore_errors(Display* display, XErrorEvent* error) {
  (void)display;
  (void)error;
  return 0;
}

static int overlaps(const XRectangle* a, const struct FirstField* b) {
  return a->x < b->x + b->width && b->x < a->x + a->width && a->y < b->y + b->height && b->y < a->y + a->height;
}

/* The inside of the field, its frame left out (a focus frame changes colour without a key). */
static XImage* inside(Display* display, Window window, const struct FirstField* field) {
  return XGetImage(display, window, field->x + 3, field->y + 3, (unsigned)field->width - 6, (unsigned)field->height - 6,
                   AllPlanes, ZPixmap);
}

/* True when AFTER differs from BEFORE in a band wider than a text cursor: a character has shown. */
static int typed(XImage* before, XImage* after) {
  if (before == NULL || after == NULL) return 0;
  int first = -1, last = -1;
  for (int x = 0; x < before->width; ++x) {
    for (int y = 0; y < before->height; ++y) {
      if (XGetPixel(before, x, y) != XGetPixel(after, x, y)) {
        if (first < 0) first = x;
        last = x;
        break;
      }
    }
  }
  return first >= 0 && last - first + 1 > 2;
}

int main(int argc, char** argv) {
  int key = 0, idle = 0, quiet_ms = 300, within_ms = 20000, next = 1;
  pid_t with = 0;
  for (; next < argc && strncmp(argv[next], "--", 2) == 0; ++next) {
    if (strcmp(argv[next], "--key") == 0) {
      key = 1;
    } else if (strcmp(argv[next], "--quiet") == 0 && next + 1 < argc) {
      quiet_ms = atoi(argv[++next]);
    } else if (strcmp(argv[next], "--idle") == 0) {
      idle = 1;
    } else if (strcmp(argv[next], "--within") == 0 && next + 1 < argc) {
      within_ms = atoi(argv[++next]) * 1000;
    } else if (strcmp(argv[next], "--with") == 0 && next + 1 < argc) {
      with = (pid_t)atoi(argv[++next]);
    } else {
      break;
    }
  }
  if (argc - next < 2) {
    fprintf(stderr, "usage: time_to_window [--key] [--quiet MS | --idle] [--within S] [--with PID] TITLE COMMAND [ARGUMENT...]\n");
    return 2;
  }
  const char* title = argv[next];
  char** command = argv + next + 1;
  Display* display = XOpenDisplay(NULL);
  if (display == NULL) {
    fprintf(stderr, "time_to_window: cannot open the display\n");
    return 1;
  }
  int damageEvent, damageError, xtest[4];
  if (!XDamageQueryExtension(display, &damageEvent, &damageError)) {
    fprintf(stderr, "time_to_window: the display has no DAMAGE extension\n");
    return 1;
  }
  if (key && !XTestQueryExtension(display, &xtest[0], &xtest[1], &xtest[2], &xtest[3])) {
    fprintf(stderr, "time_to_window: the display has no XTEST extension to type with\n");
    return 1;
  }
  XSetErrorHandler(ignore_errors);
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);
  const struct FirstField field = first_field();
  const KeyCode five = XKeysymToKeycode(display, XK_5);
  clockid_t withClock;
  double withStart = 0;
  if (with > 0 && clock_getcpuclockid(with, &withClock) == 0) {
    withStart = clock_ms(withClock);
  } else if (with > 0) {
    fprintf(stderr, "time_to_window: cannot read the processor time of process %d\n", (int)with);
    return 1;
  }

  const double start = now_ms();
  const pid_t pid = fork();
  if (pid == 0) {
    close(ConnectionNumber(display));
    /* The program's own output is not wanted, and must not hold the caller's pipe open. */
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    execvp(command[0], command);
    _exit(127);
  }
  if (pid < 0) {
    perror("time_to_window: fork");
    return 1;
  }

  /* The timer runs ahead of every ordinary process from here on, so that it reads the clocks when
   * an event reaches it, not when a busy machine next has time for it: a program that goes on
   * working once its window is mapped would otherwise be charged for that work too. (Without the
   * right to, it says so and runs as it is.) */
  const struct sched_param first = {.sched_priority = 1};
  if (sched_setscheduler(0, SCHED_FIFO, &first) != 0) perror("time_to_window: running ahead of the program");
  clockid_t cpu;
  if (clock_getcpuclockid(pid, &cpu) != 0) {
    fprintf(stderr, "time_to_window: cannot read the program's processor time\n");
    kill(pid, SIGTERM);
    return 1;
  }
  Window window = None;
  double mapped = 0, drawn = 0, keyAnswered = -1, cpuMapped = 0, cpuDrawn = 0;
  double sampled = 0, cpuSampled = 0; /* --idle: the last second's start, and the processor time then */
  XImage* beforeKey = NULL;
  struct pollfd x = {ConnectionNumber(display), POLLIN, 0};
  for (;;) {
    const double now = now_ms() - start;
    if (idle && window != None && drawn > mapped && now - sampled >= 1000) {
      const double used = clock_ms(cpu) - cpuSampled;
      if (sampled > 0 && used < 100) break;
      sampled = now;
      cpuSampled += used;
    } else if (!idle && window != None && now - drawn >= quiet_ms && (!key || keyAnswered >= 0)) {
      break;
    }
    if (now >= within_ms) {
      fprintf(stderr, "time_to_window: no window \"%s\" %s within %d s\n", title,
              window == None ? "shown" : key ? "drawn and answering a key" : "drawn", within_ms / 1000);
      kill(pid, SIGTERM);
      return 1;
    }
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (window == None && event.type == MapNotify && titled(display, event.xmap.window, title)) {
        mapped = drawn = now_ms() - start;
        cpuMapped = cpuDrawn = clock_ms(cpu);
        window = event.xmap.window;
        XDamageCreate(display, window, XDamageReportRawRectangles);
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
        XFlush(display);
      } else if (event.type == damageEvent + XDamageNotify) {
        const XDamageNotifyEvent* damage = (const XDamageNotifyEvent*)&event;
        if (damage->drawable != window || damage->area.width <= 2) continue;
        const double at = now_ms() - start;
        if (!key || keyAnswered >= 0 || beforeKey == NULL) {
          drawn = at;
          cpuDrawn = clock_ms(cpu);
        }
        if (!key || keyAnswered >= 0 || !overlaps(&damage->area, &field)) continue;
        if (beforeKey == NULL) {
          /* The field has been drawn: the key goes now, and its answer is watched for. */
          beforeKey = inside(display, window, &field);
          XTestFakeKeyEvent(display, five, True, CurrentTime);
          XTestFakeKeyEvent(display, five, False, CurrentTime);
          XFlush(display);
        } else {
          XImage* now = inside(display, window, &field);
          if (typed(beforeKey, now)) {
            keyAnswered = at;
            drawn = at;
            cpuDrawn = clock_ms(cpu);
          }
          if (now != NULL) XDestroyImage(now);
        }
      }
    }
    if (waitpid(pid, NULL, WNOHANG) == pid) {
      fprintf(stderr, "time_to_window: %s ended before showing \"%s\"\n", command[0], title);
      return 1;
    }
    poll(&x, 1, 10);
  }
  double cpuQuiet = clock_ms(cpu);
  if (with > 0) cpuQuiet += clock_ms(withClock) - withStart;

  char keyText[32] = "-";
  if (key) snprintf(keyText, sizeof keyText, "%.1f", keyAnswered);
  printf("%.1f %.1f %s %.2f %.2f %.2f %d 0x%lx\n", mapped, drawn, keyText, cpuMapped, cpuDrawn, cpuQuiet, (int)pid,
         window);
  fflush(stdout);
  if (beforeKey != NULL) XDestroyImage(beforeKey);
  XCloseDisplay(display);
  /* Reaped here the moment it ends, so the caller can start the next run at once. */
  int status;
  waitpid(pid, &status, 0);
  return 0;
}
