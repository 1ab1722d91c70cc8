// The floors of Win32 for the benchmark: a window with one static label, nothing else. Built twice:
// plain (the system's own floor) and, with BARE_CHINESE, as a Chinese program with visual styles
// is: Common Controls 6 through the manifest in bare_chinese.rc, and a Chinese label in 宋体.
#include <windows.h>

#ifdef BARE_CHINESE
#include <commctrl.h>
#endif

namespace {

LRESULT CALLBACK BareProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
#ifdef BARE_CHINESE
  const INITCOMMONCONTROLSEX commonControls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&commonControls);
#endif
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = BareProc;
  windowClass.hInstance = instance;
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = L"Bare";
  RegisterClassExW(&windowClass);
  const HWND window = CreateWindowExW(0, L"Bare", L"Bare", WS_OVERLAPPEDWINDOW, 502, 291, 343, 246, nullptr, nullptr,
                                      instance, nullptr);
#ifdef BARE_CHINESE
  const HWND label = CreateWindowExW(0, L"STATIC", L"端口号", WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, window, nullptr,
                                     instance, nullptr);
  const HFONT font = CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET, OUT_DEFAULT_PRECIS,
                                 CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"SimSun");
  SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
#else
  CreateWindowExW(0, L"STATIC", L"Bare", WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, window, nullptr, instance, nullptr);
#endif
  ShowWindow(window, showCommand);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}
