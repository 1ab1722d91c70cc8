/* Starts a program and reports how long it took until its window titled TITLE was mapped on the
 * X display, and until that window was fully drawn: the end of the last drawing into it that is
 * followed by QUIET_MS with no drawing at all (a blinking text cursor, one or two pixels wide, is
 * not counted as drawing). Both are timed by the X server's own notifications (MapNotify, and
 * the DAMAGE extension's reports), not by polling, so the watcher costs the program nothing.
 * Beside each time it reports the processor time the program's process (all its threads) had used
 * by then, which a busy machine changes far less than the time on the clock.
 *   time_to_window TITLE COMMAND [ARGUMENT...]
 * Prints "MAPPED-MS DRAWN-MS CPU-MAPPED-MS CPU-DRAWN-MS PID WINDOW-ID" once the window is drawn,
 * then waits for the program to end; exits 1 if no such window is drawn within 20 seconds or the
 * program ends first. */
#define _POSIX_C_SOURCE 200809L
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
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

enum { QUIET_MS = 300, GIVE_UP_MS = 20000 };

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

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: time_to_window TITLE COMMAND [ARGUMENT...]\n");
    return 2;
  }
  Display* display = XOpenDisplay(NULL);
  if (display == NULL) {
    fprintf(stderr, "time_to_window: cannot open the display\n");
    return 1;
  }
  int damageEvent, damageError;
  if (!XDamageQueryExtension(display, &damageEvent, &damageError)) {
    fprintf(stderr, "time_to_window: the display has no DAMAGE extension\n");
    return 1;
  }
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);

  const double start = now_ms();
  const pid_t pid = fork();
  if (pid == 0) {
    close(ConnectionNumber(display));
    /* The program's own output is not wanted, and must not hold the caller's pipe open. */
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    execvp(argv[2], argv + 2);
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
  double mapped = 0, drawn = 0, cpuMapped = 0, cpuDrawn = 0;
  struct pollfd x = {ConnectionNumber(display), POLLIN, 0};
  for (;;) {
    const double now = now_ms() - start;
    if (window != None && now - drawn >= QUIET_MS) break;
    if (now >= GIVE_UP_MS) {
      fprintf(stderr, "time_to_window: no window \"%s\" drawn within 20 s\n", argv[1]);
      kill(pid, SIGTERM);
      return 1;
    }
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (window == None && event.type == MapNotify && titled(display, event.xmap.window, argv[1])) {
        mapped = drawn = now_ms() - start;
        cpuMapped = cpuDrawn = clock_ms(cpu);
        window = event.xmap.window;
        XDamageCreate(display, window, XDamageReportRawRectangles);
      } else if (event.type == damageEvent + XDamageNotify) {
        const XDamageNotifyEvent* damage = (const XDamageNotifyEvent*)&event;
        if (damage->drawable == window && damage->area.width > 2) {
          drawn = now_ms() - start;
          cpuDrawn = clock_ms(cpu);
        }
      }
    }
    if (waitpid(pid, NULL, WNOHANG) == pid) {
      fprintf(stderr, "time_to_window: %s ended before showing \"%s\"\n", argv[2], argv[1]);
      return 1;
    }
    poll(&x, 1, 10);
  }

  printf("%.1f %.1f %.2f %.2f %d 0x%lx\n", mapped, drawn, cpuMapped, cpuDrawn, (int)pid, window);
  fflush(stdout);
  XCloseDisplay(display);
  /* Reaped here the moment it ends, so the caller can start the next run at once. */
  int status;
  waitpid(pid, &status, 0);
  return 0;
}
