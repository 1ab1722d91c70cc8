// Services over Qt: the widgets' texts, QInputDialog, QMessageBox, QClipboard and quitting.
#pragma once

#include "services.h"

class QWidget;

namespace tarnwick::qt {

class Form1Window;

// Serves the commands over one Form1Window: texts go through the widget it gives for a control,
// chosen by the control's design kind, and dialogs open over that window.
class QtServices final : public Services {
 public:
  explicit QtServices(Form1Window& window) : window_(window) {}

  std::u16string ReadText(ControlId control) override;
  void WriteText(ControlId control, std::u16string_view text) override;
  std::u16string Prompt(std::u16string_view message, std::u16string_view title,
                        std::u16string_view defaultAnswer) override;
  void ShowMessage(std::u16string_view message, std::u16string_view title, MessageIcon icon) override;
  bool PutOnClipboard(std::u16string_view text) override;
  void EndProgram() override;

 private:
  // Not owned: the window must outlive these services.
  Form1Window& window_;
};

}  // namespace tarnwick::qt
