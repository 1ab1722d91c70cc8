// Where Form1 opens on the screen: on the screen of its design place, at that place whenever the
// whole window fits there.
#include "placement.h"

#include <algorithm>
#include <cstdint>

namespace tarnwick {

namespace {

// The start of a span of `length` at `start`, moved just enough to lie within the span of
// `room` at `roomStart`; the room's start where it is too short.
int FitSpan(int start, int length, int roomStart, int room) {
  if (length >= room) return roomStart;
  return std::clamp(start, roomStart, roomStart + room - length);
}

// How far a coordinate lies outside the span of `length` at `start`: 0 within it.
std::int64_t Outside(int coordinate, int start, int length) {
  if (coordinate < start) return static_cast<std::int64_t>(start) - coordinate;
  if (coordinate >= start + length) return static_cast<std::int64_t>(coordinate) - (start + length - 1);
  return 0;
}

}  // namespace

ScreenRect FitInWorkArea(const ScreenRect& window, const ScreenRect& workArea) {
  return {FitSpan(window.left, window.width, workArea.left, workArea.width),
          FitSpan(window.top, window.height, workArea.top, workArea.height), window.width, window.height};
}

std::size_t ScreenFor(ScreenPoint place, std::span<const Screen> screens) {
  std::size_t chosen = 0;
  std::int64_t nearest = INT64_MAX;
  for (std::size_t i = 0; i < screens.size(); ++i) {
    const ScreenRect& area = screens[i].area;
    const std::int64_t dx = Outside(place.x, area.left, area.width);
    const std::int64_t dy = Outside(place.y, area.top, area.height);
    if (dx * dx + dy * dy < nearest) {
      nearest = dx * dx + dy * dy;
      chosen = i;
    }
  }
  return chosen;
}

}  // namespace tarnwick
