// Form1 over Qt Widgets: the main window built from the design table, one slot per button.
#pragma once

#include <QWidget>
#include <array>

#include "form1_design.h"
#include "qt_services.h"

namespace tarnwick {

class Form1Window : public QWidget {
  Q_OBJECT

 public:
  explicit Form1Window(QWidget* parent = nullptr);

  // The widget of a control: QLabel, QLineEdit, QPlainTextEdit, QComboBox or QPushButton.
  QWidget* Control(ControlId id) const;

 private slots:
  void onCommand1Clicked();
  void onCommand2Clicked();
  void onCommand3Clicked();
  void onCommand4Clicked();

 private:
  QWidget* CreateControl(const ControlDesign& design);

  std::array<QWidget*, 11> controls_{};  // indexed by ControlId
  QtServices services_;
};

}  // namespace tarnwick
