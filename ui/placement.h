// Where Form1 opens on the screen: at its design place whenever the whole window fits there.
#pragma once

namespace tarnwick {

// A rectangle on the screen, in pixels.
struct ScreenRect {
  int left;
  int top;
  int width;
  int height;

  friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// The place for a window (frame included) whose design place is `window`, on a screen whose
// work area (the screen less its panels and task bar) is `workArea`: the design place when the
// whole window fits in the work area there; otherwise moved, with its size unchanged, just far
// enough to fit; and where it is larger than the work area, its top-left corner at the work
// area's, so that its caption and its first controls stay within reach.
ScreenRect FitInWorkArea(const ScreenRect& window, const ScreenRect& workArea);

}  // namespace tarnwick
