// Form1's design values, the one table both front ends build the main window from.
#include "form1_design.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "connection_address.h"

namespace tarnwick {

namespace {

constexpr int kGb2312Charset = 134;
constexpr int kNormalWeight = 400;

constexpr FontDesign kSong105{u"宋体", u"SimSun", 105, kGb2312Charset, kNormalWeight};
constexpr FontDesign kSong120{u"宋体", u"SimSun", 120, kGb2312Charset, kNormalWeight};

// Combo1 lists the storages the address rule knows, then the one for any other.
constexpr auto kCombo1List = [] {
  std::array<std::u16string_view, kStorages.size() + 1> list{};
  for (std::size_t i = 0; i < kStorages.size(); ++i) list[i] = kStorages[i].name;
  list.back() = kOtherStorage.name;
  return list;
}();

constexpr ControlId kText1 = ControlId::Text1;
constexpr ControlId kText2 = ControlId::Text2;
constexpr ControlId kCombo1 = ControlId::Combo1;

using K = ControlKind;
using C = ControlId;

// clang-format off
constexpr std::array<ControlDesign, kControlCount> kControls{{
  // id           name        kind                  text         list         left  top   width height font       tab labelFor
  {C::Command4, "Command4", K::PushButton,       u"关于",       {},          {2760, 2760, 1095, 735}, nullptr,   9, nullptr},
  {C::Combo1,   "Combo1",   K::ComboBox,         u"内存卡",     kCombo1List, {3360, 1200, 1215, 300}, nullptr,   8, nullptr},
  {C::Command3, "Command3", K::PushButton,       u"退出",       {},          {3960, 2760, 1095, 735}, nullptr,   4, nullptr},
  {C::Command2, "Command2", K::PushButton,       u"清除",       {},          {1440, 2760, 1095, 735}, nullptr,   3, nullptr},
  {C::Command1, "Command1", K::PushButton,       u"计算",       {},          { 120, 2760, 1095, 735}, nullptr,   2, nullptr},
  {C::Text2,    "Text2",    K::MultiLineTextBox, u"",           {},          {2040, 1920, 2415, 495}, nullptr,   1, nullptr},
  {C::Text1,    "Text1",    K::TextBox,          u"2121",       {},          {1200, 1200, 1095, 375}, &kSong105, 0, nullptr},
  {C::Label4,   "Label4",   K::Label,            u"",           {},          {   0,    0, 5055, 975}, nullptr,  10, nullptr},
  {C::Label3,   "Label3",   K::Label,            u"储存：",     {},          {2520, 1200,  735, 375}, &kSong120, 7, &kCombo1},
  {C::Label2,   "Label2",   K::Label,            u"ftp连接地址：", {},       { 360, 2040, 1695, 375}, &kSong120, 6, &kText2},
  {C::Label1,   "Label1",   K::Label,            u"端口：",     {},          { 480, 1200,  735, 375}, &kSong120, 5, &kText1},
}};
// clang-format on

// The window's default font, used by the controls that name none: 宋体 9 pt, the usual face and
// size of Chinese (PRC) desktop dialogs.
constexpr FormDesign kForm1{
    "Form1", u"Tarnwick", {7530, 4365, 5145, 3690}, {u"宋体", u"SimSun", 90, kGb2312Charset, kNormalWeight}, kControls};

// Row i of the table is the control whose ControlId is i.
constexpr bool RowsFollowControlIds() {
  for (std::size_t i = 0; i < kControls.size(); ++i) {
    if (static_cast<std::size_t>(kControls[i].id) != i) return false;
  }
  return true;
}
static_assert(RowsFollowControlIds());

constexpr bool IsFocusable(const ControlDesign& control) { return control.kind != ControlKind::Label; }

constexpr std::size_t kFocusableCount =
    static_cast<std::size_t>(std::count_if(kControls.begin(), kControls.end(), IsFocusable));

std::array<const ControlDesign*, kFocusableCount> MakeTabOrder() {
  std::array<const ControlDesign*, kFocusableCount> order{};
  auto out = order.begin();
  for (const ControlDesign& control : kControls) {
    if (IsFocusable(control)) *out++ = &control;
  }
  std::sort(order.begin(), order.end(),
            [](const ControlDesign* a, const ControlDesign* b) { return a->tabIndex < b->tabIndex; });
  return order;
}

}  // namespace

const FormDesign& Form1Design() { return kForm1; }

const ControlDesign& DesignOf(ControlId id) { return kControls[static_cast<std::size_t>(id)]; }

bool TakesFocus(const ControlDesign& control) { return IsFocusable(control); }

std::span<const ControlDesign* const> TabOrder() {
  static const auto order = MakeTabOrder();
  return order;
}

int TwipsToPixels(int twips, int dpi) {
  // Round half away from zero, as MulDiv does.
  constexpr int kHalf = kTwipsPerInch / 2;
  const long long scaled = static_cast<long long>(twips) * dpi;
  return static_cast<int>(scaled >= 0 ? (scaled + kHalf) / kTwipsPerInch : (scaled - kHalf) / kTwipsPerInch);
}

PixelRect TwipsToPixels(const TwipRect& rect, int dpi) {
  return {TwipsToPixels(rect.left, dpi), TwipsToPixels(rect.top, dpi), TwipsToPixels(rect.width, dpi),
          TwipsToPixels(rect.height, dpi)};
}

}  // namespace tarnwick
