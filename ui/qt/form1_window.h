// Form1 over Qt Widgets: the main window built from the design table, its buttons bound to their
// commands by the commands' own table. Where it opens is window_placement's; the buttons' Enter
// is button_keys'; the dialogs and the clipboard the commands use are qt_services'.
#pragma once

#include <QWidget>
#include <array>

#include "form1_design.h"
#include "qt_services.h"
#include "window_placement.h"

namespace tarnwick::qt {

class Form1Window : public QWidget {
  Q_OBJECT

 public:
  explicit Form1Window(QWidget* parent = nullptr);

  // The widget of a control: QLabel, QLineEdit, QPlainTextEdit, QComboBox or QPushButton.
  QWidget* Control(ControlId id) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* CreateControl(const ControlDesign& design);

  bool shown_ = false;    // once the window has been on its way to the screen
  bool exposed_ = false;  // once the window has been on the screen
  WindowPlacement placement_;

  std::array<QWidget*, kControlCount> controls_{};  // indexed by ControlId
  QtServices services_;
};

}  // namespace tarnwick::qt
