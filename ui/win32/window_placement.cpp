// Where Form1's window goes on a Windows desktop (window_placement.h). The screens are listed
// through EnumDisplayMonitors and GetMonitorInfo, which every Windows since 2000 has.
#include "window_placement.h"

#include <vector>

#include "placement.h"
#include "win32_system.h"

namespace tarnwick::win32 {

namespace {

// Windows 10 and later frame a window for its own density; older ones for the whole desktop's.
using AdjustWindowRectExForDpiFunction = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);

ScreenRect ToScreenRect(const RECT& rect) {
  return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

BOOL CALLBACK AddScreen(HMONITOR handle, HDC, LPRECT, LPARAM list) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  if (GetMonitorInfoW(handle, &monitor)) {
    auto& screens = *reinterpret_cast<std::vector<Screen>*>(list);
    const Screen screen{ToScreenRect(monitor.rcMonitor), ToScreenRect(monitor.rcWork)};
    screens.insert((monitor.dwFlags & MONITORINFOF_PRIMARY) ? screens.begin() : screens.end(), screen);
  }
  return TRUE;
}

// The desktop's screens, the primary one first.
std::vector<Screen> DesktopScreens() {
  std::vector<Screen> screens;
  EnumDisplayMonitors(nullptr, nullptr, AddScreen, reinterpret_cast<LPARAM>(&screens));
  return screens;
}

void Place(HWND window, const ScreenRect& placed) {
  SetWindowPos(window, nullptr, placed.left, placed.top, placed.width, placed.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

void PlaceOnDesktop(HWND window, DWORD style, const RECT& client, int dpi) {
  RECT frame = client;
  const auto adjustForDpi = SystemFunction<AdjustWindowRectExForDpiFunction>(L"user32.dll", "AdjustWindowRectExForDpi");
  if (adjustForDpi != nullptr) {
    adjustForDpi(&frame, style, FALSE, 0, static_cast<UINT>(dpi));
  } else {
    AdjustWindowRectEx(&frame, style, FALSE, 0);
  }
  // The whole window within reach on the screen of its design place: at high density on a small
  // screen the design place would put the buttons below its edge.
  ScreenRect placed = ToScreenRect(frame);
  const std::vector<Screen> screens = DesktopScreens();
  if (!screens.empty()) {
    const ScreenPoint designPlace{client.left, client.top};
    placed = FitInWorkArea(placed, screens[ScreenFor(designPlace, screens)].workArea);
  }
  Place(window, placed);
}

void PlaceAsSuggested(HWND window, const RECT& suggested) {
  ScreenRect placed = ToScreenRect(suggested);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  if (GetMonitorInfoW(MonitorFromRect(&suggested, MONITOR_DEFAULTTONEAREST), &monitor)) {
    placed = FitInWorkArea(placed, ToScreenRect(monitor.rcWork));
  }
  Place(window, placed);
}

}  // namespace tarnwick::win32
