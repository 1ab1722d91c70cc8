// Build tool: writes the pixels of the window's icon, read from the icon theme's PNGs, as a C++
// header. The program then hands its icon to the window manager without decoding an image as it
// starts, and without Qt first looking through its image format plugins for a PNG reader (it
// opens each plugin's library to read what it can decode).
//   make_icon_pixels OUTPUT.h PNG...   (square images, smallest first)
#include <QImage>
#include <QString>
#include <cstdio>
#include <fstream>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: make_icon_pixels OUTPUT.h PNG...\n");
    return 2;
  }
  std::vector<int> sides;
  std::ofstream out(argv[1]);
  out << "// The window icon's pixels (ARGB, not premultiplied), one array for each size; written by\n"
         "// make_icon_pixels from the icon theme's PNGs at build time.\n"
         "#pragma once\n\n#include <cstdint>\n\nnamespace tarnwick::qt {\n";
  for (int i = 2; i < argc; ++i) {
    const QImage image = QImage(QString::fromLocal8Bit(argv[i])).convertToFormat(QImage::Format_ARGB32);
    if (image.isNull() || image.width() != image.height()) {
      std::fprintf(stderr, "make_icon_pixels: %s is no square image\n", argv[i]);
      return 1;
    }
    const int side = image.width();
    sides.push_back(side);
    out << "\ninline constexpr std::uint32_t kIcon" << side << "[] = {";
    char pixel[16];
    for (int y = 0; y < side; ++y) {
      const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
      out << "\n   ";
      for (int x = 0; x < side; ++x) {
        std::snprintf(pixel, sizeof pixel, " 0x%08xu,", row[x]);
        out << pixel;
      }
    }
    out << "\n};\n";
  }
  out << "\nstruct IconPixels {\n  int side;\n  const std::uint32_t* argb;  // side × side, row by row\n};\n\n"
         "inline constexpr IconPixels kIconSizes[] = {";
  for (const int side : sides) out << "{" << side << ", kIcon" << side << "}, ";
  out << "};\n\n}  // namespace tarnwick::qt\n";
  out.close();
  if (!out) {
    std::fprintf(stderr, "make_icon_pixels: could not write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
