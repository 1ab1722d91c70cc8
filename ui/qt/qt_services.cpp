// Services over Qt: the widgets' texts, QInputDialog, QMessageBox, QClipboard and quitting.
#include "qt_services.h"

#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "exact_text_edit.h"
#include "form1_window.h"
#include "qt_text.h"

namespace tarnwick::qt {

std::u16string QtServices::ReadText(ControlId control) {
  QWidget* widget = window_.Control(control);
  switch (DesignOf(control).kind) {
    case ControlKind::Label:
      return FromQString(static_cast<QLabel*>(widget)->text());
    case ControlKind::TextBox:
      return FromQString(static_cast<QLineEdit*>(widget)->text());
    case ControlKind::MultiLineTextBox:
      return FromQString(ExactText(*static_cast<QPlainTextEdit*>(widget)));
    case ControlKind::ComboBox:
      return FromQString(static_cast<QComboBox*>(widget)->currentText());
    case ControlKind::PushButton:
      return FromQString(static_cast<QPushButton*>(widget)->text());
  }
  return {};
}

void QtServices::WriteText(ControlId control, std::u16string_view text) {
  QWidget* widget = window_.Control(control);
  const QString value = ToQString(text);
  switch (DesignOf(control).kind) {
    case ControlKind::Label:
      static_cast<QLabel*>(widget)->setText(value);
      return;
    case ControlKind::TextBox:
      static_cast<QLineEdit*>(widget)->setText(value);
      return;
    case ControlKind::MultiLineTextBox:
      SetExactText(*static_cast<QPlainTextEdit*>(widget), value);
      return;
    case ControlKind::ComboBox:
      static_cast<QComboBox*>(widget)->setEditText(value);
      return;
    case ControlKind::PushButton:
      static_cast<QPushButton*>(widget)->setText(value);
      return;
  }
}

std::u16string QtServices::Prompt(std::u16string_view message, std::u16string_view title,
                                  std::u16string_view defaultAnswer) {
  QInputDialog prompt(&window_);
  prompt.setWindowTitle(ToQString(title));
  prompt.setLabelText(ToQString(message));
  prompt.setInputMode(QInputDialog::TextInput);
  // The answer may be of any length.
  prompt.findChild<QLineEdit*>()->setMaxLength(kNoLengthLimit);
  prompt.setTextValue(ToQString(defaultAnswer));
  return prompt.exec() == QDialog::Accepted ? FromQString(prompt.textValue()) : std::u16string();
}

void QtServices::ShowMessage(std::u16string_view message, std::u16string_view title, MessageIcon icon) {
  QMessageBox box(icon == MessageIcon::Error ? QMessageBox::Critical : QMessageBox::Information, ToQString(title),
                  ToQString(message), QMessageBox::Ok | QMessageBox::Cancel, &window_);
  box.setTextFormat(Qt::PlainText);
  box.setDefaultButton(QMessageBox::Ok);
  box.exec();
}

bool QtServices::PutOnClipboard(std::u16string_view text) {
  // setText replaces everything the clipboard offered with this one plain text. Qt takes the
  // clipboard over from any other program; there is nothing to wait for.
  QGuiApplication::clipboard()->setText(ToQString(text), QClipboard::Clipboard);
  return true;
}

void QtServices::EndProgram() {
  // close() takes the window off the screen at once. Closing the last window ends the program
  // only while Qt's quit-on-last-window-closed is on and no other top-level window is visible;
  // quit() ends the event loop whatever else is open, so the program ends at once either way.
  window_.close();
  QCoreApplication::quit();
}

}  // namespace tarnwick::qt
