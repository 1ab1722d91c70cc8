// Services over the Windows API: the controls' texts, the prompt, MessageBoxW, the clipboard and
// closing the window.
#pragma once

#include <windows.h>

#include "services.h"

namespace tarnwick::win32 {

class Form1Window;

// The MessageBoxW style of the program's boxes: OK and Cancel, OK the default, and the icon.
constexpr UINT MessageBoxStyle(MessageIcon icon) {
  return MB_OKCANCEL | MB_DEFBUTTON1 | (icon == MessageIcon::Error ? MB_ICONERROR : MB_ICONINFORMATION);
}

class Win32Services final : public Services {
 public:
  explicit Win32Services(Form1Window& window) : window_(window) {}

  std::u16string ReadText(ControlId control) override;
  void WriteText(ControlId control, std::u16string_view text) override;
  std::u16string Prompt(std::u16string_view message, std::u16string_view title,
                        std::u16string_view defaultAnswer) override;
  void ShowMessage(std::u16string_view message, std::u16string_view title, MessageIcon icon) override;
  bool PutOnClipboard(std::u16string_view text) override;
  void EndProgram() override;

 private:
  Form1Window& window_;
};

}  // namespace tarnwick::win32
