// The frame the window manager has put round a top-level window, as the desktop states it, and a
// notice each time it states it. X11 window managers state it on the window itself
// (_NET_FRAME_EXTENTS, window_frame_xcb.cpp, built where Qt has X11); elsewhere nothing states it
// (window_frame_none.cpp), and on Wayland the compositor places windows itself.
#pragma once

#include <QMargins>
#include <functional>
#include <memory>
#include <optional>

class QWindow;

namespace tarnwick::qt {

class WindowFrame {
 public:
  // Follows the frame of window, a top-level window, from now on; restated is called each time
  // the desktop states the frame (it has framed the window, or framed it anew).
  WindowFrame(QWindow* window, std::function<void()> restated);
  ~WindowFrame();
  WindowFrame(const WindowFrame&) = delete;
  WindowFrame& operator=(const WindowFrame&) = delete;

  // The frame as the desktop last stated it, in device pixels (left, top, right, bottom); none
  // while nothing has stated it.
  std::optional<QMargins> Stated() const;

 private:
  class Watch;
  std::unique_ptr<Watch> watch_;
};

}  // namespace tarnwick::qt
