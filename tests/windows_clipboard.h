// Another program's side of the Windows clipboard, for the tests: the Win32 tests and the
// clipboard tool that the end-to-end harness runs inside Wine put texts on it and read them the
// same way.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace tarnwick::other_program {

// Opens the clipboard, trying for up to `milliseconds` while another program holds it.
inline bool OpenClipboardWithin(DWORD milliseconds) {
  for (DWORD waited = 0;; waited += 10) {
    if (OpenClipboard(nullptr)) return true;
    if (waited >= milliseconds) return false;
    Sleep(10);
  }
}

inline HGLOBAL GlobalText(std::u16string_view text) {
  const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(char16_t));
  if (memory == nullptr) return nullptr;
  auto* chars = static_cast<char16_t*>(GlobalLock(memory));
  text.copy(chars, text.size());
  chars[text.size()] = u'\0';
  GlobalUnlock(memory);
  return memory;
}

// Empties the clipboard and puts text on it as CF_UNICODETEXT, and beside it `other` in
// `otherFormat` when that is not 0. False when the clipboard stayed held for five seconds.
inline bool PutClipboardText(std::u16string_view text, UINT otherFormat = 0, std::u16string_view other = {}) {
  if (!OpenClipboardWithin(5000)) return false;
  EmptyClipboard();
  if (const HGLOBAL memory = GlobalText(text); SetClipboardData(CF_UNICODETEXT, memory) == nullptr) GlobalFree(memory);
  if (otherFormat != 0) {
    if (const HGLOBAL memory = GlobalText(other); SetClipboardData(otherFormat, memory) == nullptr) GlobalFree(memory);
  }
  CloseClipboard();
  return true;
}

// The clipboard's text. `opened` says whether the clipboard could be opened within five seconds;
// `hasText` whether it held text.
struct ClipboardRead {
  bool opened = false;
  bool hasText = false;
  std::u16string text;
};
inline ClipboardRead ReadClipboardText() {
  ClipboardRead read;
  if (!OpenClipboardWithin(5000)) return read;
  read.opened = true;
  if (const HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* chars = static_cast<const char16_t*>(GlobalLock(data))) {
      read.hasText = true;
      read.text = chars;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return read;
}

}  // namespace tarnwick::other_program
