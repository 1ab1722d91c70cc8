// Where Form1 opens: on the screen that holds its design place, else the nearest one; there at the
// design place when the whole window fits in the work area, otherwise moved just enough, its size
// kept.
#include <gtest/gtest.h>

#include <vector>

#include "placement.h"

namespace tarnwick {
namespace {

// Each case runs the whole window through FitInWorkArea, frame included, as left, top, width and
// height. An overflowing window is pulled back just to the edge. One pixel over the bottom: 476 +
// 293 = 769 is past 768, so the top becomes 768 − 293 = 475. At 150 %: 406 + 407 = 813 is past
// 680, giving 273. A window larger than the work area keeps its size and is pinned at the area's
// top-left corner.
TEST(FitInWorkArea, KeepsTheDesignPlaceWhenTheWindowFitsAndOtherwiseMovesItJustEnough) {
  struct Case {
    const char* what;
    // The window's rectangle at its design place, the screen's work area, and where the window
    // should end up.
    ScreenRect window, workArea, placed;
  };
  const Case cases[] = {
      // The window at 100 %: 343 × 246 with a frame of 8 and a caption of 31, at 494, 252.
      {"fits at 1024 × 768", {494, 252, 359, 293}, {0, 0, 1024, 768}, {494, 252, 359, 293}},
      {"fits exactly at the bottom-right corner", {665, 475, 359, 293}, {0, 0, 1024, 768}, {665, 475, 359, 293}},
      {"one pixel over the bottom", {494, 476, 359, 293}, {0, 0, 1024, 768}, {494, 475, 359, 293}},
      {"150 % on 1280 × 720, a task bar of 40 below", {745, 406, 530, 407}, {0, 0, 1280, 680}, {745, 273, 530, 407}},
      {"200 % on 1920 × 1080: over the right and the bottom", {996, 543, 702, 531}, {0, 0, 1920, 1040},
       {996, 509, 702, 531}},
      {"over the left and the top", {-30, -10, 359, 293}, {0, 0, 1024, 768}, {0, 0, 359, 293}},
      {"a panel at the top and the left", {10, 10, 359, 293}, {48, 32, 976, 736}, {48, 32, 359, 293}},
      {"a second screen to the right", {1500, 200, 359, 293}, {1280, 0, 1024, 768}, {1500, 200, 359, 293}},
      {"wider and taller than the work area: the top-left corner wins", {100, 100, 1100, 900},
       {0, 0, 1024, 768}, {0, 0, 1100, 900}},
      {"exactly the work area's size", {5, 5, 1024, 768}, {0, 0, 1024, 768}, {0, 0, 1024, 768}},
  };
  for (const Case& c : cases) {
    const ScreenRect placed = FitInWorkArea(c.window, c.workArea);
    // Every case expects the size kept, so the message prints only the corner that may move.
    EXPECT_EQ(placed, c.placed) << c.what << ": got " << placed.left << ", " << placed.top;
  }
}

// A screen holds the point when it lies in its columns and rows, the left edge included and the
// right excluded. A first screen 502 wide ends at column 501, so x = 502 goes to the second; one
// 503 wide still holds it. When none holds it, distance decides: the point lies far below a first
// screen 100 high but only 58 columns from a second starting at 560.
TEST(ScreenFor, ChoosesTheScreenThatHoldsTheDesignPlaceElseTheNearestElseTheFirstListed) {
  const ScreenPoint place{502, 291};  // the client area's design place at 100 %
  struct Case {
    const char* what;
    std::vector<Screen> screens;
    // An index into screens, not a count.
    std::size_t chosen;
  };
  // In the tie, the point is 103 columns past the first screen's last column, 399, and 103 short
  // of the second's first, 605, so the first listed wins.
  const Case cases[] = {
      {"one screen", {{{0, 0, 1024, 768}, {0, 0, 1024, 728}}}, 0},
      {"the second holds it", {{{1024, 0, 1280, 1024}, {1024, 0, 1280, 1024}}, {{0, 0, 1024, 768}, {0, 0, 1024, 768}}}, 1},
      {"on the second's left edge", {{{0, 0, 502, 768}, {0, 0, 502, 768}}, {{502, 0, 800, 600}, {502, 0, 800, 600}}}, 1},
      {"on the first's last column", {{{0, 0, 503, 768}, {0, 0, 503, 768}}, {{503, 0, 800, 600}, {503, 0, 800, 600}}}, 0},
      {"in none: below a short first screen, nearer the second",
       {{{0, 0, 560, 100}, {0, 0, 560, 100}}, {{560, 0, 800, 600}, {560, 0, 800, 600}}}, 1},
      {"in none: nearer the first", {{{0, 0, 1000, 200}, {0, 0, 1000, 200}}, {{1000, 0, 800, 600}, {1000, 0, 800, 600}}}, 0},
      {"in none, as near to both: the first listed",
       {{{0, 0, 400, 291}, {0, 0, 400, 291}}, {{605, 0, 400, 291}, {605, 0, 400, 291}}}, 0},
      {"a screen to the left, at negative coordinates, holds it",
       {{{1024, 0, 1280, 1024}, {1024, 0, 1280, 1024}}, {{-1024, 0, 1600, 900}, {-1024, 0, 1600, 900}}}, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScreenFor(place, c.screens), c.chosen) << c.what;
  }
}

}  // namespace
}  // namespace tarnwick
