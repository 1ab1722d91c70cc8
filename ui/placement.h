// Where Form1 opens on the screen: on the screen of its design place, at that place whenever the
// whole window fits there.
#pragma once

#include <cstddef>
#include <span>

namespace tarnwick {

// A point on the screen, in pixels.
struct ScreenPoint {
  int x;
  int y;
};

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

// One of a desktop's screens: the whole of it, and its work area.
struct Screen {
  ScreenRect area;
  ScreenRect workArea;
};

// The screen a window whose design place is `place` opens on: the one that holds the place, else
// the one nearest to it; of equals, the first listed (front ends list the primary screen first).
// `screens` is not empty.
std::size_t ScreenFor(ScreenPoint place, std::span<const Screen> screens);

}  // namespace tarnwick
