/* One virtual keyboard on a Wayland compositor (wlroots' virtual keyboard protocol), kept for as
 * long as the program runs, pressing the keys it reads from its input, one command a line:
 *   key NAME     presses and releases the key of that keysym (Tab, Return, space, Down, a, ...)
 *   ctrl NAME    the same with Control held
 *   text TEXT    types TEXT, character by character (characters of the US key map)
 * and answering "ok" (or "error: ...") once the compositor has taken the keys. One keyboard with
 * one key map throughout: a keyboard made afresh for each few keys (as wtype does) loses keys
 * while the program under test takes its new key map. */
#define _GNU_SOURCE
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include "virtual-keyboard-unstable-v1-client-protocol.h"

static struct wl_seat* seat;
static struct zwp_virtual_keyboard_manager_v1* manager;

static void Global(void* data, struct wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
  (void)data;
  (void)version;
  if (strcmp(interface, wl_seat_interface.name) == 0 && seat == NULL) {
    seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
  } else if (strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0) {
    manager = wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1);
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
static uint32_t shift, control;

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

static int Press(xkb_keysym_t keysym, uint32_t held) {
  int shifted = 0;
  const xkb_keycode_t key = KeyFor(keysym, &shifted);
  if (key == 0) return 0;
  const uint32_t mods = held | (shifted ? shift : 0);
  zwp_virtual_keyboard_v1_modifiers(keyboard, mods, 0, 0, 0);
  zwp_virtual_keyboard_v1_key(keyboard, Now(), key - 8, WL_KEYBOARD_KEY_STATE_PRESSED);
  zwp_virtual_keyboard_v1_key(keyboard, Now(), key - 8, WL_KEYBOARD_KEY_STATE_RELEASED);
  zwp_virtual_keyboard_v1_modifiers(keyboard, 0, 0, 0, 0);
  return 1;
}

int main(void) {
  struct wl_display* display = wl_display_connect(NULL);
  if (display == NULL) {
    fprintf(stderr, "wayland_keys: cannot connect to the compositor\n");
    return 1;
  }
  struct wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kRegistry, NULL);
  wl_display_roundtrip(display);
  if (seat == NULL || manager == NULL) {
    fprintf(stderr, "wayland_keys: the compositor offers no seat or no virtual keyboards\n");
    return 1;
  }

  struct xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  const struct xkb_rule_names us = {NULL, NULL, "us", NULL, NULL};
  keymap = xkb_keymap_new_from_names(context, &us, XKB_KEYMAP_COMPILE_NO_FLAGS);
  if (keymap == NULL) {
    fprintf(stderr, "wayland_keys: no US key map\n");
    return 1;
  }
  shift = 1u << xkb_keymap_mod_get_index(keymap, XKB_MOD_NAME_SHIFT);
  control = 1u << xkb_keymap_mod_get_index(keymap, XKB_MOD_NAME_CTRL);
  char* text = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
  const size_t size = strlen(text) + 1;
  const int fd = memfd_create("keymap", MFD_CLOEXEC);
  if (fd < 0 || write(fd, text, size) != (ssize_t)size) {
    fprintf(stderr, "wayland_keys: cannot hand the key map over\n");
    return 1;
  }
  keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(manager, seat);
  zwp_virtual_keyboard_v1_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, (uint32_t)size);
  wl_display_roundtrip(display);

  char* line = NULL;
  size_t capacity = 0;
  ssize_t length;
  setvbuf(stdout, NULL, _IOLBF, 0);
  while ((length = getline(&line, &capacity, stdin)) > 0) {
    if (line[length - 1] == '\n') line[--length] = '\0';
    int ok = 1;
    if (strncmp(line, "key ", 4) == 0 || strncmp(line, "ctrl ", 5) == 0) {
      const int withControl = line[0] == 'c';
      const xkb_keysym_t keysym = xkb_keysym_from_name(line + (withControl ? 5 : 4), XKB_KEYSYM_NO_FLAGS);
      ok = keysym != XKB_KEY_NoSymbol && Press(keysym, withControl ? control : 0);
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
  zwp_virtual_keyboard_v1_destroy(keyboard);
  wl_display_disconnect(display);
  return 0;
}
