// The timer's look into the design table, which is C++.
#include "first_field.h"

#include "form1_design.h"

extern "C" FirstField first_field(void) {
  const tarnwick::PixelRect rect = tarnwick::TwipsToPixels(tarnwick::TabOrder().front()->rect, tarnwick::kDesignDpi);
  return {rect.left, rect.top, rect.width, rect.height};
}
