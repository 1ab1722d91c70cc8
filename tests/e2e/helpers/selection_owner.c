/* Prints the window that owns the X selection NAME (0x0 when nobody does): for instance
 * CLIPBOARD_MANAGER, which a clipboard manager owns while it runs. */
#include <X11/Xlib.h>
#include <stdio.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: selection_owner NAME\n");
    return 2;
  }
  Display* display = XOpenDisplay(NULL);
  if (display == NULL) {
    fprintf(stderr, "selection_owner: cannot open the display\n");
    return 1;
  }
  printf("0x%lx\n", XGetSelectionOwner(display, XInternAtom(display, argv[1], False)));
  XCloseDisplay(display);
  return 0;
}
