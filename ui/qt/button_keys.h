// The push buttons' keys: Enter presses the push button that has the focus, as Space does. (A
// QPushButton presses itself on Enter only as a dialog's auto-default button, which would also
// make it the form's Enter button; the form has none.)
#pragma once

#include <QObject>

namespace tarnwick::qt {

class ButtonKeys : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  // Installed on a QPushButton.
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace tarnwick::qt
