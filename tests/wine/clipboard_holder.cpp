// Another program holding the clipboard open: opens it, signals the event named on its command
// line, keeps the clipboard for the given milliseconds, closes it.
//   clipboard_holder MILLISECONDS EVENT-NAME
#include <windows.h>

#include <cwchar>

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return 2;
  const DWORD hold = static_cast<DWORD>(std::wcstol(argv[1], nullptr, 10));
  BOOL open = FALSE;
  for (int attempt = 0; attempt < 500 && !(open = OpenClipboard(nullptr)); ++attempt) Sleep(10);
  if (!open) return 1;
  const HANDLE held = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[2]);
  if (held != nullptr) {
    SetEvent(held);
    CloseHandle(held);
  }
  Sleep(hold);
  CloseClipboard();
  return 0;
}
