// Form1's design values, the one table both front ends build the main window from.
//
// Data flow of the program: a click reaches a front end (ui/qt, ui/win32), which calls a command
// (commands.h); the command reads and writes the window's texts through Services (services.h),
// asks ComposeAddress (address/) for the address, and writes the result back.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace tarnwick {

// One for each row of the design table, in its order.
enum class ControlId { Command4, Combo1, Command3, Command2, Command1, Text2, Text1, Label4, Label3, Label2, Label1 };

// How many controls Form1 has: one a ControlId (form1_design.cpp checks the table against it).
inline constexpr std::size_t kControlCount = static_cast<std::size_t>(ControlId::Label1) + 1;

enum class ControlKind { Label, TextBox, MultiLineTextBox, ComboBox, PushButton };

// Positions and sizes in twips (1/1440 inch, 15 twips a pixel at 96 dpi).
struct TwipRect {
  int left;
  int top;
  int width;
  int height;
};

struct FontDesign {
  std::u16string_view face;         // as designed: 宋体
  std::u16string_view englishFace;  // the same face's English name, which every Windows knows
  int tenthsOfPoint;                // 105 is 10.5 pt
  int charset;                      // 134: GB2312
  int weight;                       // 400: normal
};

struct ControlDesign {
  ControlId id;
  std::string_view name;
  ControlKind kind;
  std::u16string_view text;                   // caption or initial text
  std::span<const std::u16string_view> list;  // Combo1's entries, in order; empty elsewhere
  TwipRect rect;
  const FontDesign* font;  // nullptr: the window's default font
  int tabIndex;
  const ControlId* labelFor;  // for a label that names an input: that input; else nullptr
};

struct FormDesign {
  std::string_view name;
  std::u16string_view caption;
  TwipRect client;  // client area; left and top are its first place on the screen
  FontDesign defaultFont;
  std::span<const ControlDesign> controls;  // in ControlId's order
};

const FormDesign& Form1Design();

const ControlDesign& DesignOf(ControlId id);

// True for the controls that take keyboard focus (all but labels).
bool TakesFocus(const ControlDesign& control);

// The focus-taking controls, lowest tab index first: the order Tab walks.
std::span<const ControlDesign* const> TabOrder();

// A twip is 1/1440 inch: 15 twips a pixel at the density the design was drawn at.
inline constexpr int kTwipsPerInch = 1440;
inline constexpr int kDesignDpi = 96;

// Twips to pixels at a density in dots per inch, rounded to the nearest pixel.
int TwipsToPixels(int twips, int dpi);

// A design rectangle in pixels at a density: each of its values rounded as above, so that a
// control is as wide at a place as anywhere else.
struct PixelRect {
  int left;
  int top;
  int width;
  int height;
};

PixelRect TwipsToPixels(const TwipRect& rect, int dpi);

}  // namespace tarnwick
