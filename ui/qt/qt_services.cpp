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
#include <QPlainTextEdit>
#include <QPushButton>

#include "form1_window.h"
#include "qt_text.h"

namespace tarnwick {

std::u16string QtServices::ReadText(ControlId control) {
  QWidget* widget = window_.Control(control);
  switch (DesignOf(control).kind) {
    case ControlKind::Label:
      return FromQString(static_cast<QLabel*>(widget)->text());
    case ControlKind::TextBox:
      return FromQString(static_cast<QLineEdit*>(widget)->text());
    case ControlKind::MultiLineTextBox:
      return FromQString(static_cast<QPlainTextEdit*>(widget)->toPlainText());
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
      static_cast<QPlainTextEdit*>(widget)->setPlainText(value);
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
  bool ok = false;
  const QString answer = QInputDialog::getText(&window_, ToQString(title), ToQString(message), QLineEdit::Normal,
                                               ToQString(defaultAnswer), &ok);
  return ok ? FromQString(answer) : std::u16string();
}

void QtServices::ShowMessage(std::u16string_view message, std::u16string_view title, MessageIcon icon) {
  QMessageBox box(icon == MessageIcon::Error ? QMessageBox::Critical : QMessageBox::Information, ToQString(title),
                  ToQString(message), QMessageBox::Ok | QMessageBox::Cancel, &window_);
  box.setTextFormat(Qt::PlainText);
  box.setDefaultButton(QMessageBox::Ok);
  box.exec();
}

void QtServices::PutOnClipboard(std::u16string_view text) {
  // setText replaces everything the clipboard offered with this one plain text.
  QGuiApplication::clipboard()->setText(ToQString(text), QClipboard::Clipboard);
}

void QtServices::EndProgram() {
  window_.close();
  QCoreApplication::quit();
}

}  // namespace tarnwick
