// The modal text prompt: a message, an answer field holding a default answer, OK and Cancel.
#include "prompt_dialog.h"

#include "resource_ids.h"
#include "win32_system.h"
#include "win32_text.h"

namespace tarnwick::win32 {

namespace {

struct PromptState {
  HFONT font;
  std::wstring message;
  std::wstring title;
  std::wstring defaultAnswer;
  std::u16string answer;
};

// OK and Cancel take the captions Windows gives its own message boxes, in the user's language.
// MB_GetString gives them (user32 exports it without declaring it in its header): its argument
// is the button's id less one, 0 for OK and 1 for Cancel. Where the system lacks it (Wine), the
// buttons keep the template's captions, those of the program's own language: 确定 and 取消.
void UseSystemButtonCaptions(HWND dialog) {
  using GetStringFunction = LPCWSTR(WINAPI*)(UINT);
  const auto getString = SystemFunction<GetStringFunction>(L"user32.dll", "MB_GetString");
  if (getString == nullptr) return;
  for (const int button : {IDOK, IDCANCEL}) {
    if (const LPCWSTR caption = getString(static_cast<UINT>(button - 1))) {
      SetDlgItemTextW(dialog, button, caption);
    }
  }
}

INT_PTR CALLBACK PromptProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = reinterpret_cast<PromptState*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      state = reinterpret_cast<PromptState*>(lParam);
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      SetWindowTextW(dialog, state->title.c_str());
      for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(state->font), FALSE);
      }
      SetDlgItemTextW(dialog, IDC_PROMPT_MESSAGE, state->message.c_str());
      const HWND answer = GetDlgItem(dialog, IDC_PROMPT_ANSWER);
      SendMessageW(answer, EM_SETLIMITTEXT, 0, 0);  // as long as the user likes
      SetWindowTextW(answer, state->defaultAnswer.c_str());
      SendMessageW(answer, EM_SETSEL, 0, -1);
      UseSystemButtonCaptions(dialog);
      SetFocus(answer);
      return FALSE;  // the focus is set
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          state->answer = WindowText(GetDlgItem(dialog, IDC_PROMPT_ANSWER));
          EndDialog(dialog, IDOK);
          return TRUE;
        case IDCANCEL:  // also the frame's close button and Esc
          state->answer.clear();
          EndDialog(dialog, IDCANCEL);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

}  // namespace

std::u16string ShowPrompt(HINSTANCE instance, HWND owner, HFONT font, std::u16string_view message,
                          std::u16string_view title, std::u16string_view defaultAnswer) {
  PromptState state{font, ToWide(message), ToWide(title), ToWide(defaultAnswer), {}};
  DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_PROMPT), owner, PromptProc, reinterpret_cast<LPARAM>(&state));
  return state.answer;
}

}  // namespace tarnwick::win32
