// Where nothing states a window's frame: none is ever known, and no notice comes.
#include "window_frame.h"

namespace tarnwick::qt {

class WindowFrame::Watch {};

WindowFrame::WindowFrame(QWindow*, std::function<void()>) {}

WindowFrame::~WindowFrame() = default;

std::optional<QMargins> WindowFrame::Stated() const { return std::nullopt; }

}  // namespace tarnwick::qt
