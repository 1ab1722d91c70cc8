// The push buttons' keys (button_keys.h).
#include "button_keys.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>

namespace tarnwick::qt {

bool PressOnEnter(QPushButton& button, const QEvent& event) {
  if (event.type() != QEvent::KeyPress) return false;
  const auto& key = static_cast<const QKeyEvent&>(event);
  // Keypad Enter carries KeypadModifier, so it is masked out; Enter with Shift, Ctrl or Alt is
  // left to the button's usual handling.
  if ((key.key() != Qt::Key_Return && key.key() != Qt::Key_Enter) ||
      (key.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
    return false;
  }
  // click() emits clicked, which runs the button's bound command.
  button.click();
  return true;
}

}  // namespace tarnwick::qt
