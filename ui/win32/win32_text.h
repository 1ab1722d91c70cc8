// Passes texts between the program's UTF-16 strings and the Windows API's wide strings, which are
// the same UTF-16 code units, so nothing is re-encoded.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace tarnwick::win32 {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wide strings are UTF-16");

// A NUL-terminated wide copy for API calls that take LPCWSTR.
inline std::wstring ToWide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }

inline std::u16string FromWide(std::wstring_view text) { return std::u16string(text.begin(), text.end()); }

// The whole text of a window (a control's text, a window's caption).
inline std::u16string WindowText(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return FromWide(text);
}

}  // namespace tarnwick::win32
