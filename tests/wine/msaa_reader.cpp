// Reads a window as a Windows screen reader does, through Microsoft Active Accessibility: the
// top-level window titled TITLE (its client object, which carries the window's name), then each of
// its child windows, one a line, as
//   window|child  CLASS  WINDOW-TEXT  NAME  ROLE
// fields separated by tabs, texts in UTF-8; an edit's class is Edit, or Edit.multiline. Exits 1
// when no such window is found.
//   msaa_reader TITLE
#include <windows.h>

#include <oleacc.h>

#include <string>

namespace {

std::string Utf8(const wchar_t* text) {
  if (text == nullptr) return "-";
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
  if (size > 1) WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
  return out;
}

void Write(const std::string& line) {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

// The accessible name and role of a window's object `object` (OBJID_WINDOW, OBJID_CLIENT).
void Describe(const char* kind, HWND window, LONG object) {
  wchar_t className[256] = L"";
  GetClassNameW(window, className, 256);
  if ((GetWindowLongW(window, GWL_STYLE) & ES_MULTILINE) != 0 && lstrcmpiW(className, L"Edit") == 0) {
    lstrcatW(className, L".multiline");
  }
  // Asked of the window itself: GetWindowText gives another program's edits no text.
  wchar_t text[1024] = L"";
  DWORD_PTR copied = 0;
  SendMessageTimeoutW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000, &copied);
  std::string name = "-", role = "-";
  IAccessible* accessible = nullptr;
  if (SUCCEEDED(AccessibleObjectFromWindow(window, static_cast<DWORD>(object), IID_IAccessible,
                                           reinterpret_cast<void**>(&accessible))) &&
      accessible != nullptr) {
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR accName = nullptr;
    if (SUCCEEDED(accessible->get_accName(self, &accName)) && accName != nullptr) {
      name = Utf8(accName);
      SysFreeString(accName);
    }
    VARIANT accRole;
    VariantInit(&accRole);
    if (SUCCEEDED(accessible->get_accRole(self, &accRole)) && accRole.vt == VT_I4) {
      wchar_t roleText[128] = L"";
      GetRoleTextW(static_cast<DWORD>(accRole.lVal), roleText, 128);
      role = Utf8(roleText);
    }
    accessible->Release();
  }
  Write(std::string(kind) + "\t" + Utf8(className) + "\t" + Utf8(text) + "\t" + name + "\t" + role + "\n");
}

BOOL CALLBACK EachChild(HWND child, LPARAM) {
  if (GetParent(child) != nullptr) Describe("child", child, OBJID_CLIENT);
  return TRUE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  CoInitialize(nullptr);
  const HWND window = FindWindowW(nullptr, argv[1]);
  if (window == nullptr) return 1;
  Describe("window", window, OBJID_CLIENT);
  EnumChildWindows(window, EachChild, 0);
  CoUninitialize();
  return 0;
}
