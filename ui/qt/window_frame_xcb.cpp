// The frame an X11 window manager states on the window it has framed (_NET_FRAME_EXTENTS), read
// through Qt's own connection to the X server, and its notice: the property's change. Qt reads
// the frame too, but may keep a frame of nothing that it read before the window manager had
// framed the window. Away from X11 (a Qt with X11 run on Wayland) nothing is stated.
#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include <xcb/xcb.h>

#include "window_frame.h"

namespace tarnwick::qt {

namespace {

template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

xcb_connection_t* QtConnection() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 != nullptr ? x11->connection() : nullptr;
}

xcb_atom_t FrameExtentsAtom(xcb_connection_t* connection) {
  static constexpr char kName[] = "_NET_FRAME_EXTENTS";
  const ReplyPtr<xcb_intern_atom_reply_t> atom(
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof kName - 1, kName), nullptr), &std::free);
  return atom != nullptr ? atom->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

}  // namespace

// Sees the X server's events as Qt receives them: a change of the window's frame property is the
// window manager's notice.
class WindowFrame::Watch : public QAbstractNativeEventFilter {
 public:
  Watch(WindowFrame& frame, xcb_connection_t* connection, xcb_window_t window)
      : frame_(frame), connection_(connection), window_(window), atom_(FrameExtentsAtom(connection)) {
    QCoreApplication::instance()->installNativeEventFilter(this);
  }
  Watch(const Watch&) = delete;
  Watch& operator=(const Watch&) = delete;
  ~Watch() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t" || atom_ == XCB_ATOM_NONE) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
    const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
    if (change->window == window_ && change->atom == atom_ && change->state == XCB_PROPERTY_NEW_VALUE) {
      emit frame_.restated();
    }
    return false;
  }

  std::optional<QMargins> Read() const {
    if (atom_ == XCB_ATOM_NONE) return std::nullopt;
    const ReplyPtr<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection_, xcb_get_property(connection_, 0, window_, atom_, XCB_ATOM_CARDINAL, 0, 4),
                               nullptr),
        &std::free);
    if (reply == nullptr || reply->type != XCB_ATOM_CARDINAL || reply->format != 32 ||
        xcb_get_property_value_length(reply.get()) != 4 * sizeof(std::uint32_t)) {
      return std::nullopt;
    }
    const auto* edges = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));  // left, right, top, bottom
    return QMargins(static_cast<int>(edges[0]), static_cast<int>(edges[2]), static_cast<int>(edges[1]),
                    static_cast<int>(edges[3]));
  }

 private:
  WindowFrame& frame_;
  xcb_connection_t* connection_;
  xcb_window_t window_;
  xcb_atom_t atom_;
};

WindowFrame::WindowFrame(QWindow* window) : QObject(window) {
  if (xcb_connection_t* connection = QtConnection()) {
    watch_ = std::make_unique<Watch>(*this, connection, static_cast<xcb_window_t>(window->winId()));
  }
}

WindowFrame::~WindowFrame() = default;

std::optional<QMargins> WindowFrame::Stated() const { return watch_ ? watch_->Read() : std::nullopt; }

}  // namespace tarnwick::qt
