// The push buttons' keys: Enter presses the push button that has the focus, as Space does. (A
// QPushButton presses itself on Enter only as a dialog's auto-default button, which would also
// make it the form's Enter button; the form has none.)
#pragma once

class QEvent;
class QPushButton;

namespace tarnwick::qt {

// An event on its way to button: true where it was Enter and pressed the button, which is then
// all the event does.
bool PressOnEnter(QPushButton& button, const QEvent& event);

}  // namespace tarnwick::qt
