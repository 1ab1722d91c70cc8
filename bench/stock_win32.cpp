// The Win32 floor of the benchmark: a window with Form1's eleven controls as any Win32 program
// would make them (the same system controls at the same places, with the same texts and fonts,
// and the same manifest as Tarnwick.exe, the first field holding the keyboard focus as in any
// form), and nothing else: no icon, no tab handling, no placement. What Tarnwick.exe takes beyond
// this is what the program itself adds to starting up.
#include <windows.h>

#include <commctrl.h>

#include <string>
#include <utility>

#include "form1_design.h"

namespace {

tarnwick::PixelRect Pixels(const tarnwick::TwipRect& twips) {
  return tarnwick::TwipsToPixels(twips, tarnwick::kDesignDpi);
}

HWND firstField = nullptr;

// One font for each font of the design, made when first asked for.
HFONT Song(const tarnwick::FontDesign& design) {
  static std::pair<const tarnwick::FontDesign*, HFONT> made[tarnwick::kControlCount + 1];
  auto* font = made;
  while (font->first != nullptr && font->first != &design) ++font;
  if (font->first == &design) return font->second;
  const std::wstring face(design.englishFace.begin(), design.englishFace.end());
  *font = {&design, nullptr};
  return font->second = CreateFontW(-MulDiv(design.tenthsOfPoint, tarnwick::kDesignDpi, 720), 0, 0, 0, design.weight,
                                    FALSE, FALSE, FALSE, static_cast<DWORD>(design.charset), OUT_DEFAULT_PRECIS,
                                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face.c_str());
}

LRESULT CALLBACK StockProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  if (message == WM_SETFOCUS && firstField != nullptr) {
    SetFocus(firstField);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
  using tarnwick::ControlKind;
  const INITCOMMONCONTROLSEX commonControls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&commonControls);
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = StockProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = L"Stock";
  RegisterClassExW(&windowClass);

  const tarnwick::FormDesign& form = tarnwick::Form1Design();
  const tarnwick::PixelRect client = Pixels(form.client);
  RECT frame{client.left, client.top, client.left + client.width, client.top + client.height};
  AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
  const HWND window =
      CreateWindowExW(0, L"Stock", L"Stock", WS_OVERLAPPEDWINDOW, frame.left, frame.top, frame.right - frame.left,
                      frame.bottom - frame.top, nullptr, nullptr, instance, nullptr);
  for (const tarnwick::ControlDesign& design : form.controls) {
    const wchar_t* kind = L"STATIC";
    DWORD style = 0, extendedStyle = 0;
    const tarnwick::PixelRect rect = Pixels(design.rect);
    int height = rect.height;
    switch (design.kind) {
      case ControlKind::Label:
        break;
      case ControlKind::TextBox:
        kind = L"EDIT", style = ES_AUTOHSCROLL | WS_TABSTOP, extendedStyle = WS_EX_CLIENTEDGE;
        break;
      case ControlKind::MultiLineTextBox:
        kind = L"EDIT", style = ES_MULTILINE | WS_TABSTOP, extendedStyle = WS_EX_CLIENTEDGE;
        break;
      case ControlKind::ComboBox:
        kind = L"COMBOBOX", style = CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP, height *= 6;
        break;
      case ControlKind::PushButton:
        kind = L"BUTTON", style = BS_PUSHBUTTON | WS_TABSTOP;
        break;
    }
    const std::wstring text(design.text.begin(), design.text.end());
    const HWND control = CreateWindowExW(extendedStyle, kind, text.c_str(), WS_CHILD | WS_VISIBLE | style, rect.left,
                                         rect.top, rect.width, height, window, nullptr, instance, nullptr);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(Song(design.font ? *design.font : form.defaultFont)),
                 FALSE);
    for (const std::u16string_view entry : design.list) {
      const std::wstring item(entry.begin(), entry.end());
      SendMessageW(control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
    }
    if (!design.list.empty()) SendMessageW(control, CB_SETCURSEL, 0, 0);
    if (design.tabIndex == 0) firstField = control;
  }
  ShowWindow(window, showCommand);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}
