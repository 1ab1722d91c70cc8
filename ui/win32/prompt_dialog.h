// The modal text prompt: a message, an answer field holding a default answer, OK and Cancel.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace tarnwick::win32 {

// Shows the prompt over owner, its texts in font, and waits. Returns the answer on OK; the empty
// text on Cancel or when the prompt is closed by its frame.
std::u16string ShowPrompt(HINSTANCE instance, HWND owner, HFONT font, std::u16string_view message,
                          std::u16string_view title, std::u16string_view defaultAnswer);

}  // namespace tarnwick::win32
