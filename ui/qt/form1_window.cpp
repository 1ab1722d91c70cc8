// Form1 over Qt Widgets: the main window built from the design table, its buttons bound to their
// commands by the commands' own table.
#include "form1_window.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QDirIterator>
#include <QEvent>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStringList>
#include <QTextDocument>
#include <QWindow>
#include <cmath>
#include <optional>
#include <vector>

#include "commands.h"
#include "exact_text_edit.h"
#include "placement.h"
#include "qt_text.h"
#include "window_frame.h"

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
QStringList FamiliesFor(const FontDesign& design) {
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
  static const QStringList desktopFamilies = QFontDatabase::families();
  for (const QString& family : families) {
    if (desktopFamilies.contains(family, Qt::CaseInsensitive)) return {family};
  }
  return families;
}

QFont FontFor(const FontDesign& design) {
  QFont font;
  font.setFamilies(FamiliesFor(design));
  font.setPointSizeF(design.tenthsOfPoint / 10.0);
  font.setWeight(static_cast<QFont::Weight>(design.weight));
  return font;
}

// The program's icon in every size the resources carry.
QIcon Form1Icon() {
  QIcon icon;
  QDirIterator sizes(QStringLiteral(":/icons"), QDir::Dirs);
  while (sizes.hasNext()) icon.addFile(sizes.next() + QStringLiteral("/tarnwick.png"));
  return icon;
}

// Gives a new control its design place at once: a widget not yet sized works out a size of its
// own from its contents as it is set up (an editable combo box measures every entry), which is
// start-up time spent on a size it will not have.
template <typename Widget>
Widget* Placed(Widget* widget, const ControlDesign& design) {
  widget->setGeometry(DesignRect(design.rect));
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

// A Wayland compositor places windows itself; a program cannot.
bool PlacedByCompositor() { return QGuiApplication::platformName() == QLatin1String("wayland"); }

}  // namespace

Form1Window::Form1Window(QWidget* parent) : QWidget(parent), services_(*this) {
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
    if (design.font != nullptr) control->setFont(FontFor(*design.font));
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

// The window's first time on the screen, and the push buttons' keys: Enter presses the push button
// that has the focus, as Space does. (A QPushButton presses itself on Enter only as a dialog's
// auto-default button, which would also make it the form's Enter button; the form has none.)
bool Form1Window::eventFilter(QObject* watched, QEvent* event) {
  if (watched == windowHandle()) {
    if (event->type() == QEvent::Expose && !exposed_ && windowHandle()->isExposed()) {
      exposed_ = true;
      // The icon goes to the window manager just after the window has been drawn (this expose
      // draws it): decoding its seven sizes and handing them over would otherwise stand between
      // the user's click and the window.
      QMetaObject::invokeMethod(
          this, [this] { setWindowIcon(Form1Icon()); }, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
  }
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
      static_cast<QPushButton*>(watched)->click();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// The whole window within reach on the screen of its design place: at high density on a small
// screen the design place would put the buttons below its edge. The window is fitted as it is
// shown, with the frame as Qt guesses it, and once more when the window manager first states the
// frame it has put round it. Never after that: by then the window is the user's to move, and a
// user cannot move it sooner, having no frame to move it by. Where nothing states the frame, the
// first fit is the only one.
void Form1Window::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (frame_ != nullptr) return;
  windowHandle()->installEventFilter(this);
  frame_ = new WindowFrame(windowHandle());
  if (PlacedByCompositor()) return;
  connect(frame_, &WindowFrame::restated, this, [this] {
    if (!framedFit_) {
      framedFit_ = true;
      FitOnScreen();
    }
  });
  FitOnScreen();
}

void Form1Window::FitOnScreen() {
  // The frame as the window manager states it, else as Qt has it where that holds the window (Qt's
  // can be of no size at all when it was read mid-way through the framing), else none.
  QRect framed = frameGeometry();
  if (const std::optional<QMargins> stated = frame_->Stated()) {
    const qreal ratio = devicePixelRatioF();
    framed = geometry().marginsAdded(QMargins(
        static_cast<int>(std::ceil(stated->left() / ratio)), static_cast<int>(std::ceil(stated->top() / ratio)),
        static_cast<int>(std::ceil(stated->right() / ratio)), static_cast<int>(std::ceil(stated->bottom() / ratio))));
  } else if (!framed.contains(geometry())) {
    framed = geometry();
  }
  // Qt's geometry is in device-independent pixels; at a fractional scale each edge may be a part
  // of a pixel off the screen's, so the frame is taken a pixel larger all round there.
  const int slack = devicePixelRatioF() == std::floor(devicePixelRatioF()) ? 0 : 1;
  const QRect frame = framed.adjusted(-slack, -slack, slack, slack);
  // The desktop's screens, the primary one first, and the one of the design place.
  std::vector<Screen> screens;
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect whole = screen->geometry(), work = screen->availableGeometry();
    screens.insert(screen == QGuiApplication::primaryScreen() ? screens.begin() : screens.end(),
                   Screen{{whole.x(), whole.y(), whole.width(), whole.height()},
                          {work.x(), work.y(), work.width(), work.height()}});
  }
  if (screens.empty()) return;
  const QPoint designPlace = DesignRect(Form1Design().client).topLeft();
  const ScreenRect placed = FitInWorkArea({frame.x(), frame.y(), frame.width(), frame.height()},
                                          screens[ScreenFor({designPlace.x(), designPlace.y()}, screens)].workArea);
  // The client area goes where the frame's place puts it. Qt places a window by its frame as Qt
  // reads the frame, which may not have caught up with the window manager's statement: the place
  // given to Qt is the client area's less Qt's own frame.
  if (placed.left != frame.x() || placed.top != frame.y()) {
    const QPoint client = QPoint(placed.left, placed.top) + (geometry().topLeft() - frame.topLeft());
    move(client - (geometry().topLeft() - frameGeometry().topLeft()));
  }
}

QWidget* Form1Window::Control(ControlId id) const { return controls_[static_cast<std::size_t>(id)]; }

QWidget* Form1Window::CreateControl(const ControlDesign& design) {
  const QString text = ToQString(design.text);
  switch (design.kind) {
    case ControlKind::Label: {
      auto* label = Placed(new QLabel(text, this), design);
      label->setTextFormat(Qt::PlainText);
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      label->setWordWrap(true);
      return label;
    }
    case ControlKind::TextBox: {
      auto* box = Placed(new QLineEdit(this), design);
      box->setMaxLength(kNoLengthLimit);
      box->setText(text);
      return box;
    }
    case ControlKind::MultiLineTextBox: {
      auto* box = Placed(new ExactTextEdit(this), design);
      box->setExactText(text);
      box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
      box->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
      box->setTabChangesFocus(true);
      box->document()->setDocumentMargin(2);
      return box;
    }
    case ControlKind::ComboBox: {
      auto* combo = Placed(new QComboBox(this), design);
      combo->setEditable(true);
      combo->addItems(ToQStringList(design.list));
      // What the user types stays exactly as typed: no completion, no adding it to the list.
      combo->setCompleter(nullptr);
      combo->setInsertPolicy(QComboBox::NoInsert);
      combo->lineEdit()->setMaxLength(kNoLengthLimit);
      // The entry shown at start is the list's current one, so Up and Down step from it.
      combo->setCurrentIndex(combo->findText(text));
      combo->setEditText(text);
      return combo;
    }
    case ControlKind::PushButton: {
      auto* button = Placed(new QPushButton(text, this), design);
      // The form has no default (Enter) or cancel (Esc) button.
      button->setAutoDefault(false);
      button->setDefault(false);
      return button;
    }
  }
  return nullptr;
}

}  // namespace tarnwick::qt
