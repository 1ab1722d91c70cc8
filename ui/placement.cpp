// Where Form1 opens on the screen: at its design place whenever the whole window fits there.
#include "placement.h"

#include <algorithm>

namespace tarnwick {

namespace {

// The start of a span of `length` at `start`, moved just enough to lie within the span of
// `room` at `roomStart`; the room's start where it is too short.
int FitSpan(int start, int length, int roomStart, int room) {
  if (length >= room) return roomStart;
  return std::clamp(start, roomStart, roomStart + room - length);
}

}  // namespace

ScreenRect FitInWorkArea(const ScreenRect& window, const ScreenRect& workArea) {
  return {FitSpan(window.left, window.width, workArea.left, workArea.width),
          FitSpan(window.top, window.height, workArea.top, workArea.height), window.width, window.height};
}

}  // namespace tarnwick
