// A multi-line text box that gives back, code unit for code unit, the text last written into it.
#pragma once

#include <QPlainTextEdit>
#include <QString>

namespace tarnwick::qt {

// QPlainTextEdit keeps its text as paragraphs: its plain text turns CR+LF, a lone CR, U+2028 and
// U+2029 into LF, and a no-break space into a space. This box remembers what was written into it
// and gives that back until the user edits it; then it gives back what the editing made, line
// breaks as LF and every other character as it stands.
class ExactTextEdit : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit ExactTextEdit(QWidget* parent = nullptr);

  void setExactText(const QString& text);
  QString exactText() const;

 private:
  QString written_;
  bool writing_ = false;
  bool edited_ = false;
};

}  // namespace tarnwick::qt
