// What the Win32 tests share: the program's message loop, answers for the modal dialogs a command
// opens, keys pressed as on the keyboard, and the clipboard read and written as another program
// would.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "form1_window.h"
#include "win32_text.h"
#include "windows_clipboard.h"

namespace tarnwick::win32 {

// The window whose keyboard messages go through its dialog manager, as in the program's loop.
inline Form1Window* g_window = nullptr;

// Handles the messages waiting for the thread, as the program's loop does. False on WM_QUIT.
inline bool Pump() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) return false;
    DispatchThreadMessage(g_window, message);
  }
  return true;
}

// Pumps until `done` holds, for at most five seconds. Returns whether it held.
inline bool PumpUntil(const std::function<bool()>& done) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > 5000) return false;
    Pump();
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  return true;
}

// A key pressed and released on the keyboard. SendInput puts both into the input queue of the
// thread whose window has the keyboard before it returns; they are handled here, with whatever
// they post or send, before this returns. `modifier` (VK_CONTROL, VK_SHIFT) is held down with it.
inline void PressKeyWith(WORD modifier, WORD key) {
  INPUT inputs[4]{};
  int count = 0;
  const auto add = [&](WORD virtualKey, DWORD flags) {
    inputs[count].type = INPUT_KEYBOARD;
    inputs[count].ki.wVk = virtualKey;
    inputs[count].ki.dwFlags = flags;
    ++count;
  };
  if (modifier != 0) add(modifier, 0);
  add(key, 0);
  add(key, KEYEVENTF_KEYUP);
  if (modifier != 0) add(modifier, KEYEVENTF_KEYUP);
  SendInput(static_cast<UINT>(count), inputs, sizeof(INPUT));
  do {
    Pump();
  } while (HIWORD(GetQueueStatus(QS_INPUT | QS_POSTMESSAGE | QS_SENDMESSAGE)) != 0);
}

inline void PressKey(WORD key) { PressKeyWith(0, key); }

// A visible top-level window of this thread with the given title, or null.
inline HWND DialogTitled(std::u16string_view title) {
  const HWND found = FindWindowW(nullptr, ToWide(title).c_str());
  return found != nullptr && IsWindowVisible(found) ? found : nullptr;
}

// While a command runs its modal dialogs, the first of the waiting answers is tried every 10 ms
// from inside their message loops (by a thread timer that Answers starts); it returns true once
// it has done its work, and the next one waits its turn. An answer may queue further answers.
class Answers {
 public:
  Answers() : timer_(SetTimer(nullptr, 0, USER_TIMER_MINIMUM, Tick)) {}
  Answers(const Answers&) = delete;
  Answers& operator=(const Answers&) = delete;
  ~Answers() {
    KillTimer(nullptr, timer_);
    Queue().clear();
  }

  static void WhenReady(std::function<bool()> answer) { Queue().push_back(std::move(answer)); }
  static bool AllUsed() { return Queue().empty(); }
  static void Forget() { Queue().clear(); }

 private:
  static std::deque<std::function<bool()>>& Queue() {
    static std::deque<std::function<bool()>> queue;
    return queue;
  }
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    if (Queue().empty()) return;
    const std::function<bool()> answer = Queue().front();
    if (answer()) Queue().pop_front();
  }

  UINT_PTR timer_;
};

// Answers the next dialog titled `title` by clicking `button` after `inspect` has looked at it.
inline void AnswerDialog(std::u16string_view title, int button, std::function<void(HWND)> inspect = nullptr,
                         bool* seen = nullptr) {
  const std::u16string wanted(title);
  Answers::WhenReady([wanted, button, inspect, seen] {
    const HWND dialog = DialogTitled(wanted);
    if (dialog == nullptr) return false;
    if (seen != nullptr) *seen = true;
    if (inspect) inspect(dialog);
    SendMessageW(GetDlgItem(dialog, button), BM_CLICK, 0, 0);
    return true;
  });
}

// The clipboard's text, or a note that it holds none.
inline std::u16string ClipboardText() {
  const other_program::ClipboardRead read = other_program::ReadClipboardText();
  if (!read.opened) return u"(clipboard not available)";
  return read.hasText ? read.text : u"(no text)";
}

// A format of the tests' own, which another program could have put beside its text.
inline UINT OtherFormat() {
  static const UINT format = RegisterClipboardFormatW(L"Tarnwick.Test.OtherFormat");
  return format;
}

// Another program's text on the clipboard; with `alsoOtherFormat`, beside data of another format.
inline void SetClipboardText(std::u16string_view text, bool alsoOtherFormat = false) {
  ASSERT_TRUE(other_program::PutClipboardText(text, alsoOtherFormat ? OtherFormat() : 0, u"other"));
}

inline bool ClipboardHasOtherFormat() { return IsClipboardFormatAvailable(OtherFormat()) != FALSE; }

}  // namespace tarnwick::win32
