// A multi-line text box that gives back, code unit for code unit, the text last written into it.
#pragma once

#include <QPlainTextEdit>
#include <QString>

namespace tarnwick::qt {

// QPlainTextEdit keeps its text as paragraphs: its plain text turns CR+LF, a lone CR, U+2028 and
// U+2029 into LF, and a no-break space into a space. A box made here remembers what was written
// into it and gives that back until the user edits it; then it gives back what the editing made,
// line breaks as LF and every other character as it stands. It is a stock QPlainTextEdit, which
// the program's start does not pay a class of its own for.
QPlainTextEdit* NewExactTextEdit(QWidget* parent = nullptr);

void SetExactText(QPlainTextEdit& box, const QString& text);
QString ExactText(const QPlainTextEdit& box);

}  // namespace tarnwick::qt
