// A GDI font made from a font of the design at a given density, deleted with its owner.
#pragma once

#include <windows.h>

#include "form1_design.h"

namespace tarnwick::win32 {

class GdiFont {
 public:
  GdiFont() = default;
  GdiFont(const FontDesign& design, int dpi);
  GdiFont(GdiFont&& other) noexcept : font_(other.font_) { other.font_ = nullptr; }
  GdiFont& operator=(GdiFont&& other) noexcept;
  GdiFont(const GdiFont&) = delete;
  GdiFont& operator=(const GdiFont&) = delete;
  ~GdiFont();

  HFONT Handle() const { return font_; }

 private:
  HFONT font_ = nullptr;
};

}  // namespace tarnwick::win32
