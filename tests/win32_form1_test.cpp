// The Win32 front end with its real windows, run under Wine or Windows: design values read back
// from the windows at 96 and 144 dpi, Tab by key presses through the dialog manager, Enter and Esc,
// every button by a click with the real modal dialog answered, and the clipboard read back.
#include <windows.h>
// psapi.h needs windows.h before it.
#include <psapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <tuple>

#include "commands.h"
#include "expected_pixels.h"
#include "form1_window.h"
#include "resource_ids.h"
#include "win32_services.h"
#include "win32_system.h"
#include "win32_test_support.h"
#include "win32_text.h"

namespace tarnwick::win32 {
namespace {

// GetWindowRect gives screen coordinates; MapWindowPoints from the screen (nullptr) turns both
// corners, read as two POINTs, into the parent's client coordinates, the frame the design places
// are given in.
RECT ClientRectOf(HWND child) {
  RECT rect;
  GetWindowRect(child, &rect);
  MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// WM_GETFONT gives the font the control draws with; a control left on the system font gives no
// handle and the LOGFONTW stays zeroed.
LOGFONTW FontOf(HWND control) {
  LOGFONTW font{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof(font), &font);
  return font;
}

class Win32Form1Test : public testing::Test {
 protected:
  // "held before" goes on the clipboard first, so tests can tell whether a command took it. The
  // test's key presses go to the foreground window, so the fixture pumps until the window is
  // there.
  void SetUp() override {
    SetClipboardText(u"held before");
    window = std::make_unique<Form1Window>(GetModuleHandleW(nullptr));
    g_window = window.get();
    ASSERT_NE(window->Handle(), nullptr);
    ShowWindow(window->Handle(), SW_SHOWNORMAL);
    SetForegroundWindow(window->Handle());
    // Keys pressed by the tests go to the foreground window.
    ASSERT_TRUE(PumpUntil([this] { return GetForegroundWindow() == window->Handle(); }))
        << "the window did not come to the foreground";
  }
  // Waiting answers are checked and then dropped so none carries into the next test; g_window is
  // cleared before the window is destroyed, and the last Pump handles what the destruction posted.
  void TearDown() override {
    EXPECT_TRUE(Answers::AllUsed()) << "a dialog the test waited for never opened";
    Answers::Forget();
    g_window = nullptr;
    window.reset();
    Pump();
  }

  HWND Control(ControlId id) const { return window->Control(id); }
  std::u16string Text(ControlId id) const { return WindowText(Control(id)); }
  void SetText(ControlId id, std::u16string_view text) { SetWindowTextW(Control(id), ToWide(text).c_str()); }
  // BM_CLICK runs the command synchronously, modal dialogs included; Pump then handles what it
  // posted.
  void Click(ControlId id) {
    SendMessageW(Control(id), BM_CLICK, 0, 0);
    Pump();
  }
  // IsChild counts the combo box too, whose focus sits in its own edit child.
  bool FocusIsIn(ControlId id) const {
    const HWND focus = GetFocus();
    return focus == Control(id) || IsChild(Control(id), focus);
  }

  Answers answers;
  std::unique_ptr<Form1Window> window;
};

TEST_F(Win32Form1Test, BuildsEveryControlAtItsDesignPlaceAt96Dpi) {
  ASSERT_EQ(window->Dpi(), 96) << "the test display runs at 96 dpi";
  for (const ExpectedRect& want : kDesignPixelsAt96Dpi) {
    const RECT rect = ClientRectOf(Control(want.id));
    EXPECT_EQ(rect.left, want.left) << DesignOf(want.id).name;
    EXPECT_EQ(rect.top, want.top) << DesignOf(want.id).name;
    EXPECT_EQ(rect.right - rect.left, want.width) << DesignOf(want.id).name;
    // The closed combo box's height comes from its font, not from the height it was made with, so
    // it is allowed 4 pixels either way.
    if (want.id == ControlId::Combo1) {
      EXPECT_NEAR(rect.bottom - rect.top, want.height, 4) << "the closed combo box's field";
    } else {
      EXPECT_EQ(rect.bottom - rect.top, want.height) << DesignOf(want.id).name;
    }
  }
  RECT client;
  GetClientRect(window->Handle(), &client);
  EXPECT_EQ(client.right, kClientWidth);
  EXPECT_EQ(client.bottom, kClientHeight);
  POINT origin{0, 0};
  ClientToScreen(window->Handle(), &origin);
  EXPECT_EQ(origin.x, kClientLeft);
  EXPECT_EQ(origin.y, kClientTop);
  EXPECT_EQ(WindowText(window->Handle()), u"Tarnwick");
  const LONG style = GetWindowLongW(window->Handle(), GWL_STYLE);
  // Sizable frame, minimize and maximize boxes and the system menu must all be there.
  EXPECT_TRUE((style & WS_THICKFRAME) && (style & WS_MINIMIZEBOX) && (style & WS_MAXIMIZEBOX) && (style & WS_SYSMENU));
  EXPECT_FALSE(IsZoomed(window->Handle()) || IsIconic(window->Handle()));
}

// At its design place where the whole window fits in the work area of its screen; otherwise moved
// just enough to fit. On the usual test screen it fits; the test runs on a 640 × 480 screen too
// (win32_form1_test_small_screen), where it must move.
TEST_F(Win32Form1Test, OpensWholeInTheWorkAreaOfItsScreen) {
  RECT frame;
  GetWindowRect(window->Handle(), &frame);
  POINT origin{0, 0};
  ClientToScreen(window->Handle(), &origin);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(window->Handle(), MONITOR_DEFAULTTONEAREST), &monitor));
  const RECT& work = monitor.rcWork;
  const int width = frame.right - frame.left, height = frame.bottom - frame.top;
  // The frame where the design place would put it.
  const int designLeft = kClientLeft - (origin.x - frame.left), designTop = kClientTop - (origin.y - frame.top);
  const bool fits = designLeft >= work.left && designTop >= work.top && designLeft + width <= work.right &&
                    designTop + height <= work.bottom;
  std::printf("work area %ld × %ld; the frame at %ld, %ld (%d × %d); design place %s\n", work.right - work.left,
              work.bottom - work.top, frame.left, frame.top, width, height, fits ? "fits" : "does not fit");
  if (fits) {
    EXPECT_EQ(origin.x, kClientLeft);
    EXPECT_EQ(origin.y, kClientTop);
    return;
  }
  // Moving just enough: a design left of 200 with a 546-wide frame on a work area ending at 640
  // gives min(200, 94) = 94.
  EXPECT_EQ(frame.left, std::min<LONG>(designLeft, work.right - width)) << "moved just enough";
  EXPECT_EQ(frame.top, std::min<LONG>(designTop, work.bottom - height)) << "moved just enough";
  EXPECT_GE(frame.left, work.left);
  EXPECT_GE(frame.top, work.top);
  EXPECT_LE(frame.right, work.right);
  EXPECT_LE(frame.bottom, work.bottom);
}

TEST_F(Win32Form1Test, ScalesControlsAndFontsWhenTheDensityChangesTo144Dpi) {
  // A suggested frame of 530 × 400 at 100, 100, which the window must take as it is.
  RECT suggested{100, 100, 100 + 530, 100 + 400};
  SendMessageW(window->Handle(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
  // Twips ÷ 10 at 144 dpi, halves rounded up.
  const RECT command1 = ClientRectOf(Control(ControlId::Command1));
  // 1,440 twips to the inch at 144 dpi is 10 twips to a pixel, so a design value of 115 twips
  // becomes 12 after rounding half up.
  EXPECT_EQ(command1.left, 12);
  EXPECT_EQ(command1.top, 276);
  EXPECT_EQ(command1.right - command1.left, 110);
  EXPECT_EQ(command1.bottom - command1.top, 74);
  const RECT label4 = ClientRectOf(Control(ControlId::Label4));
  EXPECT_EQ(label4.right - label4.left, 506);
  EXPECT_EQ(label4.bottom - label4.top, 98);
  // Font heights are -MulDiv(points, dpi, 72): 10.5 pt at 144 dpi is 21, 12 pt is 24, 9 pt is 18.
  EXPECT_EQ(FontOf(Control(ControlId::Text1)).lfHeight, -21);     // 10.5 pt
  EXPECT_EQ(FontOf(Control(ControlId::Label1)).lfHeight, -24);    // 12 pt
  EXPECT_EQ(FontOf(Control(ControlId::Command1)).lfHeight, -18);  // the window's 9 pt
  RECT frame;
  GetWindowRect(window->Handle(), &frame);
  EXPECT_EQ(frame.left, 100);
  EXPECT_EQ(frame.right - frame.left, 530);
}

// Moved by Windows to a screen of another density, the window takes the size Windows suggests and
// is fitted again to the work area there, as at start: a suggestion that runs off the work area's
// edge is moved back just enough.
TEST_F(Win32Form1Test, IsFittedToTheWorkAreaAgainWhenTheDensityChanges) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(window->Handle(), MONITOR_DEFAULTTONEAREST), &monitor));
  const RECT& work = monitor.rcWork;
  struct Case {
    const char* what;
    RECT suggested;
    POINT placed;
  };
  // Each case resends WM_DPICHANGED with a 530 × 400 suggestion. The first stays where suggested.
  // The second runs past the right and bottom, so it is pulled back to work.right - 530 and
  // work.bottom - 400. The third starts before the left and top, so it is pushed to work.left and
  // work.top.
  const Case cases[] = {
      {"within the work area: where Windows suggests",
       {work.left + 10, work.top + 20, work.left + 540, work.top + 420},
       {work.left + 10, work.top + 20}},
      {"over the right and the bottom edges",
       {work.right - 200, work.bottom - 100, work.right - 200 + 530, work.bottom - 100 + 400},
       {work.right - 530, work.bottom - 400}},
      {"over the left and the top edges",
       {work.left - 50, work.top - 30, work.left - 50 + 530, work.top - 30 + 400},
       {work.left, work.top}},
  };
  for (const Case& c : cases) {
    RECT suggested = c.suggested;
    SendMessageW(window->Handle(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    RECT frame;
    GetWindowRect(window->Handle(), &frame);
    EXPECT_EQ(frame.left, c.placed.x) << c.what;
    EXPECT_EQ(frame.top, c.placed.y) << c.what;
    EXPECT_EQ(frame.right - frame.left, 530) << c.what;
    EXPECT_EQ(frame.bottom - frame.top, 400) << c.what;
  }
}

// The size a control's caption needs in the control's own font, wrapped at the control's width
// as a static control wraps it.
SIZE CaptionExtent(HWND control, int width) {
  // DT_CALCRECT with the width fixed and the bottom at 0 makes DrawTextW only measure.
  // DT_WORDBREAK wraps at the width, so the height grows with the lines. DT_NOPREFIX counts an &
  // as a character. The control's font is selected for the measure and the old one put back before
  // the DC is released.
  const HDC dc = GetDC(control);
  const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
  const std::wstring text = ToWide(WindowText(control));
  RECT rect{0, 0, width, 0};
  DrawTextW(dc, text.c_str(), -1, &rect, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  return {rect.right - rect.left, rect.bottom - rect.top};
}

TEST_F(Win32Form1Test, NothingIsClippedAt100150And200Percent) {
  // Label4 gets the long instructions first, so its wrapped height is what gets checked.
  SetWindowTextW(Control(ControlId::Label4), ToWide(kInstructions).c_str());
  for (int dpi : {96, 144, 192}) {
    // The suggestion is the design client size at that density, 96, 144 and 192 dpi in turn.
    RECT suggested{0, 0, expected::Pixels(expected::kClient.width, dpi),
                   expected::Pixels(expected::kClient.height, dpi)};
    SendMessageW(window->Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    for (const ControlDesign& design : Form1Design().controls) {
      if (design.kind != ControlKind::Label && design.kind != ControlKind::PushButton) continue;
      RECT rect;
      GetClientRect(Control(design.id), &rect);
      const SIZE needed = CaptionExtent(Control(design.id), rect.right);
      EXPECT_LE(needed.cx, rect.right) << design.name << " at " << dpi << " dpi";
      EXPECT_LE(needed.cy, rect.bottom) << design.name << " at " << dpi << " dpi";
    }
    const HWND text1 = Control(ControlId::Text1);
    RECT box;
    GetClientRect(text1, &box);
    // Only the height is checked for Text1: one line of its digits must fit the box's client area.
    EXPECT_LE(CaptionExtent(text1, box.right).cy, box.bottom) << "Text1's digits at " << dpi << " dpi";
  }
}

TEST_F(Win32Form1Test, ShowsTheDesignTextsAndFonts) {
  EXPECT_EQ(Text(ControlId::Text1), u"2121");
  EXPECT_EQ(Text(ControlId::Text2), u"");
  EXPECT_EQ(Text(ControlId::Label4), u"");
  EXPECT_EQ(Text(ControlId::Combo1), u"内存卡");
  EXPECT_EQ(Text(ControlId::Label1), u"端口：");
  EXPECT_EQ(Text(ControlId::Label2), u"ftp连接地址：");
  EXPECT_EQ(Text(ControlId::Label3), u"储存：");
  EXPECT_EQ(Text(ControlId::Command1), u"计算");
  EXPECT_EQ(Text(ControlId::Command2), u"清除");
  EXPECT_EQ(Text(ControlId::Command3), u"退出");
  EXPECT_EQ(Text(ControlId::Command4), u"关于");

  const HWND combo = Control(ControlId::Combo1);
  // Three entries, read back in order; each is at most four characters, well within the
  // 16-character buffer.
  ASSERT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 3);
  const char16_t* entries[] = {u"内存卡", u"手机内存", u"其它"};
  for (int i = 0; i < 3; ++i) {
    wchar_t entry[16]{};
    SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(entry));
    EXPECT_EQ(FromWide(entry), entries[i]) << "unsorted, in the design's order";
  }
  // The combo box's type sits in the style's two lowest bits, so masking with 3 isolates it.
  EXPECT_EQ(GetWindowLongW(combo, GWL_STYLE) & 3, CBS_DROPDOWN) << "an editable drop-down";

  const LONG text2Style = GetWindowLongW(Control(ControlId::Text2), GWL_STYLE);
  EXPECT_TRUE(text2Style & ES_MULTILINE);
  EXPECT_FALSE(text2Style & (WS_VSCROLL | WS_HSCROLL)) << "no scroll bars";
  EXPECT_FALSE(text2Style & ES_AUTOHSCROLL) << "long lines wrap";

  const LOGFONTW text1 = FontOf(Control(ControlId::Text1));
  EXPECT_EQ(FromWide(text1.lfFaceName), u"SimSun");
  EXPECT_EQ(text1.lfHeight, -14);  // 10.5 pt at 96 dpi
  // 134 is GB2312_CHARSET; 400 is FW_NORMAL.
  EXPECT_EQ(text1.lfCharSet, 134);
  EXPECT_EQ(text1.lfWeight, 400);
  EXPECT_FALSE(text1.lfItalic || text1.lfUnderline || text1.lfStrikeOut);
  for (ControlId label : {ControlId::Label1, ControlId::Label2, ControlId::Label3}) {
    EXPECT_EQ(FontOf(Control(label)).lfHeight, -16) << DesignOf(label).name;  // 12 pt
    EXPECT_EQ(FontOf(Control(label)).lfCharSet, 134);
  }
  // Either the window's own small icon or its class's small icon counts.
  EXPECT_NE(
      SendMessageW(window->Handle(), WM_GETICON, ICON_SMALL, 0) || GetClassLongPtrW(window->Handle(), GCLP_HICONSM), 0)
      << "the window shows the program's icon";
}

TEST_F(Win32Form1Test, NoControlIsOkOrCancel) {
  for (const ControlDesign& control : Form1Design().controls) {
    // The dialog manager turns Enter into IDOK and Esc into IDCANCEL when no default button takes
    // them, so a control with either ID would run on those keys.
    const int id = GetDlgCtrlID(Control(control.id));
    EXPECT_NE(id, IDOK) << control.name;
    EXPECT_NE(id, IDCANCEL) << control.name;
  }
}

TEST_F(Win32Form1Test, StartsInText1AndTabFollowsTheTabIndexes) {
  EXPECT_TRUE(FocusIsIn(ControlId::Text1));
  // Each Tab must land in the next control of kTabWalkFromText1; Text2 being multi-line must not
  // keep the Tab.
  for (ControlId next : kTabWalkFromText1) {
    PressKey(VK_TAB);
    EXPECT_TRUE(FocusIsIn(next)) << "expected the focus in " << DesignOf(next).name;
  }
  EXPECT_EQ(Text(ControlId::Text2), u"") << "Tab in Text2 moves on and inserts nothing";
}

TEST_F(Win32Form1Test, ShiftTabWalksTheTabOrderBackwards) {
  // The countdown i-- > 0 walks the unsigned index from size - 1 down to 0. With n entries the
  // first Shift+Tab from Text1 lands on kTabOrder[n - 1] and the n-th on kTabOrder[0], which must
  // be Text1.
  for (std::size_t i = expected::kTabOrder.size(); i-- > 0;) {
    PressKeyWith(VK_SHIFT, VK_TAB);
    EXPECT_TRUE(FocusIsIn(expected::kTabOrder[i]))
        << "expected the focus in " << expected::Of(expected::kTabOrder[i]).name;
  }
  EXPECT_TRUE(FocusIsIn(ControlId::Text1)) << "back where it started";
  EXPECT_EQ(Text(ControlId::Text2), u"") << "Shift+Tab in Text2 moves on and inserts nothing";
}

TEST_F(Win32Form1Test, GivesTheFocusBackWhenTheWindowIsActivatedAgain) {
  SetFocus(Control(ControlId::Combo1));
  // A visible popup of its own takes the activation away and gives it back, so the window has to
  // restore the focus it had.
  const HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
                                     GetModuleHandleW(nullptr), nullptr);
  SetActiveWindow(other);
  Pump();
  SetActiveWindow(window->Handle());
  Pump();
  EXPECT_TRUE(FocusIsIn(ControlId::Combo1));
  DestroyWindow(other);
}

// Enter and Space press the push button that has the focus. Otherwise Enter runs nothing (in
// Text2 it starts a new line), and Esc runs nothing anywhere: the form has no default and no
// cancel button.
TEST_F(Win32Form1Test, EnterAndSpacePressTheFocusedButtonAndNoOtherKeyRunsACommand) {
  // Every dialog that opens is noted and closed: the prompt refused, the error box, the About box.
  std::u16string opened;
  std::set<HWND> closed;
  // Each dialog is noted once: closed.insert succeeds only the first time a window is seen. It is
  // closed by posting WM_CLOSE, so a refused prompt is followed by the error box. The handler
  // returns false each time.
  Answers::WhenReady([&opened, &closed] {
    for (const char16_t* title : {kPromptTitle, kErrorTitle, kAboutTitle}) {
      const HWND dialog = DialogTitled(title);
      if (dialog != nullptr && closed.insert(dialog).second) {
        opened += std::u16string(title) + u";";
        PostMessageW(dialog, WM_CLOSE, 0, 0);
      }
    }
    return false;
  });
  const auto press = [&](ControlId id, WORD key) {
    // Text2 and Label4 are refilled before each press, so a command clearing or filling them
    // shows; press then pumps until no dialog of the three titles is left open.
    SetText(ControlId::Text2, u"filled");
    SetText(ControlId::Label4, u"filled");
    opened.clear();
    closed.clear();
    SetFocus(Control(id));
    PressKey(key);
    PumpUntil([&] { return !DialogTitled(kPromptTitle) && !DialogTitled(kErrorTitle) && !DialogTitled(kAboutTitle); });
    return std::string(DesignOf(id).name) + (key == VK_RETURN ? ", Enter" : key == VK_SPACE ? ", Space" : ", Esc");
  };

  for (ControlId id : {ControlId::Text1, ControlId::Text2, ControlId::Combo1}) {
    for (WORD key : {VK_RETURN, VK_ESCAPE}) {
      const std::string what = press(id, key);
      EXPECT_EQ(opened, u"") << what << " opened a dialog";
      if (id == ControlId::Text2 && key == VK_RETURN) {
        // "filled" plus the new line's "\r\n" is 6 + 2 = 8 code units.
        EXPECT_EQ(Text(ControlId::Text2).size(), 8u) << what << " starts a new line in Text2";
        EXPECT_NE(Text(ControlId::Text2).find(u"\r\n"), std::u16string::npos) << what;
      } else {
        EXPECT_EQ(Text(ControlId::Text2), u"filled") << what;
      }
      EXPECT_EQ(Text(ControlId::Label4), u"filled") << what;
    }
  }
  // Esc on each button, 退出 included, must leave the window open and both outputs as filled.
  for (ControlId id : {ControlId::Command1, ControlId::Command2, ControlId::Command3, ControlId::Command4}) {
    const std::string what = press(id, VK_ESCAPE);
    ASSERT_TRUE(IsWindow(window->Handle())) << what << " closed the window";
    EXPECT_TRUE(opened.empty() && Text(ControlId::Text2) == u"filled" && Text(ControlId::Label4) == u"filled")
        << what << " ran a command";
  }

  for (ControlId id : {ControlId::Command1, ControlId::Command2, ControlId::Command4}) {
    for (WORD key : {VK_RETURN, VK_SPACE}) {
      const std::string what = press(id, key);
      switch (id) {
        // The prompt closed by WM_CLOSE counts as refused: the error box follows and Text2 stays
        // empty.
        case ControlId::Command1:  // the prompt, refused, then the error box
          EXPECT_EQ(opened, std::u16string(kPromptTitle) + u";" + kErrorTitle + u";") << what;
          EXPECT_EQ(Text(ControlId::Text2), u"") << what;
          break;
        case ControlId::Command2:
          EXPECT_EQ(opened, u"") << what;
          EXPECT_EQ(Text(ControlId::Text2), u"") << what;
          EXPECT_EQ(Text(ControlId::Label4), u"") << what;
          break;
        default:
          EXPECT_EQ(opened, std::u16string(kAboutTitle) + u";") << what;
          EXPECT_EQ(Text(ControlId::Label4), kInstructions) << what;
      }
    }
  }
  // The closing handler is dropped before 退出, which ends the program and destroys the window; the
  // handle is kept beforehand to check it with IsWindow.
  Answers::Forget();
  const HWND handle = window->Handle();
  press(ControlId::Command3, VK_RETURN);
  EXPECT_FALSE(IsWindow(handle)) << "Enter on 退出 ends the program";
}

TEST_F(Win32Form1Test, SpaceOn退出EndsTheProgram) {
  const HWND handle = window->Handle();
  SetFocus(Control(ControlId::Command3));
  PressKey(VK_SPACE);
  EXPECT_FALSE(IsWindow(handle));
}

TEST_F(Win32Form1Test, ArrowKeysOnAButtonMoveTheFocusAlongTheTabOrder) {
  for (ControlId id : {ControlId::Command1, ControlId::Command2, ControlId::Command3, ControlId::Command4}) {
    // NextInTabOrder with 1 and -1 gives the control after and before this one.
    const ControlId next = NextInTabOrder(id, 1), previous = NextInTabOrder(id, -1);
    for (const auto& [key, expected] : {std::pair{VK_RIGHT, next}, std::pair{VK_DOWN, next},
                                        std::pair{VK_LEFT, previous}, std::pair{VK_UP, previous}}) {
      SetFocus(Control(id));
      PressKey(static_cast<WORD>(key));
      EXPECT_TRUE(FocusIsIn(expected)) << "arrow " << key << " on " << expected::Of(id).name << " should reach "
                                       << expected::Of(expected).name;
    }
  }
}

TEST_F(Win32Form1Test, UpAndDownInCombo1StepFromTheEntryShownAtStart) {
  SetFocus(Control(ControlId::Combo1));
  // Starting at 内存卡, index 0: Down gives 1 and then 2, Up gives 1 and then 0.
  for (const auto& [key, shown] : {std::pair{VK_DOWN, u"手机内存"}, std::pair{VK_DOWN, u"其它"},
                                   std::pair{VK_UP, u"手机内存"}, std::pair{VK_UP, u"内存卡"}}) {
    PressKey(static_cast<WORD>(key));
    EXPECT_EQ(Text(ControlId::Combo1), shown);
  }
}

// Texts longer than 65,536 code units, pasted into each text box, the combo box's field and the
// prompt's field, go in whole. (Text2's has line breaks: Wine's multi-line edit lays out a long
// unbroken line in time that grows with the square of its length.)
TEST_F(Win32Form1Test, TextsOfAnyLengthGoIntoTheControlsWhole) {
  const std::u16string port(70000, u'8'), storage(70000, u's'), prefix = u"ftp://" + std::u16string(70000, u'p') + u":";
  std::u16string lines;
  while (lines.size() <= 70000) lines += u"ftp://192.168.1.100:2121/sdcard1/ ftp://192.168.1.100:2121/sdcard0/\r\n";
  // Selects the whole field and pastes by Ctrl+V keys, so the paste goes through the keyboard
  // path.
  const auto paste = [](HWND target, std::u16string_view text) {
    SetClipboardText(text);
    SetFocus(target);
    SendMessageW(target, EM_SETSEL, 0, -1);
    PressKeyWith(VK_CONTROL, 'V');
  };
  paste(Control(ControlId::Text1), port);
  // The combo box's first child window is its edit field.
  paste(GetWindow(Control(ControlId::Combo1), GW_CHILD), storage);  // the combo box's edit field
  paste(Control(ControlId::Text2), lines);
  EXPECT_EQ(Text(ControlId::Text1), port);
  EXPECT_EQ(Text(ControlId::Combo1), storage);
  EXPECT_EQ(Text(ControlId::Text2), lines);

  std::u16string answered;
  Answers::WhenReady([&] {
    const HWND prompt = DialogTitled(kPromptTitle);
    if (prompt == nullptr) return false;
    const HWND field = GetDlgItem(prompt, IDC_PROMPT_ANSWER);
    SetClipboardText(prefix);
    SetFocus(field);
    SendMessageW(field, EM_SETSEL, 0, -1);
    SendMessageW(field, WM_PASTE, 0, 0);
    answered = WindowText(field);
    // Cancelled, not accepted: the address would be over 140,000 characters on one line of Text2.
    SendMessageW(GetDlgItem(prompt, IDCANCEL), BM_CLICK, 0, 0);
    AnswerDialog(kErrorTitle, IDOK);
    return true;
  });
  Click(ControlId::Command1);
  EXPECT_EQ(answered, prefix);
}

// The prompt's texts keep their font while the window moves to a screen of another density and
// makes new fonts for itself.
TEST_F(Win32Form1Test, ThePromptKeepsItsFontWhenTheDensityChanges) {
  bool fontAlive = false;
  // The density change is sent while the prompt is open, from inside its handler. GetObjectW
  // returns the full LOGFONTW size only for a handle that is still a font.
  AnswerDialog(kPromptTitle, IDOK, [&](HWND prompt) {
    const auto font = reinterpret_cast<HFONT>(SendDlgItemMessageW(prompt, IDC_PROMPT_MESSAGE, WM_GETFONT, 0, 0));
    RECT suggested{0, 0, expected::Pixels(expected::kClient.width, 144),
                   expected::Pixels(expected::kClient.height, 144)};
    SendMessageW(window->Handle(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    LOGFONTW described{};
    fontAlive = font != nullptr && GetObjectW(font, sizeof(described), &described) == sizeof(described);
  });
  Click(ControlId::Command1);
  EXPECT_TRUE(fontAlive) << "the prompt's font was deleted under it";
}

// --- the paths only older Windows takes --------------------------------------------------------
// Through the program's seam for system functions, the newer ones go missing as on Windows XP
// (GetDpiForWindow, AdjustWindowRectExForDpi: Windows 10), and MB_GetString is missing or gives a
// known answer. The window is made after the seam is in place.

LPCWSTR WINAPI KnownButtonCaption(UINT index) { return index == 0 ? L"Known OK" : L"Known Cancel"; }

// The seam's state for one test. withButtonCaptions chooses whether MB_GetString is found.
struct Seam {
  bool withButtonCaptions = false;
  std::vector<std::string> asked;  // every name looked up, in order
};
Seam* g_seam = nullptr;

// Records each name, then answers as Windows XP would. The per-monitor functions are missing,
// MB_GetString is given or missing as the seam says, and everything else comes from the real
// lookup. The cast goes through a plain function pointer on its way to FARPROC.
FARPROC XpLookup(const wchar_t* module, const char* name) {
  g_seam->asked.emplace_back(name);
  const std::string_view wanted = name;
  if (wanted == "GetDpiForWindow" || wanted == "AdjustWindowRectExForDpi") return nullptr;
  if (wanted == "MB_GetString") {
    return g_seam->withButtonCaptions ? reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(KnownButtonCaption))
                                      : nullptr;
  }
  return LookUpInSystem(module, name);
}

class Win32OlderWindowsTest : public Win32Form1Test {
 protected:
  // The lookup is switched before the base SetUp makes the window, so building it already goes
  // through XpLookup; TearDown puts it back only after the window is gone.
  void SetUp() override {
    g_seam = &seam;
    CurrentSystemLookup() = XpLookup;
    Win32Form1Test::SetUp();
  }
  void TearDown() override {
    Win32Form1Test::TearDown();
    CurrentSystemLookup() = LookUpInSystem;
    g_seam = nullptr;
  }
  bool Asked(std::string_view name) const {
    return std::find(seam.asked.begin(), seam.asked.end(), name) != seam.asked.end();
  }
  // Reads the prompt's two captions while it is open, then answers OK.
  std::pair<std::u16string, std::u16string> PromptButtons() {
    std::u16string ok, cancel;
    AnswerDialog(kPromptTitle, IDOK, [&](HWND prompt) {
      ok = WindowText(GetDlgItem(prompt, IDOK));
      cancel = WindowText(GetDlgItem(prompt, IDCANCEL));
    });
    Click(ControlId::Command1);
    return {ok, cancel};
  }

  Seam seam;
};

// The density from GetDeviceCaps and the frame from AdjustWindowRectEx, as on Windows XP: the
// window at the density of the screen (the test prefix's LogPixels, 96 or 144 as the run says
// through TARNWICK_EXPECT_DPI), its controls and client area at their design places and sizes.
TEST_F(Win32OlderWindowsTest, LaysTheWindowOutThroughTheXpFallbacks) {
  EXPECT_TRUE(Asked("GetDpiForWindow")) << "the density was asked of the newer function first";
  EXPECT_TRUE(Asked("AdjustWindowRectExForDpi")) << "the frame was asked of the newer function first";
  const char* wanted = std::getenv("TARNWICK_EXPECT_DPI");
  // TARNWICK_EXPECT_DPI unset means 96.
  const int dpi = wanted != nullptr ? std::atoi(wanted) : 96;
  const HDC screen = GetDC(nullptr);
  ASSERT_EQ(GetDeviceCaps(screen, LOGPIXELSY), dpi) << "the test prefix's density";
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(window->Dpi(), dpi);
  for (const expected::Control& control : expected::kControls) {
    const ExpectedRect want = ExpectedPixels(control, dpi);
    const RECT rect = ClientRectOf(Control(control.id));
    EXPECT_EQ(rect.left, want.left) << control.name;
    EXPECT_EQ(rect.top, want.top) << control.name;
    EXPECT_EQ(rect.right - rect.left, want.width) << control.name;
    // The combo box's height is skipped: the closed field's height comes from its font.
    if (control.id != ControlId::Combo1) {
      EXPECT_EQ(rect.bottom - rect.top, want.height) << control.name;
    }
  }
  RECT client;
  GetClientRect(window->Handle(), &client);
  EXPECT_EQ(client.right, expected::Pixels(expected::kClient.width, dpi));
  EXPECT_EQ(client.bottom, expected::Pixels(expected::kClient.height, dpi));
  POINT origin{0, 0};
  ClientToScreen(window->Handle(), &origin);
  EXPECT_EQ(origin.x, expected::Pixels(expected::kClient.left, dpi));
  EXPECT_EQ(origin.y, expected::Pixels(expected::kClient.top, dpi));
  RECT frame{0, 0, client.right, client.bottom}, actual;
  // The expected frame is the client size grown by AdjustWindowRectEx for the window's style, with
  // no menu and no extended style.
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongW(window->Handle(), GWL_STYLE)), FALSE, 0);
  GetWindowRect(window->Handle(), &actual);
  EXPECT_EQ(actual.right - actual.left, frame.right - frame.left) << "the frame AdjustWindowRectEx gives";
  EXPECT_EQ(actual.bottom - actual.top, frame.bottom - frame.top) << "the frame AdjustWindowRectEx gives";
  // 12 pt is 16 pixels at 96 dpi and 24 at 144.
  EXPECT_EQ(FontOf(Control(ControlId::Label1)).lfHeight, -MulDiv(12, dpi, 72)) << "12 pt at the screen's density";
}

TEST_F(Win32OlderWindowsTest, ThePromptsButtonsTakeTheSystemsCaptions) {
  seam.withButtonCaptions = true;
  EXPECT_EQ(PromptButtons(), std::make_pair(std::u16string(u"Known OK"), std::u16string(u"Known Cancel")));
  EXPECT_TRUE(Asked("MB_GetString"));
}

TEST_F(Win32OlderWindowsTest, ThePromptsButtonsSpeakTheProgramsLanguageWhereTheSystemGivesNoCaptions) {
  EXPECT_EQ(PromptButtons(), std::make_pair(std::u16string(u"确定"), std::u16string(u"取消")));
  EXPECT_TRUE(Asked("MB_GetString"));
}

// OK and Cancel say what the system's own message boxes say; where the system cannot tell (Wine),
// they speak the program's language.
TEST_F(Win32Form1Test, ThePromptsButtonsSpeakTheSystemsLanguageOrTheProgramsOwn) {
  using GetStringFunction = LPCWSTR(WINAPI*)(UINT);
  const auto getString = SystemFunction<GetStringFunction>(L"user32.dll", "MB_GetString");
  // Where user32 has no MB_GetString the expected captions are the program's own; with it, index
  // IDOK - 1 is OK and IDCANCEL - 1 is Cancel.
  const std::u16string ok = getString ? FromWide(getString(IDOK - 1)) : u"确定";
  const std::u16string cancel = getString ? FromWide(getString(IDCANCEL - 1)) : u"取消";
  std::u16string okShown, cancelShown;
  AnswerDialog(kPromptTitle, IDOK, [&](HWND prompt) {
    okShown = WindowText(GetDlgItem(prompt, IDOK));
    cancelShown = WindowText(GetDlgItem(prompt, IDCANCEL));
  });
  Click(ControlId::Command1);
  EXPECT_EQ(okShown, ok);
  EXPECT_EQ(cancelShown, cancel);
}

TEST_F(Win32Form1Test, ComputeWithTheDefaultAnswerShowsAndCopiesTheAddress) {
  // A second format on the clipboard shows whether Compute emptied all of it or only replaced the
  // text.
  SetClipboardText(u"another program's", /*alsoOtherFormat=*/true);
  SetText(ControlId::Text2, u"typed by hand");
  std::u16string text2WhilePrompting = u"not seen", message, defaultAnswer;
  AnswerDialog(kPromptTitle, IDOK, [&](HWND prompt) {
    text2WhilePrompting = Text(ControlId::Text2);
    message = WindowText(GetDlgItem(prompt, IDC_PROMPT_MESSAGE));
    defaultAnswer = WindowText(GetDlgItem(prompt, IDC_PROMPT_ANSWER));
  });
  Click(ControlId::Command1);
  // Text2 must already be cleared when the prompt shows.
  EXPECT_EQ(text2WhilePrompting, u"");
  EXPECT_EQ(message, kPromptMessage);
  EXPECT_EQ(defaultAnswer, expected::kDefaultPrefix);
  // The default prefix, Text1's 2121 and the path for 内存卡.
  const std::u16string address = u"ftp://192.168.1.100:2121/sdcard1/";
  EXPECT_EQ(Text(ControlId::Text2), address);
  EXPECT_EQ(ClipboardText(), address);
  EXPECT_FALSE(ClipboardHasOtherFormat()) << "the clipboard was emptied of every format first";
}

TEST_F(Win32Form1Test, StorageChoiceIsTheComboTextTypedOrPicked) {
  const auto computeWith = [this](const std::u16string& prefix) {
    AnswerDialog(kPromptTitle, IDOK, [prefix](HWND prompt) {
      SetWindowTextW(GetDlgItem(prompt, IDC_PROMPT_ANSWER), ToWide(prefix).c_str());
    });
    Click(ControlId::Command1);
    return ClipboardText();
  };
  const HWND combo = Control(ControlId::Combo1);
  // Index 1 is 手机内存, which gives /sdcard0/.
  SendMessageW(combo, CB_SETCURSEL, 1, 0);  // picks 手机内存
  EXPECT_EQ(computeWith(u"ftp://10.1.2.3:"), u"ftp://10.1.2.3:2121/sdcard0/");
  // "内存卡 " with its trailing space matches no entry, so no storage path follows the port.
  SetWindowTextW(combo, L"\u5185\u5b58\u5361 ");  // "内存卡 "
  EXPECT_EQ(computeWith(u"ftp://10.1.2.3:"), u"ftp://10.1.2.3:2121/");
  EXPECT_EQ(Text(ControlId::Combo1), u"内存卡 ") << "typed text stays in the field";
  SetWindowTextW(Control(ControlId::Text1), L"9999");
  SetWindowTextW(combo, L"\u5176\u5b83");  // 其它
  EXPECT_EQ(computeWith(u"ftp://h:"), u"ftp://h:9999/");
}

// The prompt refused in each way a user can: Cancel, its frame's close button, OK on an emptied
// answer. Each shows the error box, whichever button closes it, and leaves Text2 empty and the
// clipboard alone.
TEST_F(Win32Form1Test, ARefusedPromptShowsTheErrorBoxAndLeavesText2EmptyAndTheClipboardAlone) {
  struct Way {
    const char* name;
    std::function<void(HWND)> refuse;
    int errorBoxCloser;
  };
  const Way ways[] = {
      {"Cancel", [](HWND prompt) { SendMessageW(GetDlgItem(prompt, IDCANCEL), BM_CLICK, 0, 0); }, IDOK},
      {"the frame", [](HWND prompt) { PostMessageW(prompt, WM_SYSCOMMAND, SC_CLOSE, 0); }, IDCANCEL},
      {"OK on an emptied answer",
       [](HWND prompt) {
         SetDlgItemTextW(prompt, IDC_PROMPT_ANSWER, L"");
         SendMessageW(GetDlgItem(prompt, IDOK), BM_CLICK, 0, 0);
       },
       IDOK},
  };
  for (const Way& way : ways) {
    SetText(ControlId::Text2, u"ftp://10.0.0.1:2121/sdcard1/");
    bool sawError = false;
    std::u16string errorText;
    // Once the prompt is open, the handler sets up the error box's answer before refusing, so the
    // box is met as soon as it shows; returning true marks the prompt handled.
    Answers::WhenReady([&] {
      const HWND prompt = DialogTitled(kPromptTitle);
      if (prompt == nullptr) return false;
      AnswerDialog(
          kErrorTitle, way.errorBoxCloser, [&](HWND box) { errorText = WindowText(GetDlgItem(box, 0xFFFF)); },
          &sawError);
      way.refuse(prompt);
      return true;
    });
    Click(ControlId::Command1);
    EXPECT_TRUE(sawError) << way.name;
    EXPECT_EQ(errorText, kEmptyPrefixMessage) << way.name;
    EXPECT_EQ(Text(ControlId::Text2), u"") << way.name;
    EXPECT_EQ(ClipboardText(), u"held before") << way.name;
  }
}

// What a message box shows, read from its window.
struct BoxSeen {
  bool ok = false, cancel = false, otherButton = false;
  int defaultButton = 0;
  HICON icon = nullptr;
};

BoxSeen SeeBox(HWND box) {
  BoxSeen seen;
  // OK and Cancel must be visible. Any other standard button ID present at all sets otherButton.
  seen.ok = IsWindowVisible(GetDlgItem(box, IDOK)) != FALSE;
  seen.cancel = IsWindowVisible(GetDlgItem(box, IDCANCEL)) != FALSE;
  for (const int other : {IDABORT, IDRETRY, IDIGNORE, IDYES, IDNO, IDCLOSE, IDHELP, IDTRYAGAIN, IDCONTINUE}) {
    seen.otherButton = seen.otherButton || GetDlgItem(box, other) != nullptr;
  }
  // DM_GETDEFID returns DC_HASDEFID in its high word only when there is a default, and the
  // default's ID in the low word.
  const LRESULT defaultId = SendMessageW(box, DM_GETDEFID, 0, 0);
  if (HIWORD(defaultId) == DC_HASDEFID) seen.defaultButton = LOWORD(defaultId);
  for (HWND child = GetWindow(box, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    // Among the box's children, the icon control is the one whose style type is SS_ICON; if there
    // are several, the last one wins.
    if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
      seen.icon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
    }
  }
  return seen;
}

TEST_F(Win32Form1Test, TheBoxesShowOkAndCancelWithOkTheDefaultAndTheirIcon) {
  BoxSeen error, about;
  // Cancels the prompt, so the error box follows; returns true only once the prompt was there.
  Answers::WhenReady([] {
    const HWND prompt = DialogTitled(kPromptTitle);
    if (prompt != nullptr) SendMessageW(GetDlgItem(prompt, IDCANCEL), BM_CLICK, 0, 0);
    return prompt != nullptr;
  });
  AnswerDialog(kErrorTitle, IDOK, [&](HWND box) { error = SeeBox(box); });
  Click(ControlId::Command1);
  AnswerDialog(kAboutTitle, IDOK, [&](HWND box) { about = SeeBox(box); });
  Click(ControlId::Command4);

  for (const auto& [name, seen, icon] :
       {std::tuple{"the error box", error, IDI_ERROR}, std::tuple{"the About box", about, IDI_INFORMATION}}) {
    EXPECT_TRUE(seen.ok && seen.cancel) << name << " shows OK and Cancel";
    EXPECT_FALSE(seen.otherButton) << name << " shows no other button";
    EXPECT_EQ(seen.defaultButton, IDOK) << name;
    // LoadIconW with a null instance gives the system's shared icon, the same handle the box
    // shows.
    EXPECT_EQ(seen.icon, LoadIconW(nullptr, icon)) << name << " shows the system's icon";
  }
}

TEST_F(Win32Form1Test, AboutShowsTheInstructionsBehindItsBoxAndKeepsThem) {
  // Both ways of closing the About box must leave the instructions in Label4, and they must
  // already be there while the box is open.
  for (int closer : {IDOK, IDCANCEL}) {
    std::u16string labelWhileOpen;
    bool seen = false;
    AnswerDialog(
        kAboutTitle, closer, [&](HWND) { labelWhileOpen = Text(ControlId::Label4); }, &seen);
    Click(ControlId::Command4);
    EXPECT_TRUE(seen);
    EXPECT_EQ(labelWhileOpen, kInstructions);
    EXPECT_EQ(Text(ControlId::Label4), kInstructions);
  }
}

TEST_F(Win32Form1Test, ClearEmptiesTheOutputsButNotTheClipboard) {
  AnswerDialog(kPromptTitle, IDOK);
  Click(ControlId::Command1);
  AnswerDialog(kAboutTitle, IDOK);
  Click(ControlId::Command4);
  const std::u16string address = ClipboardText();
  ASSERT_EQ(Text(ControlId::Text2), address);
  ASSERT_EQ(Text(ControlId::Label4), kInstructions);
  Click(ControlId::Command2);
  EXPECT_EQ(Text(ControlId::Text2), u"");
  EXPECT_EQ(Text(ControlId::Label4), u"");
  EXPECT_EQ(ClipboardText(), address);
}

TEST_F(Win32Form1Test, ExitClosesTheWindowAndEndsTheLoop) {
  const HWND handle = window->Handle();
  SendMessageW(Control(ControlId::Command3), BM_CLICK, 0, 0);
  EXPECT_FALSE(IsWindow(handle));
  // Pump returns false once the loop has received WM_QUIT.
  EXPECT_FALSE(Pump()) << "the loop receives WM_QUIT";
}

// Another program (clipboard_tool, beside this one) holding the clipboard open: from the start
// until it is released, then `lingerMs` longer.
class ClipboardHolder {
 public:
  // Both events are manual-reset and start unset, and their names let the tool open them. The tool
  // is started from the folder of this test's executable with "hold", the two names and the linger
  // time. If it cannot start, held_ is never set and AwaitHold times out after 10 s.
  explicit ClipboardHolder(int lingerMs)
      : held_(CreateEventW(nullptr, TRUE, FALSE, kHeld)), release_(CreateEventW(nullptr, TRUE, FALSE, kRelease)) {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder = path;
    folder.erase(folder.find_last_of(L"\\/") + 1);
    std::wstring command = L"\"" + folder + ToWide(u"" TARNWICK_CLIPBOARD_TOOL) + L"\" hold " + kHeld + L" " +
                           kRelease + L" " + std::to_wstring(lingerMs);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process_);
  }
  ClipboardHolder(const ClipboardHolder&) = delete;
  ClipboardHolder& operator=(const ClipboardHolder&) = delete;
  // Releases the tool and waits up to 10 s for it to end, so no hold outlives the test, before
  // closing every handle.
  ~ClipboardHolder() {
    Release();
    AwaitEnd();
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
    CloseHandle(held_);
    CloseHandle(release_);
  }
  // True once the other program has the clipboard open.
  bool AwaitHold() { return WaitForSingleObject(held_, 10000) == WAIT_OBJECT_0; }
  void Release() { SetEvent(release_); }
  // Polls with no wait: true only if the tool has already ended.
  bool Ended() { return WaitForSingleObject(process_.hProcess, 0) == WAIT_OBJECT_0; }
  void AwaitEnd() { WaitForSingleObject(process_.hProcess, 10000); }

 private:
  static constexpr const wchar_t* kHeld = L"TarnwickTestClipboardHeld";
  static constexpr const wchar_t* kRelease = L"TarnwickTestClipboardRelease";
  HANDLE held_;
  HANDLE release_;
  PROCESS_INFORMATION process_{};
};

TEST_F(Win32Form1Test, WaitsOutAShortHoldOfTheClipboard) {
  // The other program lets the clipboard go a tenth of a second after the prompt is answered, so
  // that Compute meets the hold and waits it out.
  ClipboardHolder holder(100);
  ASSERT_TRUE(holder.AwaitHold());
  // Release is set from inside the prompt, so the tool lets go 100 ms after the prompt is
  // answered.
  AnswerDialog(kPromptTitle, IDOK, [&holder](HWND) { holder.Release(); });
  Click(ControlId::Command1);
  holder.AwaitEnd();
  EXPECT_EQ(ClipboardText(), u"ftp://192.168.1.100:2121/sdcard1/");
}

TEST_F(Win32Form1Test, GivesUpOnAClipboardHeldOnAndStaysResponsive) {
  // With a linger of 0, the tool holds until Release.
  ClipboardHolder holder(0);  // holds until released
  ASSERT_TRUE(holder.AwaitHold());
  AnswerDialog(kPromptTitle, IDOK);
  Click(ControlId::Command1);
  // Compute must give up while the tool still holds: the tool cannot have ended before Release.
  ASSERT_FALSE(holder.Ended()) << "Compute returned while the other program still held the clipboard";
  EXPECT_EQ(Text(ControlId::Text2), u"ftp://192.168.1.100:2121/sdcard1/") << "the address is in Text2";
  Click(ControlId::Command2);
  EXPECT_EQ(Text(ControlId::Text2), u"") << "the window still answers";
  holder.Release();
  holder.AwaitEnd();
  EXPECT_EQ(ClipboardText(), u"held before") << "the clipboard was not taken";
}

struct Usage {
  DWORD gdiObjects, userObjects, handles;
  SIZE_T workingSetKiB;
};

// The three counts come from the process itself; if GetProcessMemoryInfo fails the working set
// stays 0.
Usage CurrentUsage() {
  Usage usage{GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS),
              0, 0};
  GetProcessHandleCount(GetCurrentProcess(), &usage.handles);
  PROCESS_MEMORY_COUNTERS memory{};
  memory.cb = sizeof(memory);
  if (GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof(memory)))
    usage.workingSetKiB = memory.WorkingSetSize / 1024;
  return usage;
}

TEST_F(Win32Form1Test, AThousandRoundsKeepHandlesGdiObjectsAndMemoryFlat) {
  // One round each of Compute answered with OK, Clear and About, so Label4 ends on the
  // instructions.
  const auto round = [this] {
    AnswerDialog(kPromptTitle, IDOK);
    Click(ControlId::Command1);
    Click(ControlId::Command2);
    AnswerDialog(kAboutTitle, IDOK);
    Click(ControlId::Command4);
  };
  constexpr int kWarmUp = 100, kRounds = 1000;
  // 100 warm-up rounds let caches and first-use objects settle before the baseline; 900 more
  // follow it.
  for (int i = 0; i < kWarmUp; ++i) round();
  const Usage before = CurrentUsage();
  for (int i = kWarmUp; i < kRounds; ++i) round();
  const Usage after = CurrentUsage();
  std::printf(
      "after %d rounds / %d rounds: GDI objects %lu / %lu, USER objects %lu / %lu, handles %lu / %lu, "
      "working set %lu / %lu KiB\n",
      kWarmUp, kRounds, before.gdiObjects, after.gdiObjects, before.userObjects, after.userObjects, before.handles,
      after.handles, static_cast<unsigned long>(before.workingSetKiB), static_cast<unsigned long>(after.workingSetKiB));
  EXPECT_EQ(Text(ControlId::Label4), kInstructions);
  // The working set may grow by less than 1,024 KiB over the 900 rounds.
  EXPECT_LT(after.workingSetKiB, before.workingSetKiB + 1024);
  // Wine counts no GDI or USER objects and no handles for a process: it answers 0 to each.
  if (before.gdiObjects == 0 && after.gdiObjects == 0 && before.userObjects == 0 && after.userObjects == 0) {
    std::printf("GDI and USER objects not checked: this system reports none\n");
  } else {
    EXPECT_LE(after.gdiObjects, before.gdiObjects);
    EXPECT_LE(after.userObjects, before.userObjects);
  }
  if (before.handles == 0 && after.handles == 0) {
    std::printf("handles not checked: this system reports none\n");
  } else {
    // Up to 8 more handles are allowed after the 900 rounds; the GDI and USER counts may not grow
    // at all.
    EXPECT_LE(after.handles, before.handles + 8);
  }
}

}  // namespace
}  // namespace tarnwick::win32
