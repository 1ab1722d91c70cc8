// The frame an X11 window manager states on the window it has framed (_NET_FRAME_EXTENTS), read
// through Qt's own connection to the X server, and its notice: the property's change. Qt reads
// the frame too, but may keep a frame of nothing that it read before the window manager had
// framed the window. Away from X11 (a Qt with X11 run on Wayland) nothing is stated.
#include <dlfcn.h>

#include <QtGui/qguiapplication_platform.h>
#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>

#include <xcb/xcb.h>

#include "window_frame.h"

namespace tarnwick::qt {

namespace {

template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

// The four libxcb functions the frame needs, taken from the libxcb that Qt's xcb platform plugin
// has loaded. The program does not name libxcb among its own libraries: the dynamic linker would
// then search it ahead of Qt's for every symbol it binds at start, which costs more than
// everything else the program adds to starting up before its window is mapped.
struct Xcb {
  decltype(&xcb_intern_atom) internAtom;
  decltype(&xcb_intern_atom_reply) internAtomReply;
  decltype(&xcb_get_property) getProperty;
  decltype(&xcb_get_property_reply) getPropertyReply;
};

template <typename Function>
bool Take(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

const Xcb* LoadedXcb() {
  static const std::optional<Xcb> xcb = []() -> std::optional<Xcb> {
    void* library = dlopen("libxcb.so.1", RTLD_LAZY | RTLD_NOLOAD);
    Xcb functions{};
    if (library == nullptr || !Take(library, "xcb_intern_atom", functions.internAtom) ||
        !Take(library, "xcb_intern_atom_reply", functions.internAtomReply) ||
        !Take(library, "xcb_get_property", functions.getProperty) ||
        !Take(library, "xcb_get_property_reply", functions.getPropertyReply)) {
      return std::nullopt;
    }
    return functions;
  }();
  return xcb ? &*xcb : nullptr;
}

xcb_connection_t* QtConnection() {
  if (QGuiApplication::platformName() != QLatin1String("xcb") || LoadedXcb() == nullptr) return nullptr;
  const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 != nullptr ? x11->connection() : nullptr;
}

xcb_atom_t FrameExtentsAtom(xcb_connection_t* connection) {
  static constexpr char kName[] = "_NET_FRAME_EXTENTS";
  const Xcb& xcb = *LoadedXcb();
  const ReplyPtr<xcb_intern_atom_reply_t> atom(
      xcb.internAtomReply(connection, xcb.internAtom(connection, 0, sizeof kName - 1, kName), nullptr), &std::free);
  return atom != nullptr ? atom->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

}  // namespace

// Sees the X server's events as Qt receives them: a change of the window's frame property is the
// window manager's notice.
class WindowFrame::Watch : public QAbstractNativeEventFilter {
 public:
  Watch(std::function<void()> restated, xcb_connection_t* connection, xcb_window_t window)
      : restated_(std::move(restated)), connection_(connection), window_(window), atom_(FrameExtentsAtom(connection)) {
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
      restated_();
    }
    return false;
  }

  std::optional<QMargins> Read() const {
    if (atom_ == XCB_ATOM_NONE) return std::nullopt;
    const Xcb& xcb = *LoadedXcb();
    const ReplyPtr<xcb_get_property_reply_t> reply(
        xcb.getPropertyReply(connection_, xcb.getProperty(connection_, 0, window_, atom_, XCB_ATOM_CARDINAL, 0, 4),
                             nullptr),
        &std::free);
    if (reply == nullptr || reply->type != XCB_ATOM_CARDINAL || reply->format != 32 || reply->value_len != 4) {
      return std::nullopt;
    }
    // The value follows the reply: left, right, top, bottom.
    const auto* edges = reinterpret_cast<const std::uint32_t*>(reply.get() + 1);
    return QMargins(static_cast<int>(edges[0]), static_cast<int>(edges[2]), static_cast<int>(edges[1]),
                    static_cast<int>(edges[3]));
  }

 private:
  std::function<void()> restated_;
  xcb_connection_t* connection_;
  xcb_window_t window_;
  xcb_atom_t atom_;
};

WindowFrame::WindowFrame(QWindow* window, std::function<void()> restated) {
  if (xcb_connection_t* connection = QtConnection()) {
    watch_ = std::make_unique<Watch>(std::move(restated), connection, static_cast<xcb_window_t>(window->winId()));
  }
}

WindowFrame::~WindowFrame() = default;

std::optional<QMargins> WindowFrame::Stated() const { return watch_ ? watch_->Read() : std::nullopt; }

}  // namespace tarnwick::qt
