// Form1 as the tests expect to see it, in pixels: worked out from the expected values
// (tests/expected/form1.json, through the generated expected.h), never from the program's own
// design table, so that a wrong value in the program fails a test.
#pragma once

#include <array>
#include <cstddef>

#include "expected.h"

namespace tarnwick {

struct ExpectedRect {
  ControlId id;
  int left, top, width, height;
};

constexpr ExpectedRect ExpectedPixels(const expected::Control& control, int dpi) {
  return {control.id, expected::Pixels(control.rect.left, dpi), expected::Pixels(control.rect.top, dpi),
          expected::Pixels(control.rect.width, dpi), expected::Pixels(control.rect.height, dpi)};
}

inline constexpr int kPixelsDpi = 96;  // the density the expected pixels are worked out at

inline constexpr std::array<ExpectedRect, expected::kControls.size()> kDesignPixelsAt96Dpi = [] {
  std::array<ExpectedRect, expected::kControls.size()> pixels{};
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = ExpectedPixels(expected::kControls[i], kPixelsDpi);
  return pixels;
}();

// The client area: its place on the screen and its size.
inline constexpr int kClientLeft = expected::Pixels(expected::kClient.left, kPixelsDpi);
inline constexpr int kClientTop = expected::Pixels(expected::kClient.top, kPixelsDpi);
inline constexpr int kClientWidth = expected::Pixels(expected::kClient.width, kPixelsDpi);
inline constexpr int kClientHeight = expected::Pixels(expected::kClient.height, kPixelsDpi);

// The order Tab walks from Text1, back to Text1.
inline constexpr std::array<ControlId, expected::kTabOrder.size()> kTabWalkFromText1 = [] {
  std::array<ControlId, expected::kTabOrder.size()> walk{};
  for (std::size_t i = 0; i < walk.size(); ++i) walk[i] = expected::kTabOrder[(i + 1) % walk.size()];
  return walk;
}();

// The control after and before one in the expected tab order.
constexpr ControlId NextInTabOrder(ControlId id, int step) {
  const int count = static_cast<int>(expected::kTabOrder.size());
  for (int i = 0; i < count; ++i) {
    if (expected::kTabOrder[static_cast<std::size_t>(i)] == id) {
      return expected::kTabOrder[static_cast<std::size_t>(((i + step) % count + count) % count)];
    }
  }
  return id;
}

// Texts as the user sees them.
using expected::kAboutTitle;
using expected::kEmptyPrefixMessage;
using expected::kErrorTitle;
using expected::kInstructions;
using expected::kPromptMessage;
using expected::kPromptTitle;

}  // namespace tarnwick
