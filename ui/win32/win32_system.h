// What the Win32 front end takes from Windows beyond the oldest headers and systems it builds for:
// names of newer messages, and functions that only newer Windows (or not Wine) export, loaded when
// the program runs.
#pragma once

#include <windows.h>

// Sent when the window moves to a screen of another density (Windows 8.1 and later).
#ifndef WM_DPICHANGED
#define WM_DPICHANGED 0x02E0
#endif

namespace tarnwick::win32 {

// The function `name` of a system DLL the program has loaded, or nullptr where this Windows lacks
// it. Function is the function's pointer type.
template <typename Function>
Function SystemFunction(const wchar_t* module, const char* name) {
  const FARPROC proc = GetProcAddress(GetModuleHandleW(module), name);
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(proc));
}

}  // namespace tarnwick::win32
