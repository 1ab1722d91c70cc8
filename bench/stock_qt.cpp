// The Qt floor of the benchmark: a window with Form1's eleven controls as any Qt program would make
// them (the same stock widgets at the same places, with the same texts and point sizes in a Song
// face, the first field holding the keyboard focus as in any form), and nothing else: no icon, no
// translations, no tab order, no placement, no accessibility.
// What `tarnwick` takes beyond this is what the program itself adds to starting up.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "form1_design.h"

namespace {

QString Text(std::u16string_view text) {
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

QRect Rect(const tarnwick::TwipRect& twips) {
  const tarnwick::PixelRect rect = tarnwick::TwipsToPixels(twips, tarnwick::kDesignDpi);
  return {rect.left, rect.top, rect.width, rect.height};
}

// The face the program's Song faces resolve to on a Debian desktop, asked for by its own name.
QFont Song(const tarnwick::FontDesign& design) {
  QFont font(QStringLiteral("AR PL UMing CN"));
  font.setPointSizeF(design.tenthsOfPoint / 10.0);
  return font;
}

}  // namespace

int main(int argc, char** argv) {
  using tarnwick::ControlKind;
  QApplication app(argc, argv);
  const tarnwick::FormDesign& form = tarnwick::Form1Design();
  QWidget window;
  window.setWindowTitle(QStringLiteral("Stock"));
  window.setFont(Song(form.defaultFont));
  window.setGeometry(Rect(form.client));
  for (const tarnwick::ControlDesign& design : form.controls) {
    QWidget* control = nullptr;
    switch (design.kind) {
      case ControlKind::Label:
        control = new QLabel(Text(design.text), &window);
        break;
      case ControlKind::TextBox:
        control = new QLineEdit(Text(design.text), &window);
        break;
      case ControlKind::MultiLineTextBox:
        control = new QPlainTextEdit(Text(design.text), &window);
        break;
      case ControlKind::ComboBox: {
        auto* combo = new QComboBox(&window);
        combo->setEditable(true);
        for (const std::u16string_view entry : design.list) combo->addItem(Text(entry));
        control = combo;
        break;
      }
      case ControlKind::PushButton:
        control = new QPushButton(Text(design.text), &window);
        break;
    }
    control->setGeometry(Rect(design.rect));
    if (design.font != nullptr) control->setFont(Song(*design.font));
    if (design.tabIndex == 0) control->setFocus();
  }
  window.show();
  return QApplication::exec();
}
