// The Win32 front end with its real windows, run under Wine or Windows: design values read back
// from the windows at 96 and 144 dpi, Tab by key presses through the dialog manager, Enter and Esc,
// every button by a click with the real modal dialog answered, and the clipboard read back.
#include <windows.h>
#include <psapi.h>

#include <gtest/gtest.h>

#include <cstdio>

#include <deque>
#include <functional>
#include <string>

#include "commands.h"
#include "design_pixels.h"
#include "form1_window.h"
#include "resource_ids.h"
#include "win32_services.h"
#include "win32_text.h"

namespace tarnwick {
namespace {

// --- running the message loop as the program does --------------------------------------------

Form1Window* g_window = nullptr;

// Handles the messages waiting for the thread, as the program's loop does. False on WM_QUIT.
bool Pump() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) return false;
    if (g_window == nullptr || !g_window->TranslateDialogMessage(message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  return true;
}

// A visible top-level window of this thread with the given title, or null.
HWND DialogTitled(std::u16string_view title) {
  const HWND found = FindWindowW(nullptr, ToWide(title).c_str());
  return found != nullptr && IsWindowVisible(found) ? found : nullptr;
}

// While a command runs its modal dialogs, the first of the waiting answers is tried every 10 ms
// from inside their message loops; it returns true once it has done its work, and the next one
// waits its turn. An answer may queue further answers.
std::deque<std::function<bool()>> g_answers;
void CALLBACK AnswerTimer(HWND, UINT, UINT_PTR, DWORD) {
  if (g_answers.empty()) return;
  const std::function<bool()> answer = g_answers.front();
  if (answer()) g_answers.pop_front();
}
void WhenReady(std::function<bool()> answer) { g_answers.push_back(std::move(answer)); }

// Answers the next dialog titled `title` by clicking `button` after `inspect` has looked at it.
void AnswerDialog(std::u16string_view title, int button, std::function<void(HWND)> inspect = nullptr,
                  bool* seen = nullptr) {
  const std::u16string wanted(title);
  WhenReady([wanted, button, inspect, seen] {
    const HWND dialog = DialogTitled(wanted);
    if (dialog == nullptr) return false;
    if (seen != nullptr) *seen = true;
    if (inspect) inspect(dialog);
    SendMessageW(GetDlgItem(dialog, button), BM_CLICK, 0, 0);
    return true;
  });
}

std::u16string ClipboardText() {
  if (!OpenClipboard(nullptr)) return u"(clipboard not available)";
  std::u16string text;
  if (const HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* chars = static_cast<const char16_t*>(GlobalLock(data))) {
      text = chars;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

void SetClipboardText(std::u16string_view text) {
  OpenClipboard(nullptr);
  EmptyClipboard();
  const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * 2);
  auto* chars = static_cast<char16_t*>(GlobalLock(memory));
  std::copy(text.begin(), text.end(), chars);
  chars[text.size()] = u'\0';
  GlobalUnlock(memory);
  SetClipboardData(CF_UNICODETEXT, memory);
  CloseClipboard();
}

// A key pressed on the keyboard: into the system's input queue, then through the loop.
void PressKey(WORD key) {
  INPUT inputs[2]{};
  inputs[0].type = inputs[1].type = INPUT_KEYBOARD;
  inputs[0].ki.wVk = inputs[1].ki.wVk = key;
  inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(2, inputs, sizeof(INPUT));
  for (int i = 0; i < 5; ++i) {
    Pump();
    Sleep(10);
  }
}

RECT ClientRectOf(HWND child) {
  RECT rect;
  GetWindowRect(child, &rect);
  MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

LOGFONTW FontOf(HWND control) {
  LOGFONTW font{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof(font), &font);
  return font;
}

class Win32Form1Test : public testing::Test {
 protected:
  void SetUp() override {
    answerTimer = SetTimer(nullptr, 0, USER_TIMER_MINIMUM, AnswerTimer);
    SetClipboardText(u"held before");
    window = std::make_unique<Form1Window>(GetModuleHandleW(nullptr));
    g_window = window.get();
    ASSERT_NE(window->Handle(), nullptr);
    ShowWindow(window->Handle(), SW_SHOWNORMAL);
    SetForegroundWindow(window->Handle());
    for (int i = 0; i < 20 && GetForegroundWindow() != window->Handle(); ++i) {
      Pump();
      Sleep(20);
    }
    Pump();
  }
  void TearDown() override {
    KillTimer(nullptr, answerTimer);
    EXPECT_TRUE(g_answers.empty()) << "a dialog the test waited for never opened";
    g_answers.clear();
    g_window = nullptr;
    window.reset();
    Pump();
  }

  HWND Control(ControlId id) const { return window->Control(id); }
  std::u16string Text(ControlId id) const { return WindowText(Control(id)); }
  void Click(ControlId id) {
    SendMessageW(Control(id), BM_CLICK, 0, 0);
    Pump();
  }
  bool FocusIsIn(ControlId id) const {
    const HWND focus = GetFocus();
    return focus == Control(id) || IsChild(Control(id), focus);
  }

  std::unique_ptr<Form1Window> window;
  UINT_PTR answerTimer = 0;
};

TEST_F(Win32Form1Test, BuildsEveryControlAtItsDesignPlaceAt96Dpi) {
  ASSERT_EQ(window->Dpi(), 96) << "the test display runs at 96 dpi";
  for (const PixelRect& want : kDesignPixelsAt96Dpi) {
    const RECT rect = ClientRectOf(Control(want.id));
    EXPECT_EQ(rect.left, want.left) << DesignOf(want.id).name;
    EXPECT_EQ(rect.top, want.top) << DesignOf(want.id).name;
    EXPECT_EQ(rect.right - rect.left, want.width) << DesignOf(want.id).name;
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
  EXPECT_TRUE((style & WS_THICKFRAME) && (style & WS_MINIMIZEBOX) && (style & WS_MAXIMIZEBOX) && (style & WS_SYSMENU));
  EXPECT_FALSE(IsZoomed(window->Handle()) || IsIconic(window->Handle()));
}

TEST_F(Win32Form1Test, ScalesControlsAndFontsWhenTheDensityChangesTo144Dpi) {
  RECT suggested{100, 100, 100 + 530, 100 + 400};
  SendMessageW(window->Handle(), 0x02E0 /* WM_DPICHANGED */, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
  // Twips ÷ 10 at 144 dpi, halves rounded up.
  const RECT command1 = ClientRectOf(Control(ControlId::Command1));
  EXPECT_EQ(command1.left, 12);
  EXPECT_EQ(command1.top, 276);
  EXPECT_EQ(command1.right - command1.left, 110);
  EXPECT_EQ(command1.bottom - command1.top, 74);
  const RECT label4 = ClientRectOf(Control(ControlId::Label4));
  EXPECT_EQ(label4.right - label4.left, 506);
  EXPECT_EQ(label4.bottom - label4.top, 98);
  EXPECT_EQ(FontOf(Control(ControlId::Text1)).lfHeight, -21);   // 10.5 pt
  EXPECT_EQ(FontOf(Control(ControlId::Label1)).lfHeight, -24);  // 12 pt
  EXPECT_EQ(FontOf(Control(ControlId::Command1)).lfHeight, -18);  // the window's 9 pt
  RECT frame;
  GetWindowRect(window->Handle(), &frame);
  EXPECT_EQ(frame.left, 100);
  EXPECT_EQ(frame.right - frame.left, 530);
}

// The size a control's caption needs in the control's own font, wrapped at the control's width
// as a static control wraps it.
SIZE CaptionExtent(HWND control, int width) {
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
  SetWindowTextW(Control(ControlId::Label4), ToWide(kInstructions).c_str());
  for (int dpi : {96, 144, 192}) {
    RECT suggested{0, 0, TwipsToPixels(5145, dpi), TwipsToPixels(3690, dpi)};
    SendMessageW(window->Handle(), 0x02E0 /* WM_DPICHANGED */, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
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
  ASSERT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 3);
  const char16_t* entries[] = {u"内存卡", u"手机内存", u"其它"};
  for (int i = 0; i < 3; ++i) {
    wchar_t entry[16]{};
    SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(entry));
    EXPECT_EQ(FromWide(entry), entries[i]) << "unsorted, in the design's order";
  }
  EXPECT_EQ(GetWindowLongW(combo, GWL_STYLE) & 3, CBS_DROPDOWN) << "an editable drop-down";

  const LONG text2Style = GetWindowLongW(Control(ControlId::Text2), GWL_STYLE);
  EXPECT_TRUE(text2Style & ES_MULTILINE);
  EXPECT_FALSE(text2Style & (WS_VSCROLL | WS_HSCROLL)) << "no scroll bars";
  EXPECT_FALSE(text2Style & ES_AUTOHSCROLL) << "long lines wrap";

  const LOGFONTW text1 = FontOf(Control(ControlId::Text1));
  EXPECT_EQ(FromWide(text1.lfFaceName), u"SimSun");
  EXPECT_EQ(text1.lfHeight, -14);  // 10.5 pt at 96 dpi
  EXPECT_EQ(text1.lfCharSet, 134);
  EXPECT_EQ(text1.lfWeight, 400);
  EXPECT_FALSE(text1.lfItalic || text1.lfUnderline || text1.lfStrikeOut);
  for (ControlId label : {ControlId::Label1, ControlId::Label2, ControlId::Label3}) {
    EXPECT_EQ(FontOf(Control(label)).lfHeight, -16) << DesignOf(label).name;  // 12 pt
    EXPECT_EQ(FontOf(Control(label)).lfCharSet, 134);
  }
  EXPECT_NE(SendMessageW(window->Handle(), WM_GETICON, ICON_SMALL, 0) ||
                GetClassLongPtrW(window->Handle(), GCLP_HICONSM),
            0)
      << "the window shows the program's icon";
}

TEST_F(Win32Form1Test, NoControlIsOkOrCancel) {
  for (const ControlDesign& control : Form1Design().controls) {
    const int id = GetDlgCtrlID(Control(control.id));
    EXPECT_NE(id, IDOK) << control.name;
    EXPECT_NE(id, IDCANCEL) << control.name;
  }
}

TEST_F(Win32Form1Test, StartsInText1AndTabFollowsTheTabIndexes) {
  EXPECT_TRUE(FocusIsIn(ControlId::Text1));
  for (ControlId next : kTabWalkFromText1) {
    PressKey(VK_TAB);
    EXPECT_TRUE(FocusIsIn(next)) << "expected the focus in " << DesignOf(next).name;
  }
  EXPECT_EQ(Text(ControlId::Text2), u"") << "Tab in Text2 moves on and inserts nothing";
}

TEST_F(Win32Form1Test, GivesTheFocusBackWhenTheWindowIsActivatedAgain) {
  SetFocus(Control(ControlId::Combo1));
  const HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
                                     GetModuleHandleW(nullptr), nullptr);
  SetActiveWindow(other);
  Pump();
  SetActiveWindow(window->Handle());
  Pump();
  EXPECT_TRUE(FocusIsIn(ControlId::Combo1));
  DestroyWindow(other);
}

TEST_F(Win32Form1Test, EnterAndEscRunNoCommand) {
  // Any window a key opens is noted and closed, so a wrong binding fails rather than hangs.
  std::u16string opened;
  WhenReady([&opened] {
    for (const char16_t* title : {kPromptTitle, kErrorTitle, kAboutTitle}) {
      if (const HWND dialog = DialogTitled(title)) {
        opened += title;
        PostMessageW(dialog, WM_CLOSE, 0, 0);
      }
    }
    return false;
  });
  for (ControlId id : {ControlId::Text1, ControlId::Text2, ControlId::Combo1, ControlId::Command1,
                       ControlId::Command2, ControlId::Command3, ControlId::Command4}) {
    for (WORD key : {VK_RETURN, VK_ESCAPE}) {
      SetFocus(Control(id));
      PressKey(key);
      ASSERT_TRUE(IsWindow(window->Handle())) << DesignOf(id).name << " closed the window on key " << key;
      EXPECT_EQ(opened, u"") << DesignOf(id).name << " ran a command on key " << key;
      opened.clear();
    }
  }
  g_answers.clear();
  EXPECT_EQ(Text(ControlId::Label4), u"");
  EXPECT_EQ(ClipboardText(), u"held before");
}

TEST_F(Win32Form1Test, ComputeWithTheDefaultAnswerShowsAndCopiesTheAddress) {
  SetWindowTextW(Control(ControlId::Text2), L"typed by hand");
  std::u16string text2WhilePrompting = u"not seen", message, defaultAnswer;
  AnswerDialog(kPromptTitle, IDOK, [&](HWND prompt) {
    text2WhilePrompting = Text(ControlId::Text2);
    message = WindowText(GetDlgItem(prompt, IDC_PROMPT_MESSAGE));
    defaultAnswer = WindowText(GetDlgItem(prompt, IDC_PROMPT_ANSWER));
  });
  Click(ControlId::Command1);
  EXPECT_EQ(text2WhilePrompting, u"");
  EXPECT_EQ(message, kPromptMessage);
  EXPECT_EQ(defaultAnswer, kDefaultPrefix);
  const std::u16string expected = std::u16string(kDefaultPrefix) + u"2121/sdcard1/";
  EXPECT_EQ(Text(ControlId::Text2), expected);
  EXPECT_EQ(ClipboardText(), expected);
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
  SendMessageW(combo, CB_SETCURSEL, 1, 0);  // picks 手机内存
  EXPECT_EQ(computeWith(u"ftp://10.1.2.3:"), u"ftp://10.1.2.3:2121/sdcard0/");
  SetWindowTextW(combo, L"\u5185\u5b58\u5361 ");  // "内存卡 "
  EXPECT_EQ(computeWith(u"ftp://10.1.2.3:"), u"ftp://10.1.2.3:2121/");
  EXPECT_EQ(Text(ControlId::Combo1), u"内存卡 ") << "typed text stays in the field";
  SetWindowTextW(Control(ControlId::Text1), L"9999");
  SetWindowTextW(combo, L"\u5176\u5b83");  // 其它
  EXPECT_EQ(computeWith(u"ftp://h:"), u"ftp://h:9999/");
}

TEST_F(Win32Form1Test, CancelShowsTheErrorBoxAndLeavesText2EmptyAndTheClipboardAlone) {
  SetWindowTextW(Control(ControlId::Text2), L"ftp://10.0.0.1:2121/sdcard1/");
  for (int closer : {IDCANCEL, IDOK}) {
    bool sawError = false;
    std::u16string errorText;
    AnswerDialog(kPromptTitle, IDCANCEL, [&](HWND) {
      AnswerDialog(kErrorTitle, closer, [&](HWND box) { errorText = WindowText(GetDlgItem(box, 0xFFFF)); },
                   &sawError);
    });
    Click(ControlId::Command1);
    EXPECT_TRUE(sawError);
    EXPECT_EQ(errorText, kEmptyPrefixMessage);
    EXPECT_EQ(Text(ControlId::Text2), u"");
    EXPECT_EQ(ClipboardText(), u"held before");
  }
}

TEST_F(Win32Form1Test, TheBoxesAreOkCancelWithTheirIcons) {
  EXPECT_EQ(MessageBoxStyle(MessageIcon::Error), 17u);
  EXPECT_EQ(MessageBoxStyle(MessageIcon::Information), 65u);
}

TEST_F(Win32Form1Test, AboutShowsTheInstructionsBehindItsBoxAndKeepsThem) {
  for (int closer : {IDOK, IDCANCEL}) {
    std::u16string labelWhileOpen;
    bool seen = false;
    AnswerDialog(kAboutTitle, closer, [&](HWND) { labelWhileOpen = Text(ControlId::Label4); }, &seen);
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
  ASSERT_NE(Text(ControlId::Text2), u"");
  Click(ControlId::Command2);
  EXPECT_EQ(Text(ControlId::Text2), u"");
  EXPECT_EQ(Text(ControlId::Label4), u"");
  EXPECT_EQ(ClipboardText(), address);
}

TEST_F(Win32Form1Test, ExitClosesTheWindowAndEndsTheLoop) {
  const HWND handle = window->Handle();
  SendMessageW(Control(ControlId::Command3), BM_CLICK, 0, 0);
  EXPECT_FALSE(IsWindow(handle));
  EXPECT_FALSE(Pump()) << "the loop receives WM_QUIT";
}

// Another program (clipboard_holder, beside this one) holding the clipboard open for a while.
class ClipboardHolder {
 public:
  explicit ClipboardHolder(int milliseconds) : held_(CreateEventW(nullptr, TRUE, FALSE, kEventName)) {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder = path;
    folder.erase(folder.find_last_of(L"\\/") + 1);
    std::wstring command = L"\"" + folder + ToWide(u"" TARNWICK_CLIPBOARD_HOLDER) + L"\" " +
                           std::to_wstring(milliseconds) + L" " + kEventName;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process_);
  }
  ClipboardHolder(const ClipboardHolder&) = delete;
  ClipboardHolder& operator=(const ClipboardHolder&) = delete;
  ~ClipboardHolder() {
    WaitForSingleObject(process_.hProcess, 10000);
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
    CloseHandle(held_);
  }
  // True once the other program has the clipboard open.
  bool AwaitHold() { return WaitForSingleObject(held_, 10000) == WAIT_OBJECT_0; }
  void AwaitEnd() { WaitForSingleObject(process_.hProcess, 10000); }

 private:
  static constexpr const wchar_t* kEventName = L"TarnwickTestClipboardHeld";
  HANDLE held_;
  PROCESS_INFORMATION process_{};
};

TEST_F(Win32Form1Test, WaitsOutAShortHoldOfTheClipboard) {
  ClipboardHolder holder(200);
  ASSERT_TRUE(holder.AwaitHold());
  AnswerDialog(kPromptTitle, IDOK);
  Click(ControlId::Command1);
  holder.AwaitEnd();
  EXPECT_EQ(ClipboardText(), std::u16string(kDefaultPrefix) + u"2121/sdcard1/");
}

TEST_F(Win32Form1Test, StaysResponsiveThroughALongHoldOfTheClipboard) {
  ClipboardHolder holder(3000);
  ASSERT_TRUE(holder.AwaitHold());
  AnswerDialog(kPromptTitle, IDOK);
  const DWORD start = GetTickCount();
  Click(ControlId::Command1);
  EXPECT_LT(GetTickCount() - start, 2000u) << "Compute gives up on a held clipboard within moments";
  EXPECT_EQ(Text(ControlId::Text2), std::u16string(kDefaultPrefix) + u"2121/sdcard1/") << "the address is in Text2";
  Click(ControlId::Command2);
  EXPECT_EQ(Text(ControlId::Text2), u"") << "the window still answers";
  holder.AwaitEnd();
  EXPECT_EQ(ClipboardText(), u"held before") << "the clipboard was not taken";
}

struct Usage {
  DWORD gdiObjects, userObjects, handles;
  SIZE_T workingSetKiB;
};

Usage CurrentUsage() {
  Usage usage{GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS),
              0, 0};
  GetProcessHandleCount(GetCurrentProcess(), &usage.handles);
  PROCESS_MEMORY_COUNTERS memory{};
  memory.cb = sizeof(memory);
  if (GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof(memory))) usage.workingSetKiB = memory.WorkingSetSize / 1024;
  return usage;
}

TEST_F(Win32Form1Test, AThousandRoundsKeepHandlesGdiObjectsAndMemoryFlat) {
  const auto round = [this] {
    AnswerDialog(kPromptTitle, IDOK);
    Click(ControlId::Command1);
    Click(ControlId::Command2);
    AnswerDialog(kAboutTitle, IDOK);
    Click(ControlId::Command4);
  };
  constexpr int kWarmUp = 100, kRounds = 1000;
  for (int i = 0; i < kWarmUp; ++i) round();
  const Usage before = CurrentUsage();
  for (int i = kWarmUp; i < kRounds; ++i) round();
  const Usage after = CurrentUsage();
  std::printf("after %d rounds / %d rounds: GDI objects %lu / %lu, USER objects %lu / %lu, handles %lu / %lu, "
              "working set %lu / %lu KiB\n",
              kWarmUp, kRounds, before.gdiObjects, after.gdiObjects, before.userObjects, after.userObjects,
              before.handles, after.handles, static_cast<unsigned long>(before.workingSetKiB),
              static_cast<unsigned long>(after.workingSetKiB));
  EXPECT_EQ(Text(ControlId::Label4), kInstructions);
  EXPECT_LE(after.gdiObjects, before.gdiObjects);
  EXPECT_LE(after.userObjects, before.userObjects);
  EXPECT_LE(after.handles, before.handles + 8);
  EXPECT_LT(after.workingSetKiB, before.workingSetKiB + 1024);
}

}  // namespace
}  // namespace tarnwick
