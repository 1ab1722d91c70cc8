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

// How the program finds a function of a system DLL it has loaded: GetProcAddress, unless the tests
// put another look-up in its place (a seam through which they make a newer function missing, as
// on Windows XP, or give it a known answer). Callers look the function up each time they need it.
using SystemLookup = FARPROC (*)(const wchar_t* module, const char* name);

inline FARPROC LookUpInSystem(const wchar_t* module, const char* name) {
  return GetProcAddress(GetModuleHandleW(module), name);
}

inline SystemLookup& CurrentSystemLookup() {
  static SystemLookup lookup = LookUpInSystem;
  return lookup;
}

// The function `name` of a system DLL the program has loaded, or nullptr where this Windows lacks
// it. Function is the function's pointer type.
template <typename Function>
Function SystemFunction(const wchar_t* module, const char* name) {
  const FARPROC proc = CurrentSystemLookup()(module, name);
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(proc));
}

}  // namespace tarnwick::win32
