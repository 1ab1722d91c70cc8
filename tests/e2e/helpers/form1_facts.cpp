// Prints what a driver outside the program needs to find Form1's parts on the screen: the
// caption, the client area and each control's rectangle in pixels at a given dpi (default 96),
// and the prompt's default answer. One fact a line, fields separated by spaces, texts in UTF-8.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "commands.h"
#include "form1_design.h"

namespace {

std::string Utf8(std::u16string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

void PrintRect(const char* what, std::string_view name, const tarnwick::TwipRect& rect, int dpi) {
  using tarnwick::TwipsToPixels;
  std::printf("%s %.*s %d %d %d %d\n", what, static_cast<int>(name.size()), name.data(), TwipsToPixels(rect.left, dpi),
              TwipsToPixels(rect.top, dpi), TwipsToPixels(rect.width, dpi), TwipsToPixels(rect.height, dpi));
}

}  // namespace

int main(int argc, char** argv) {
  const int dpi = argc > 1 ? std::atoi(argv[1]) : 96;
  const tarnwick::FormDesign& form = tarnwick::Form1Design();
  std::printf("caption %s\n", Utf8(form.caption).c_str());
  PrintRect("client", form.name, form.client, dpi);
  for (const tarnwick::ControlDesign& control : form.controls) PrintRect("control", control.name, control.rect, dpi);
  std::printf("prefix %s\n", Utf8(tarnwick::kDefaultPrefix).c_str());
  return 0;
}
