// The push buttons' keys (button_keys.h).
#include "button_keys.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>

namespace tarnwick::qt {

bool ButtonKeys::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
      static_cast<QPushButton*>(watched)->click();
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace tarnwick::qt
