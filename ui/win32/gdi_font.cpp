// A GDI font made from a font of the design at a given density, deleted with its owner.
#include "gdi_font.h"

#include "win32_text.h"

namespace tarnwick::win32 {

namespace {

constexpr int kTenthsOfPointPerInch = 720;  // 72 points an inch

}  // namespace

GdiFont::GdiFont(const FontDesign& design, int dpi) {
  LOGFONTW font{};
  // The character height, not the cell height: hence negative.
  font.lfHeight = -MulDiv(design.tenthsOfPoint, dpi, kTenthsOfPointPerInch);
  font.lfWeight = design.weight;
  font.lfCharSet = static_cast<BYTE>(design.charset);
  font.lfOutPrecision = OUT_DEFAULT_PRECIS;
  font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  font.lfQuality = DEFAULT_QUALITY;
  font.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
  const std::wstring face = ToWide(design.englishFace);
  lstrcpynW(font.lfFaceName, face.c_str(), LF_FACESIZE);
  font_ = CreateFontIndirectW(&font);
}

GdiFont& GdiFont::operator=(GdiFont&& other) noexcept {
  if (this != &other) {
    if (font_ != nullptr) DeleteObject(font_);
    font_ = other.font_;
    other.font_ = nullptr;
  }
  return *this;
}

GdiFont::~GdiFont() {
  if (font_ != nullptr) DeleteObject(font_);
}

}  // namespace tarnwick::win32
