/* Where the form's first field (the control first in the tab order, which has the keyboard focus
 * when the window opens) stands in the window, in pixels at the design's density. */
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

struct FirstField {
  int x;
  int y;
  int width;
  int height;
};

struct FirstField first_field(void);

#ifdef __cplusplus
}
#endif
