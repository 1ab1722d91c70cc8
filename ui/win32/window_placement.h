// Where Form1's window goes on a Windows desktop: on the screen of its design place, moved just
// enough for all of it, frame included, to stand in that screen's work area (ui/placement.h).
#pragma once

#include <windows.h>

namespace tarnwick::win32 {

// Places window, of the given style, whose client area at density dpi would stand at client (its
// design place and size in that density's pixels), on the screen of that place.
void PlaceOnDesktop(HWND window, DWORD style, const RECT& client, int dpi);

// Places window at the rectangle Windows suggests after moving it to a screen of another density
// (WM_DPICHANGED), fitted to the work area of that screen as at start, so that it stays whole.
void PlaceAsSuggested(HWND window, const RECT& suggested);

}  // namespace tarnwick::win32
