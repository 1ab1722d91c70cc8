/* One virtual keyboard on a Wayland compositor, kept for as long as the program runs, pressing the
 * keys it reads from its input, one command a line:
 *   key NAME     presses and releases the key of that keysym (Tab, Return, space, Down, a, ...)
 *   ctrl NAME    the same with Control held
 *   alt NAME     the same with Alt held
 *   text TEXT    types TEXT, character by character (characters of the US key map)
 * and answering "ok" (or "error: ...") once the compositor has taken the keys.
 *
 *   wayland_keys --paste   prints the clipboard's text and ends, as a client without a window reads
 *                          it (wlroots' data-control protocol, which KWin offers too); ends with 3
 *                          and prints nothing when nobody holds the clipboard
 *
 * Two ways to a compositor's keyboard: wlroots' virtual keyboard protocol (sway), one keyboard with
 * one key map throughout (a keyboard made afresh for each few keys, as wtype does, loses keys while
 * the program under test takes its new key map); or KWin's fake input (KDE Plasma), which presses
 * keys of the compositor's own keyboard by their codes, its key map the US one, and which KWin
 * offers only to a program whose desktop entry asks for it (X-KDE-Wayland-Interfaces).
 *
 * The data-control protocol tells a new device of the selection at once, an empty one included.
 * KWin 5.27 says nothing when the clipboard is empty, and a reader that waits for the news (as
 * wl-paste does) waits forever; KWin tells a non-empty selection as it handles the request for the
 * device, so a device that has heard nothing by the next round trip has met an empty clipboard. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <poll.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include "fake-input-client-protocol.h"
#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-data-control-unstable-v1-client-protocol.h"

static struct wl_seat* seat;
static struct zwp_virtual_keyboard_manager_v1* manager;
static struct org_kde_kwin_fake_input* fakeInput;
static struct zwlr_data_control_manager_v1* dataControl;

static void Global(void* data, struct wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
  (void)data;
  if (strcmp(interface, wl_seat_interface.name) == 0 && seat == NULL) {
    seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
  } else if (strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0) {
    manager = wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1);
  } else if (strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4) {
    fakeInput = wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4);
  } else if (strcmp(interface, zwlr_data_control_manager_v1_interface.name) == 0) {
    dataControl = wl_registry_bind(registry, name, &zwlr_data_control_manager_v1_interface, 1);
  }
}

static void GlobalRemove(void* data, struct wl_registry* registry, uint32_t name) {
  (void)data;
  (void)registry;
  (void)name;
}

static const struct wl_registry_listener kRegistry = {Global, GlobalRemove};

static struct xkb_keymap* keymap;
static struct zwp_virtual_keyboard_v1* keyboard;
static uint32_t shift, control, alt;

static uint32_t Now(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (uint32_t)(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

/* The key and shift level that give KEYSYM in the first layout, or 0. */
static xkb_keycode_t KeyFor(xkb_keysym_t keysym, int* shifted) {
  for (xkb_keycode_t key = xkb_keymap_min_keycode(keymap); key <= xkb_keymap_max_keycode(keymap); ++key) {
    for (xkb_level_index_t level = 0; level < 2 && level < xkb_keymap_num_levels_for_key(keymap, key, 0); ++level) {
      const xkb_keysym_t* syms;
      if (xkb_keymap_key_get_syms_by_level(keymap, key, 0, level, &syms) == 1 && syms[0] == keysym) {
        *shifted = level == 1;
        return key;
      }
    }
  }
  return 0;
}

/* The evdev codes of the modifiers' left keys, as fake input presses them. */
enum { kLeftControl = 29, kLeftShift = 42, kLeftAlt = 56 };

static void FakeKey(uint32_t code, int pressed) {
  org_kde_kwin_fake_input_keyboard_key(fakeInput, code,
                                       pressed ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
}

/* Presses and releases the key of KEYSYM with the modifier keys HELD (evdev codes, 0 for none). */
static int Press(xkb_keysym_t keysym, uint32_t held) {
  int shifted = 0;
  const xkb_keycode_t key = KeyFor(keysym, &shifted);
  if (key == 0) return 0;
  if (fakeInput != NULL) {
    if (held != 0) FakeKey(held, 1);
    if (shifted) FakeKey(kLeftShift, 1);
    FakeKey(key - 8, 1);
    FakeKey(key - 8, 0);
    if (shifted) FakeKey(kLeftShift, 0);
    if (held != 0) FakeKey(held, 0);
    return 1;
  }
  const uint32_t mods = (held == kLeftControl ? control : held == kLeftAlt ? alt : 0) | (shifted ? shift : 0);
  zwp_virtual_keyboard_v1_modifiers(keyboard, mods, 0, 0, 0);
  zwp_virtual_keyboard_v1_key(keyboard, Now(), key - 8, WL_KEYBOARD_KEY_STATE_PRESSED);
  zwp_virtual_keyboard_v1_key(keyboard, Now(), key - 8, WL_KEYBOARD_KEY_STATE_RELEASED);
  zwp_virtual_keyboard_v1_modifiers(keyboard, 0, 0, 0, 0);
  return 1;
}

/* The clipboard as one data-control device hears of it: the selection's offer, and whether it
 * comes as UTF-8 text (told by the offer's types, which come before the selection). */
struct Heard {
  struct zwlr_data_control_offer_v1* selection;
  int hasText; /* the selection is offered as UTF-8 text */
};

static const char kText[] = "text/plain;charset=utf-8";

static void Offer(void* data, struct zwlr_data_control_offer_v1* offer, const char* mime) {
  (void)offer;
  if (strcmp(mime, kText) == 0) *(int*)data = 1;
}

static const struct zwlr_data_control_offer_v1_listener kOffer = {Offer};

static int offeredText;

static void DataOffer(void* data, struct zwlr_data_control_device_v1* device, struct zwlr_data_control_offer_v1* offer) {
  (void)data;
  (void)device;
  offeredText = 0;
  zwlr_data_control_offer_v1_add_listener(offer, &kOffer, &offeredText);
}

static void Selection(void* data, struct zwlr_data_control_device_v1* device, struct zwlr_data_control_offer_v1* offer) {
  (void)device;
  struct Heard* heard = data;
  if (heard->selection != NULL && heard->selection != offer) zwlr_data_control_offer_v1_destroy(heard->selection);
  heard->selection = offer;
  heard->hasText = offer != NULL && offeredText;
}

static void Finished(void* data, struct zwlr_data_control_device_v1* device) {
  (void)data;
  (void)device;
}

static const struct zwlr_data_control_device_v1_listener kDevice = {DataOffer, Selection, Finished};

/* Prints the clipboard's text, read through a data-control device; returns the exit code. */
static int Paste(struct wl_display* display) {
  if (dataControl == NULL) {
    fprintf(stderr, "wayland_keys: the compositor offers no data control\n");
    return 1;
  }
  struct Heard heard = {NULL, 0};
  struct zwlr_data_control_device_v1* device = zwlr_data_control_manager_v1_get_data_device(dataControl, seat);
  zwlr_data_control_device_v1_add_listener(device, &kDevice, &heard);
  if (wl_display_roundtrip(display) < 0) {
    fprintf(stderr, "wayland_keys: the compositor went away\n");
    return 1;
  }
  if (heard.selection == NULL) return 3;
  if (!heard.hasText) {
    fprintf(stderr, "wayland_keys: the clipboard holds no UTF-8 text\n");
    return 1;
  }
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) {
    perror("wayland_keys: pipe");
    return 1;
  }
  zwlr_data_control_offer_v1_receive(heard.selection, kText, ends[1]);
  wl_display_flush(display);
  close(ends[1]);
  struct pollfd readable = {ends[0], POLLIN, 0};
  char chunk[65536];
  for (;;) {
    if (poll(&readable, 1, 10000) <= 0) {
      fprintf(stderr, "wayland_keys: the clipboard's owner did not send its text\n");
      return 1;
    }
    const ssize_t got = read(ends[0], chunk, sizeof chunk);
    if (got < 0) {
      perror("wayland_keys: read");
      return 1;
    }
    if (got == 0) return 0;
    fwrite(chunk, 1, (size_t)got, stdout);
  }
}

int main(int argc, char** argv) {
  struct wl_display* display = wl_display_connect(NULL);
  if (display == NULL) {
    fprintf(stderr, "wayland_keys: cannot connect to the compositor\n");
    return 1;
  }
  struct wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kRegistry, NULL);
  wl_display_roundtrip(display);
  if (argc == 2 && strcmp(argv[1], "--paste") == 0) {
    if (seat == NULL) {
      fprintf(stderr, "wayland_keys: the compositor offers no seat\n");
      return 1;
    }
    return Paste(display);
  }
  if (seat == NULL || (manager == NULL && fakeInput == NULL)) {
    fprintf(stderr, "wayland_keys: the compositor offers no seat, or neither virtual keyboards nor fake input\n");
    return 1;
  }

  struct xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  const struct xkb_rule_names us = {NULL, NULL, "us", NULL, NULL};
  keymap = xkb_keymap_new_from_names(context, &us, XKB_KEYMAP_COMPILE_NO_FLAGS);
  if (keymap == NULL) {
    fprintf(stderr, "wayland_keys: no US key map\n");
    return 1;
  }
  if (manager != NULL) {
    shift = 1u << xkb_keymap_mod_get_index(keymap, XKB_MOD_NAME_SHIFT);
    control = 1u << xkb_keymap_mod_get_index(keymap, XKB_MOD_NAME_CTRL);
    alt = 1u << xkb_keymap_mod_get_index(keymap, XKB_MOD_NAME_ALT);
    char* text = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
    const size_t size = strlen(text) + 1;
    const int fd = memfd_create("keymap", MFD_CLOEXEC);
    if (fd < 0 || write(fd, text, size) != (ssize_t)size) {
      fprintf(stderr, "wayland_keys: cannot hand the key map over\n");
      return 1;
    }
    keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(manager, seat);
    zwp_virtual_keyboard_v1_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, (uint32_t)size);
  } else {
    org_kde_kwin_fake_input_authenticate(fakeInput, "Tarnwick's tests", "to press keys");
  }
  wl_display_roundtrip(display);

  char* line = NULL;
  size_t capacity = 0;
  ssize_t length;
  setvbuf(stdout, NULL, _IOLBF, 0);
  while ((length = getline(&line, &capacity, stdin)) > 0) {
    if (line[length - 1] == '\n') line[--length] = '\0';
    int ok = 1;
    const char* name = NULL;
    uint32_t held = 0;
    if (strncmp(line, "key ", 4) == 0) {
      name = line + 4;
    } else if (strncmp(line, "ctrl ", 5) == 0) {
      name = line + 5, held = kLeftControl;
    } else if (strncmp(line, "alt ", 4) == 0) {
      name = line + 4, held = kLeftAlt;
    }
    if (name != NULL) {
      const xkb_keysym_t keysym = xkb_keysym_from_name(name, XKB_KEYSYM_NO_FLAGS);
      ok = keysym != XKB_KEY_NoSymbol && Press(keysym, held);
    } else if (strncmp(line, "text ", 5) == 0) {
      for (const char* c = line + 5; *c != '\0' && ok; ++c) ok = Press(xkb_utf32_to_keysym((unsigned char)*c), 0);
    } else {
      ok = 0;
    }
    if (wl_display_roundtrip(display) < 0) {
      printf("error: the compositor went away\n");
      return 1;
    }
    printf(ok ? "ok\n" : "error: no such key: %s\n", line);
  }
  if (keyboard != NULL) zwp_virtual_keyboard_v1_destroy(keyboard);
  wl_display_disconnect(display);
  return 0;
}
