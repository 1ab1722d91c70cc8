// Form1 over the Windows API: the main window built from the design table. The window procedure
// only unpacks messages and hands them to small handlers; a click runs its command.
#pragma once

#include <windows.h>

#include <array>
#include <utility>
#include <vector>

#include "form1_design.h"
#include "gdi_font.h"
#include "win32_services.h"

namespace tarnwick::win32 {

class Form1Window {
 public:
  // Creates the window, hidden, laid out at its density, on the screen of its design place: at
  // that place, or moved just far enough to stand whole on the screen.
  explicit Form1Window(HINSTANCE instance);
  Form1Window(const Form1Window&) = delete;
  Form1Window& operator=(const Form1Window&) = delete;
  ~Form1Window();

  HWND Handle() const { return window_; }
  HINSTANCE Instance() const { return instance_; }
  HWND Control(ControlId id) const { return controls_[static_cast<std::size_t>(id)]; }
  int Dpi() const { return dpi_; }

  // Lays the controls out and makes their fonts for a density: at creation and whenever the
  // window moves to a screen of another density.
  void LayOut(int dpi);

  // Gives keyboard messages to the dialog manager (Tab, Shift+Tab, arrows). True if handled.
  bool TranslateDialogMessage(MSG& message);

  // The id of a control's child window. None is IDOK or IDCANCEL, which the dialog manager sends
  // for Enter and Esc.
  static int ChildId(ControlId id) { return kFirstChildId + static_cast<int>(id); }

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void CreateControls();
  static void SetUp(HWND child, const ControlDesign& design);
  void PlaceOnScreen();
  void OnCommand(int id, int notification);
  void OnActivate(bool active);
  void OnSetFocus();
  void OnNextControl(WPARAM which, bool isWindow);
  bool IsPushButton(HWND window) const;
  void OnDpiChanged(int dpi, const RECT& suggested);
  HFONT FontFor(const FontDesign* design);

  HINSTANCE instance_;
  HWND window_ = nullptr;
  std::array<HWND, kControlCount> controls_{};  // indexed by ControlId
  HWND focused_ = nullptr;                      // the control to give the focus back to on activation
  static constexpr int kFirstChildId = 100;

  int dpi_ = kDesignDpi;
  std::vector<std::pair<const FontDesign*, GdiFont>> fonts_;  // at dpi_
  Win32Services services_;
};

// Hands one message of the thread's queue on, as the program's loop does: keyboard messages go to
// Form1's dialog manager first (window may be null once Form1 is gone).
void DispatchThreadMessage(Form1Window* window, MSG& message);

// The program's message loop, until WM_QUIT; returns the exit code that came with it.
int RunMessageLoop(Form1Window& window);

// The density of a window's screen in dots per inch (96 where Windows cannot tell per window).
int DpiOfWindow(HWND window);

}  // namespace tarnwick::win32
