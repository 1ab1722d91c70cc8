// Puts a text on the Windows clipboard as CF_UNICODETEXT, waiting briefly for another program
// that holds the clipboard open.
#pragma once

#include <windows.h>

#include <string_view>

namespace tarnwick::win32 {

// Empties the clipboard and puts text on it, with owner as the clipboard's owner. Returns false
// when the clipboard stayed held by another program or memory ran out.
bool PutTextOnClipboard(HWND owner, std::u16string_view text);

}  // namespace tarnwick::win32
