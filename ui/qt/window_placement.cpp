// Where a top-level widget opens on an X11 desktop (window_placement.h).
#include "window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <cmath>
#include <optional>
#include <vector>

#include "placement.h"
#include "window_frame.h"

namespace tarnwick::qt {

WindowPlacement::WindowPlacement(QWidget* window, QPoint designPlace) : window_(window), designPlace_(designPlace) {}

WindowPlacement::~WindowPlacement() = default;

void WindowPlacement::Shown() {
  if (shown_) return;
  shown_ = true;
  if (QGuiApplication::platformName() == QLatin1String("wayland")) return;
  Fit();
}

void WindowPlacement::Drawn() {
  if (!shown_ || frame_ != nullptr || QGuiApplication::platformName() == QLatin1String("wayland")) return;
  // The window manager may have framed the window by now: the frame is read once as the watch
  // begins, and followed from then on.
  frame_ = std::make_unique<WindowFrame>(window_->windowHandle(), [this] { FramedFit(); });
  FramedFit();
}

void WindowPlacement::FramedFit() {
  if (framedFit_) return;
  const std::optional<QMargins> stated = frame_->Stated();
  if (!stated) return;
  framedFit_ = true;
  Fit(stated);
}

void WindowPlacement::Fit(const std::optional<QMargins>& stated) {
  // The frame as the window manager states it, else as Qt has it where that holds the window (Qt's
  // can be of no size at all when it was read mid-way through the framing), else none.
  const QRect client = window_->geometry();
  QRect framed = window_->frameGeometry();
  if (stated) {
    const qreal ratio = window_->devicePixelRatioF();
    framed = client.marginsAdded(QMargins(
        static_cast<int>(std::ceil(stated->left() / ratio)), static_cast<int>(std::ceil(stated->top() / ratio)),
        static_cast<int>(std::ceil(stated->right() / ratio)), static_cast<int>(std::ceil(stated->bottom() / ratio))));
  } else if (!framed.contains(client)) {
    framed = client;
  }
  // Qt's geometry is in device-independent pixels; at a fractional scale each edge may be a part
  // of a pixel off the screen's, so the frame is taken a pixel larger all round there.
  const qreal ratio = window_->devicePixelRatioF();
  const int slack = ratio == std::floor(ratio) ? 0 : 1;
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
  const ScreenRect placed = FitInWorkArea({frame.x(), frame.y(), frame.width(), frame.height()},
                                          screens[ScreenFor({designPlace_.x(), designPlace_.y()}, screens)].workArea);
  // The client area goes where the frame's place puts it. Qt places a window by its frame as Qt
  // reads the frame, which may not have caught up with the window manager's statement: the place
  // given to Qt is the client area's less Qt's own frame.
  if (placed.left != frame.x() || placed.top != frame.y()) {
    const QPoint target = QPoint(placed.left, placed.top) + (client.topLeft() - frame.topLeft());
    window_->move(target - (client.topLeft() - window_->frameGeometry().topLeft()));
  }
}

}  // namespace tarnwick::qt
