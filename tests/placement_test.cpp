// Where Form1 opens: the design place when the whole window fits in the work area, otherwise
// moved just enough, its size kept.
#include <gtest/gtest.h>

#include "placement.h"

namespace tarnwick {
namespace {

TEST(FitInWorkArea, KeepsTheDesignPlaceWhenTheWindowFitsAndOtherwiseMovesItJustEnough) {
  struct Case {
    const char* what;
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
    EXPECT_EQ(placed, c.placed) << c.what << ": got " << placed.left << ", " << placed.top;
  }
}

}  // namespace
}  // namespace tarnwick
