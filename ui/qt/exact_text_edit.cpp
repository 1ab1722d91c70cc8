// A multi-line text box that gives back, code unit for code unit, the text last written into it.
#include "exact_text_edit.h"

#include <QTextDocument>
#include <QVariant>

namespace tarnwick::qt {

namespace {

// The text last written, kept on the box until the text changes in any other way.
constexpr char kWritten[] = "tarnwickWrittenText";

}  // namespace

QPlainTextEdit* NewExactTextEdit(QWidget* parent) {
  auto* box = new QPlainTextEdit(parent);
  QObject::connect(box, &QPlainTextEdit::textChanged, box, [box] { box->setProperty(kWritten, QVariant()); });
  return box;
}

void SetExactText(QPlainTextEdit& box, const QString& text) {
  box.setPlainText(text);  // forgets what was written before
  box.setProperty(kWritten, text);
}

QString ExactText(const QPlainTextEdit& box) {
  const QVariant written = box.property(kWritten);
  if (written.isValid()) return written.toString();
  // The document's own characters, but for the paragraph breaks between its lines.
  QString text = box.document()->toRawText();
  text.replace(QChar::ParagraphSeparator, u'\n');
  return text;
}

}  // namespace tarnwick::qt
