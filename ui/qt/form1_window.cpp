// Form1 over Qt Widgets: the main window built from the design table, its buttons bound to their
// commands by the commands' own table.
#include "form1_window.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QDirIterator>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <QFont>
#include <QFontDatabase>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTextDocument>
#include <QTimer>
#include <QtGui/qguiapplication_platform.h>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>

#include <xcb/xcb.h>

#include "commands.h"
#include "exact_text_edit.h"
#include "placement.h"
#include "qt_text.h"

namespace tarnwick::qt {

namespace {

// Design units are twips; Qt's device-independent pixels are pixels at the design's 96 dpi, and
// Qt scales them to the screen's real density.

QRect PixelRect(const TwipRect& rect) {
  return QRect(TwipsToPixels(rect.left, kDesignDpi), TwipsToPixels(rect.top, kDesignDpi),
               TwipsToPixels(rect.width, kDesignDpi), TwipsToPixels(rect.height, kDesignDpi));
}

// The design face first, then Song (Ming) faces that Linux desktops carry, which keep 宋体's
// metrics (12 pixels a line at 9 pt, so the instructions fit in Label4), then any Simplified
// Chinese face, so the texts render wherever none of those is installed. The first of them the
// desktop has is asked for alone: given the whole list, Qt would ask fontconfig, for each name
// missing before it and for each script the window writes in, for that name's sorted substitutes,
// an eighth of all the work before the window shows, and end at the same face.
QStringList FamiliesFor(const FontDesign& design) {
  const QStringList families{ToQString(design.face),           ToQString(design.englishFace),
                             QStringLiteral("NSimSun"),        QStringLiteral("AR PL UMing CN"),
                             QStringLiteral("AR PL SungtiL GB"), QStringLiteral("Noto Serif CJK SC"),
                             QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Zen Hei"),
                             QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Droid Sans Fallback")};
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
  widget->setGeometry(PixelRect(design.rect));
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

// Until the window manager has framed the window, whether the frame is known yet is asked this
// often, and for so long at the most (a desktop with no window manager never frames it).
constexpr int kFramePollMs = 50;
constexpr int kFramePollLimit = 100;

// The frame the X11 window manager has put round window, as it says (_NET_FRAME_EXTENTS), in device
// pixels; none before it says so, or away from X11. Qt reads it too, but may keep a frame of
// nothing that it read before the window manager had framed the window.
std::optional<QMargins> FrameExtents(WId window) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return std::nullopt;
  const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
  if (connection == nullptr) return std::nullopt;
  // The atom, asked for once (and made, if no program has yet).
  static const xcb_atom_t name = [connection] {
    static constexpr char kName[] = "_NET_FRAME_EXTENTS";
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof kName - 1, kName), nullptr),
        &std::free);
    return atom != nullptr ? atom->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  }();
  if (name == XCB_ATOM_NONE) return std::nullopt;
  const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
      xcb_get_property_reply(
          connection,
          xcb_get_property(connection, 0, static_cast<xcb_window_t>(window), name, XCB_ATOM_CARDINAL, 0, 4), nullptr),
      &std::free);
  if (reply == nullptr || reply->type != XCB_ATOM_CARDINAL || reply->format != 32 ||
      xcb_get_property_value_length(reply.get()) != 4 * sizeof(std::uint32_t)) {
    return std::nullopt;
  }
  const auto* edges = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));  // left, right, top, bottom
  return QMargins(static_cast<int>(edges[0]), static_cast<int>(edges[2]), static_cast<int>(edges[1]),
                  static_cast<int>(edges[3]));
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
  setGeometry(PixelRect(form.client));  // the client area, placed on the screen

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
      // The frame is known once the window manager has framed the window, which a busy one does a
      // while after the window is on the screen: until then the window is fitted without it.
      if (!PlacedByCompositor() && !FitOnScreen()) {
        auto* poll = new QTimer(this);
        connect(poll, &QTimer::timeout, this, [this, poll, ticks = 0]() mutable {
          if (FitOnScreen() || ++ticks == kFramePollLimit) {
            poll->stop();
            poll->deleteLater();
          }
        });
        poll->start(kFramePollMs);
      }
      // The icon goes to the window manager just after the window has been drawn (this expose
      // draws it): decoding its seven sizes and handing them over would otherwise stand between
      // the user's click and the window.
      QMetaObject::invokeMethod(this, [this] { setWindowIcon(Form1Icon()); }, Qt::QueuedConnection);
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

// The whole window within reach on the screen it opens on: at high density on a small screen the
// design place would put the buttons below its edge. The window manager's frame is known only once
// the window is on the screen, so the window is fitted as it is shown and again with its frame.
void Form1Window::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (exposed_) return;
  windowHandle()->installEventFilter(this);
  if (!PlacedByCompositor()) FitOnScreen();
}

bool Form1Window::FitOnScreen() {
  // The frame as the window manager says it, else as Qt has it where that holds the window (Qt's
  // can be of no size at all when it was read mid-way through the framing), else none yet.
  QRect framed = frameGeometry();
  if (const std::optional<QMargins> extents = FrameExtents(winId())) {
    const qreal ratio = devicePixelRatioF();
    framed = geometry().marginsAdded(
        QMargins(static_cast<int>(std::ceil(extents->left() / ratio)), static_cast<int>(std::ceil(extents->top() / ratio)),
                 static_cast<int>(std::ceil(extents->right() / ratio)),
                 static_cast<int>(std::ceil(extents->bottom() / ratio))));
  } else if (!framed.contains(geometry())) {
    framed = geometry();
  }
  // Qt's geometry is in device-independent pixels; at a fractional scale each edge may be a part
  // of a pixel off the screen's, so the frame is taken a pixel larger all round there.
  const int slack = devicePixelRatioF() == std::floor(devicePixelRatioF()) ? 0 : 1;
  const QRect frame = framed.adjusted(-slack, -slack, slack, slack);
  const QScreen* screen = QGuiApplication::screenAt(geometry().topLeft());
  if (screen == nullptr) screen = this->screen();
  const QRect area = screen->availableGeometry();
  const ScreenRect placed =
      FitInWorkArea({frame.x(), frame.y(), frame.width(), frame.height()}, {area.x(), area.y(), area.width(), area.height()});
  if (placed.left != frame.x() || placed.top != frame.y()) move(placed.left + slack, placed.top + slack);  // the frame's place
  return framed != geometry();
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
