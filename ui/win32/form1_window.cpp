// Form1 over the Windows API: the main window built from the design table. The window procedure
// only unpacks messages and hands them to small handlers; a click runs its command. Where it opens
// is window_placement's; the dialogs and the clipboard the commands use are win32_services'.
#include "form1_window.h"

#include <commctrl.h>

#include <vector>

#include "commands.h"
#include "form1_design.h"
#include "resource_ids.h"
#include "win32_system.h"
#include "win32_text.h"
#include "window_placement.h"

namespace tarnwick::win32 {

namespace {

constexpr wchar_t kWindowClass[] = L"Tarnwick.Form1";

// Windows 10 and later give each window its own density; older ones one for the whole desktop.
using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);

RECT TwipsToRect(const TwipRect& twips, int dpi) {
  const PixelRect rect = TwipsToPixels(twips, dpi);
  return {rect.left, rect.top, rect.left + rect.width, rect.top + rect.height};
}

struct ChildClass {
  const wchar_t* name;
  DWORD style;
  DWORD extendedStyle;
};

ChildClass ChildClassOf(ControlKind kind) {
  switch (kind) {
    case ControlKind::Label:
      return {L"STATIC", SS_LEFT | SS_NOPREFIX, 0};  // SS_LEFT wraps long captions
    case ControlKind::TextBox:
      return {L"EDIT", ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE};
    case ControlKind::MultiLineTextBox:
      return {L"EDIT", ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_TABSTOP, WS_EX_CLIENTEDGE};
    case ControlKind::ComboBox:
      return {L"COMBOBOX", CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP, 0};
    case ControlKind::PushButton:
      return {L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 0};
  }
  return {L"STATIC", 0, 0};
}

// A drop-down combo box's height includes its open list: room for its entries and a few more.
constexpr int kComboListRows = 6;

void RegisterForm1Class(HINSTANCE instance, WNDPROC procedure) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = instance;
  windowClass.hIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_TARNWICK), IMAGE_ICON,
                                                    GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
  windowClass.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_TARNWICK), IMAGE_ICON,
                                                      GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kWindowClass;
  RegisterClassExW(&windowClass);
}

}  // namespace

void DispatchThreadMessage(Form1Window* window, MSG& message) {
  if (window != nullptr && window->TranslateDialogMessage(message)) return;
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

int RunMessageLoop(Form1Window& window) {
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchThreadMessage(&window, message);
  return static_cast<int>(message.wParam);
}

int DpiOfWindow(HWND window) {
  const auto getDpiForWindow = SystemFunction<GetDpiForWindowFunction>(L"user32.dll", "GetDpiForWindow");
  if (getDpiForWindow != nullptr) {
    if (const UINT dpi = getDpiForWindow(window)) return static_cast<int>(dpi);
  }
  const HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : kDesignDpi;
}

Form1Window::Form1Window(HINSTANCE instance) : instance_(instance), services_(*this) {
  const INITCOMMONCONTROLSEX commonControls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&commonControls);
  RegisterForm1Class(instance, WindowProc);
  const std::wstring caption = ToWide(Form1Design().caption);
  CreateWindowExW(0, kWindowClass, caption.c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                  CW_USEDEFAULT, nullptr, nullptr, instance, this);
  if (window_ == nullptr) return;
  CreateControls();
  LayOut(DpiOfWindow(window_));
  PlaceOnScreen();
  focused_ = Control(TabOrder().front()->id);
}

Form1Window::~Form1Window() {
  if (window_ != nullptr) {
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);  // a window destroyed with its owner ends no program
    DestroyWindow(window_);
  }
}

void Form1Window::CreateControls() {
  const FormDesign& form = Form1Design();
  // Windows are created in tab order, since the dialog manager tabs in creation order; a label
  // goes just before the input it names, which is how screen readers find an input's name.
  std::vector<const ControlDesign*> order;
  for (const ControlDesign* input : TabOrder()) {
    for (const ControlDesign& label : form.controls) {
      if (label.labelFor != nullptr && *label.labelFor == input->id) order.push_back(&label);
    }
    order.push_back(input);
  }
  for (const ControlDesign& control : form.controls) {
    if (!TakesFocus(control) && control.labelFor == nullptr) order.push_back(&control);
  }

  for (const ControlDesign* design : order) {
    const ChildClass childClass = ChildClassOf(design->kind);
    const std::wstring text = ToWide(design->text);
    const HWND child = CreateWindowExW(
        childClass.extendedStyle, childClass.name, text.c_str(), WS_CHILD | WS_VISIBLE | childClass.style, 0, 0, 0, 0,
        window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(ChildId(design->id))), instance_, nullptr);
    SetUp(child, *design);
    controls_[static_cast<std::size_t>(design->id)] = child;
  }
}

// Text of any length in the text boxes and the combo box's field (an edit control takes 30,000 or
// 32,767 characters unless told otherwise: 0 lifts the limit), and the combo box's list, whose
// entry shown at start is its current one, so that Up and Down step from it.
void Form1Window::SetUp(HWND child, const ControlDesign& design) {
  switch (design.kind) {
    case ControlKind::TextBox:
    case ControlKind::MultiLineTextBox:
      SendMessageW(child, EM_SETLIMITTEXT, 0, 0);
      break;
    case ControlKind::ComboBox: {
      SendMessageW(child, CB_LIMITTEXT, 0, 0);
      LRESULT shown = CB_ERR;
      for (const std::u16string_view entry : design.list) {
        const LRESULT index = SendMessageW(child, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ToWide(entry).c_str()));
        if (entry == design.text) shown = index;
      }
      if (shown != CB_ERR) {
        SendMessageW(child, CB_SETCURSEL, static_cast<WPARAM>(shown), 0);
      } else {
        SetWindowTextW(child, ToWide(design.text).c_str());
      }
      break;
    }
    case ControlKind::Label:
    case ControlKind::PushButton:
      break;
  }
}

HFONT Form1Window::FontFor(const FontDesign* design) {
  for (const auto& [made, font] : fonts_) {
    if (made == design) return font.Handle();
  }
  fonts_.emplace_back(design, GdiFont(*design, dpi_));
  return fonts_.back().second.Handle();
}

void Form1Window::LayOut(int dpi) {
  dpi_ = dpi;
  std::vector<std::pair<const FontDesign*, GdiFont>> oldFonts = std::move(fonts_);  // in use until replaced
  fonts_.clear();
  const FormDesign& form = Form1Design();
  for (const ControlDesign& design : form.controls) {
    const HWND child = Control(design.id);
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(FontFor(design.font ? design.font : &form.defaultFont)),
                 FALSE);
    const RECT rect = TwipsToRect(design.rect, dpi);
    int height = rect.bottom - rect.top;
    if (design.kind == ControlKind::ComboBox) height *= kComboListRows;
    MoveWindow(child, rect.left, rect.top, rect.right - rect.left, height, TRUE);
  }
  InvalidateRect(window_, nullptr, TRUE);
}

void Form1Window::PlaceOnScreen() {
  PlaceOnDesktop(window_, static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_STYLE)),
                 TwipsToRect(Form1Design().client, dpi_), dpi_);
}

LRESULT CALLBACK Form1Window::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<Form1Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<Form1Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (message == WM_NCDESTROY && self != nullptr) {
    self->window_ = nullptr;
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    self = nullptr;
  }
  return self != nullptr ? self->HandleMessage(message, wParam, lParam)
                         : DefWindowProcW(window, message, wParam, lParam);
}

LRESULT Form1Window::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      OnCommand(LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_ACTIVATE:
      OnActivate(LOWORD(wParam) != WA_INACTIVE);
      return 0;
    case WM_SETFOCUS:
      OnSetFocus();
      return 0;
    case WM_NEXTDLGCTL:
      OnNextControl(wParam, LOWORD(lParam) != 0);
      return 0;
    case WM_DPICHANGED:
      OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

// Runs the command of the button clicked. The dialog manager (IsDialogMessage, in the message
// loop) also sends IDOK for Enter and IDCANCEL for Esc when no button takes them; no control has
// either id, so they run nothing: the form has no default and no cancel button.
void Form1Window::OnCommand(int id, int notification) {
  if (notification != BN_CLICKED) return;
  for (const ButtonCommand& binding : ButtonCommands()) {
    if (id == ChildId(binding.button)) {
      binding.command(services_);
      return;
    }
  }
}

bool Form1Window::IsPushButton(HWND window) const {
  for (const ButtonCommand& binding : ButtonCommands()) {
    if (Control(binding.button) == window) return true;
  }
  return false;
}

// Keys sent to the window reach the control that had the focus when the window was last left.
void Form1Window::OnActivate(bool active) {
  if (!active) {
    const HWND focus = GetFocus();
    if (focus != nullptr && IsChild(window_, focus)) focused_ = focus;
  }
}

void Form1Window::OnSetFocus() {
  if (focused_ != nullptr && IsWindow(focused_)) SetFocus(focused_);
}

// A multi-line edit asks its parent to move the focus on Tab, as it would ask a dialog. The focus
// only ever goes to a control that takes it: never to a label.
void Form1Window::OnNextControl(WPARAM which, bool isWindow) {
  const HWND target = isWindow ? reinterpret_cast<HWND>(which) : GetNextDlgTabItem(window_, GetFocus(), which != 0);
  if (target == nullptr || (GetWindowLongW(target, GWL_STYLE) & WS_TABSTOP) == 0) return;
  SetFocus(target);
  if (SendMessageW(target, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessageW(target, EM_SETSEL, 0, -1);
}

bool Form1Window::TranslateDialogMessage(MSG& message) {
  if (message.message == WM_KEYDOWN && IsPushButton(message.hwnd)) {
    switch (message.wParam) {
      case VK_RETURN:
        // Enter presses the button that has the focus, as Space does (the button itself
        // handles Space).
        SendMessageW(message.hwnd, BM_CLICK, 0, 0);
        return true;
      case VK_LEFT:
      case VK_UP:
      case VK_RIGHT:
      case VK_DOWN:
        // The arrows move the focus along the tab order, as Shift+Tab and Tab do. (The dialog
        // manager would move it to the next window of any kind, a label too.)
        if (const HWND next =
                GetNextDlgTabItem(window_, message.hwnd, message.wParam == VK_LEFT || message.wParam == VK_UP)) {
          SetFocus(next);
        }
        return true;
    }
  }
  // Esc belongs to no command. A multi-line edit would pass it on as WM_CLOSE, which here would
  // end the program, so it stops here.
  if (message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE && message.hwnd == Control(ControlId::Text2)) {
    return true;
  }
  return IsDialogMessageW(window_, &message) != FALSE;
}

// Windows suggests a rectangle of the window's new size where the move took it.
void Form1Window::OnDpiChanged(int dpi, const RECT& suggested) {
  LayOut(dpi);
  PlaceAsSuggested(window_, suggested);
}

}  // namespace tarnwick::win32
