// Where a top-level widget opens on an X11 desktop: on the screen of its design place, moved just
// enough for all of it, frame included, to stand in that screen's work area (ui/placement.h).
#pragma once

#include <QMargins>
#include <QPoint>
#include <memory>
#include <optional>

class QWidget;

namespace tarnwick::qt {

class WindowFrame;

class WindowPlacement {
 public:
  // Places window, whose client area's design place is designPlace (in device-independent pixels).
  WindowPlacement(QWidget* window, QPoint designPlace);
  ~WindowPlacement();
  WindowPlacement(const WindowPlacement&) = delete;
  WindowPlacement& operator=(const WindowPlacement&) = delete;

  // The window is on its way to the screen. The first time, it is fitted with the frame as Qt
  // guesses it, and once more when the window manager first states the frame it has put round
  // it. Never after that: by then the window is the user's to move, and a user cannot move it
  // sooner, having no frame to move it by. Where nothing states the frame, the first fit is the
  // only one; on Wayland the compositor places windows, and the program cannot.
  void Shown();
  // The window's first frame is on the screen: from now on the frame the window manager states is
  // followed. No window manager frames a window before it is mapped, and reading the frame takes
  // round trips to the X server that would otherwise stand before the first frame.
  void Drawn();

 private:
  void Fit(const std::optional<QMargins>& stated = std::nullopt);
  void FramedFit();  // the first time the window manager states the frame

  QWidget* window_;
  QPoint designPlace_;
  bool shown_ = false;
  std::unique_ptr<WindowFrame> frame_;  // the window manager's frame, from the first frame drawn on
  bool framedFit_ = false;              // fitted with the frame the window manager stated
};

}  // namespace tarnwick::qt
