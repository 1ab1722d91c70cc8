/* Loaded into a Qt program run under callgrind (LD_PRELOAD): the moment the program asks the X
 * server to map a window, callgrind writes out the instructions counted so far. That is the
 * count "until the window is mapped", at the same point of every program's start, whatever the
 * machine's speed. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <valgrind/callgrind.h>
#include <xcb/xcb.h>

xcb_void_cookie_t xcb_map_window(xcb_connection_t* connection, xcb_window_t window) {
  static xcb_void_cookie_t (*map)(xcb_connection_t*, xcb_window_t);
  static int counted;
  if (!counted) {
    counted = 1;
    CALLGRIND_DUMP_STATS_AT("mapped");
  }
  if (map == NULL) *(void**)&map = dlsym(RTLD_NEXT, "xcb_map_window"); /* POSIX's own way to take a function */
  return map(connection, window);
}
