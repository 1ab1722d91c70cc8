// Win32's lowest floor for the benchmark: a window with one static label, nothing else.
#include <windows.h>


namespace {

// Window procedure: WM_DESTROY posts the quit message, which makes GetMessageW return 0 and ends
// the loop in wWinMain; every other message gets the default handling.
LRESULT CALLBACK BareProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = BareProc;
  windowClass.hInstance = instance;
  // A system colour index plus one is how a class background names a system colour rather than a
  // brush.
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = L"Bare";
  RegisterClassExW(&windowClass);
  // The same place and size as the label window in bare_qt.cpp.
  const HWND window = CreateWindowExW(0, L"Bare", L"Bare", WS_OVERLAPPEDWINDOW, 502, 291, 343, 246, nullptr, nullptr,
                                      instance, nullptr);
  CreateWindowExW(0, L"STATIC", L"Bare", WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, window, nullptr, instance, nullptr);
  ShowWindow(window, showCommand);
  MSG message;
  // The loop ends on WM_QUIT, where GetMessageW returns 0, and also on its error value of -1.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}
