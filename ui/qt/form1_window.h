// Form1 over Qt Widgets: the main window built from the design table, its buttons bound to their
// commands by the commands' own table.
#pragma once

#include <QWidget>
#include <array>

#include "form1_design.h"
#include "qt_services.h"
#include "window_frame.h"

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
  // Moves the window just enough for all of it, frame included, to stand in the work area of the
  // screen of its design place.
  void FitOnScreen();

  bool exposed_ = false;            // once the window has been on the screen
  WindowFrame* frame_ = nullptr;    // the window manager's frame, from the first show on
  bool framedFit_ = false;          // fitted with the frame the window manager stated

  std::array<QWidget*, kControlCount> controls_{};  // indexed by ControlId
  QtServices services_;
};

}  // namespace tarnwick::qt
