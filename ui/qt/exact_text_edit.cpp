// A multi-line text box that gives back, code unit for code unit, the text last written into it.
#include "exact_text_edit.h"

#include <QTextDocument>

namespace tarnwick::qt {

ExactTextEdit::ExactTextEdit(QWidget* parent) : QPlainTextEdit(parent) {
  connect(this, &QPlainTextEdit::textChanged, this, [this] { edited_ = edited_ || !writing_; });
}

void ExactTextEdit::setExactText(const QString& text) {
  written_ = text;
  writing_ = true;
  setPlainText(text);
  writing_ = false;
  edited_ = false;
}

QString ExactTextEdit::exactText() const {
  if (!edited_) return written_;
  // The document's own characters, but for the paragraph breaks between its lines.
  QString text = document()->toRawText();
  text.replace(QChar::ParagraphSeparator, u'\n');
  return text;
}

}  // namespace tarnwick::qt
