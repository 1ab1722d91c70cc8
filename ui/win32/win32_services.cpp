// Services over the Windows API: the controls' texts, the prompt, MessageBoxW, the clipboard and
// closing the window.
#include "win32_services.h"

#include "clipboard.h"
#include "form1_window.h"
#include "gdi_font.h"
#include "prompt_dialog.h"
#include "win32_text.h"

namespace tarnwick::win32 {

std::u16string Win32Services::ReadText(ControlId control) { return WindowText(window_.Control(control)); }

void Win32Services::WriteText(ControlId control, std::u16string_view text) {
  SetWindowTextW(window_.Control(control), ToWide(text).c_str());
}

std::u16string Win32Services::Prompt(std::u16string_view message, std::u16string_view title,
                                     std::u16string_view defaultAnswer) {
  // The prompt's texts get a font of their own, in the window's default face at the window's
  // density: the window replaces, and deletes, its fonts should it move to a screen of another
  // density while the prompt is open.
  const GdiFont font(Form1Design().defaultFont, window_.Dpi());
  return ShowPrompt(window_.Instance(), window_.Handle(), font.Handle(), message, title, defaultAnswer);
}

void Win32Services::ShowMessage(std::u16string_view message, std::u16string_view title, MessageIcon icon) {
  MessageBoxW(window_.Handle(), ToWide(message).c_str(), ToWide(title).c_str(), MessageBoxStyle(icon));
}

bool Win32Services::PutOnClipboard(std::u16string_view text) { return PutTextOnClipboard(window_.Handle(), text); }

void Win32Services::EndProgram() { DestroyWindow(window_.Handle()); }

}  // namespace tarnwick::win32
