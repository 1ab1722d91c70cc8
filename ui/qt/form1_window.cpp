// Form1 over Qt Widgets: the main window built from the design table, its buttons bound to their
// commands by the commands' own table.
#include "form1_window.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QEvent>
#include <QFont>
#include <QFontDatabase>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QStringList>
#include <QTextDocument>
#include <QWindow>

#include "button_keys.h"
#include "commands.h"
#include "exact_text_edit.h"
#include "form1_icon_pixels.h"
#include "qt_text.h"

namespace tarnwick::qt {

namespace {

// Design units are twips; Qt's device-independent pixels are pixels at the design's 96 dpi, and
// Qt scales them to the screen's real density.

QRect DesignRect(const TwipRect& twips) {
  const PixelRect rect = TwipsToPixels(twips, kDesignDpi);
  return QRect(rect.left, rect.top, rect.width, rect.height);
}

// The design face first, then Song (Ming) faces that Linux desktops carry, which keep 宋体's
// metrics (12 pixels a line at 9 pt, so the instructions fit in Label4), then any Simplified
// Chinese face, so the texts render wherever none of those is installed. The first of them the
// desktop has is asked for alone: given the whole list, Qt would ask fontconfig, for each name
// missing before it and for each script the window writes in, for that name's sorted substitutes
// (slow, and all before the window shows), and end at the same face.
QStringList FirstOnTheDesktop(const FontDesign& design) {
  const QStringList families{ToQString(design.face),
                             ToQString(design.englishFace),
                             QStringLiteral("NSimSun"),
                             QStringLiteral("AR PL UMing CN"),
                             QStringLiteral("AR PL SungtiL GB"),
                             QStringLiteral("Noto Serif CJK SC"),
                             QStringLiteral("Noto Sans CJK SC"),
                             QStringLiteral("WenQuanYi Zen Hei"),
                             QStringLiteral("WenQuanYi Micro Hei"),
                             QStringLiteral("Droid Sans Fallback")};
  const QStringList desktopFamilies = QFontDatabase::families();
  for (const QString& family : families) {
    if (desktopFamilies.contains(family, Qt::CaseInsensitive)) return {family};
  }
  return families;
}

// The design's fonts share their face: the last face's answer is kept.
QStringList FamiliesFor(const FontDesign& design) {
  static std::u16string_view lastFace, lastEnglishFace;
  static QStringList lastFamilies;
  if (lastFamilies.isEmpty() || design.face != lastFace || design.englishFace != lastEnglishFace) {
    lastFace = design.face;
    lastEnglishFace = design.englishFace;
    lastFamilies = FirstOnTheDesktop(design);
  }
  return lastFamilies;
}

QFont FontFor(const FontDesign& design) {
  QFont font;
  font.setFamilies(FamiliesFor(design));
  font.setPointSizeF(design.tenthsOfPoint / 10.0);
  font.setWeight(static_cast<QFont::Weight>(design.weight));
  return font;
}

// The program's icon in the sizes it carries, from their pixels: nothing to decode.
QIcon Form1Icon() {
  QIcon icon;
  for (const IconPixels& size : kIconSizes) {
    icon.addPixmap(QPixmap::fromImage(
        QImage(reinterpret_cast<const uchar*>(size.argb), size.side, size.side, QImage::Format_ARGB32)));
  }
  return icon;
}

// Gives a new control its design place and font at once, before its text: a widget not yet sized
// works out a size of its own from its contents as it is set up (an editable combo box measures
// every entry), and a text box lays its text out in the font it has, both start-up time spent on
// a size and a font it will not have.
template <typename Widget>
Widget* Placed(Widget* widget, const ControlDesign& design) {
  widget->setGeometry(DesignRect(design.rect));
  if (design.font != nullptr) widget->setFont(FontFor(*design.font));
  return widget;
}

QStringList ToQStringList(std::span<const std::u16string_view> texts) {
  QStringList list;
  for (const std::u16string_view text : texts) list.append(ToQString(text));
  return list;
}

// Screen readers meet Form1 as a frame, a window of the desktop, as they meet any main window: Qt
// would present a plain top-level widget as a filler.
QAccessibleInterface* AccessibleForm1(const QString& className, QObject* object) {
  if (className == QLatin1String(Form1Window::staticMetaObject.className()) && object->isWidgetType()) {
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
  }
  return nullptr;
}

}  // namespace

Form1Window::Form1Window(QWidget* parent)
    : QWidget(parent), placement_(this, DesignRect(Form1Design().client).topLeft()), services_(*this) {
  static const bool accessibleAsWindow = (QAccessible::installFactory(AccessibleForm1), true);
  static_cast<void>(accessibleAsWindow);
  const FormDesign& form = Form1Design();
  setObjectName(QString::fromUtf8(form.name.data(), static_cast<qsizetype>(form.name.size())));
  setWindowTitle(ToQString(form.caption));
  setFont(FontFor(form.defaultFont));
  setGeometry(DesignRect(form.client));  // the client area, placed on the screen

  for (const ControlDesign& design : form.controls) {
    QWidget* control = CreateControl(design);
    control->setObjectName(QString::fromUtf8(design.name.data(), static_cast<qsizetype>(design.name.size())));
    controls_[static_cast<std::size_t>(design.id)] = control;
  }
  // Labels that name an input become its buddy and its accessible name.
  for (const ControlDesign& design : form.controls) {
    if (design.labelFor == nullptr) continue;
    QWidget* input = Control(*design.labelFor);
    static_cast<QLabel*>(Control(design.id))->setBuddy(input);
    input->setAccessibleName(ToQString(design.text));
  }

  const auto order = TabOrder();
  for (std::size_t i = 1; i < order.size(); ++i) {
    setTabOrder(Control(order[i - 1]->id), Control(order[i]->id));
  }
  Control(order.front()->id)->setFocus();

  for (const ButtonCommand& binding : ButtonCommands()) {
    auto* button = static_cast<QPushButton*>(Control(binding.button));
    connect(button, &QPushButton::clicked, this, [this, command = binding.command] { command(services_); });
    button->installEventFilter(this);
  }
}

// The buttons' keys, and the window's first time on the screen.
bool Form1Window::eventFilter(QObject* watched, QEvent* event) {
  if (auto* button = qobject_cast<QPushButton*>(watched)) {
    if (PressOnEnter(*button, *event)) return true;
  } else if (watched == windowHandle() && event->type() == QEvent::Expose && !exposed_ && windowHandle()->isExposed()) {
    exposed_ = true;
    // What the first frame does not need comes just after it (this expose draws it): following
    // the window manager's frame, and handing the icon over, would otherwise stand between the
    // user's click and the window.
    QMetaObject::invokeMethod(
        this,
        [this] {
          placement_.Drawn();
          setWindowIcon(Form1Icon());
        },
        Qt::QueuedConnection);
  }
  return QWidget::eventFilter(watched, event);
}

void Form1Window::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!shown_) {
    shown_ = true;
    windowHandle()->installEventFilter(this);
  }
  placement_.Shown();
}

QWidget* Form1Window::Control(ControlId id) const { return controls_[static_cast<std::size_t>(id)]; }

QWidget* Form1Window::CreateControl(const ControlDesign& design) {
  const QString text = ToQString(design.text);
  switch (design.kind) {
    case ControlKind::Label: {
      auto* label = Placed(new QLabel(this), design);
      label->setTextFormat(Qt::PlainText);
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      label->setWordWrap(true);
      label->setText(text);
      return label;
    }
    case ControlKind::TextBox: {
      auto* box = Placed(new QLineEdit(this), design);
      box->setMaxLength(kNoLengthLimit);
      box->setText(text);
      return box;
    }
    case ControlKind::MultiLineTextBox: {
      auto* box = Placed(NewExactTextEdit(this), design);
      box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
      box->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
      box->setTabChangesFocus(true);
      box->document()->setDocumentMargin(2);
      // Laid out once, in its final shape; a new box is empty already.
      if (!text.isEmpty()) SetExactText(*box, text);
      return box;
    }
    case ControlKind::ComboBox: {
      auto* combo = Placed(new QComboBox(this), design);
      // Editable through a line edit given to it, as setEditable(true) would make it: setEditable
      // also builds the drop-down list's popup at once, which a combo box otherwise builds when the
      // list is first opened, with the same items and style.
      auto* edit = new QLineEdit(combo);
      edit->setMaxLength(kNoLengthLimit);  // while it is empty: a new limit lays the text out again
      edit->setPalette(combo->palette());
      combo->setLineEdit(edit);
      combo->addItems(ToQStringList(design.list));
      // What the user types stays exactly as typed: no completion, no adding it to the list.
      combo->setCompleter(nullptr);
      combo->setInsertPolicy(QComboBox::NoInsert);
      // The entry shown at start is the list's current one, so Up and Down step from it.
      combo->setCurrentIndex(combo->findText(text));
      combo->setEditText(text);
      return combo;
    }
    case ControlKind::PushButton: {
      auto* button = Placed(new QPushButton(this), design);
      button->setText(text);
      // The form has no default (Enter) or cancel (Esc) button.
      button->setAutoDefault(false);
      button->setDefault(false);
      return button;
    }
  }
  return nullptr;
}

}  // namespace tarnwick::qt
