// Another Windows program on the clipboard, for the tests:
//   clipboard_tool hold HELD-EVENT RELEASE-EVENT LINGER-MS
//       opens the clipboard, signals HELD-EVENT, waits for RELEASE-EVENT, keeps the clipboard
//       LINGER-MS longer and closes it: a program that holds the clipboard for a while
//   clipboard_tool serve
//       answers commands from its input, one a line, with one line each:
//         set HEX   empties the clipboard and puts the text on it   -> "ok", or "busy"
//         get       the clipboard's text                             -> HEX, or "-" for none
//         codepage  the system's ANSI code page (936 Chinese, 1252 Western)
//         changes   the clipboard's sequence number, which every change by any program raises
//       HEX is the text in UTF-8, two hexadecimal digits a byte, so any text travels on one line.
#include <windows.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#include "windows_clipboard.h"

namespace {

int Hold(const wchar_t* heldName, const wchar_t* releaseName, DWORD lingerMs) {
  const HANDLE held = OpenEventW(EVENT_MODIFY_STATE, FALSE, heldName);
  const HANDLE release = OpenEventW(SYNCHRONIZE, FALSE, releaseName);
  if (held == nullptr || release == nullptr || !tarnwick::other_program::OpenClipboardWithin(5000)) return 1;
  SetEvent(held);
  WaitForSingleObject(release, INFINITE);
  Sleep(lingerMs);
  CloseClipboard();
  return 0;
}

std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (const unsigned char byte : bytes) {
    hex += digits[byte >> 4];
    hex += digits[byte & 15];
  }
  return hex;
}

std::string FromHex(const char* hex) {
  std::string bytes;
  for (; std::isxdigit(static_cast<unsigned char>(hex[0])) && std::isxdigit(static_cast<unsigned char>(hex[1]));
       hex += 2) {
    const char pair[3] = {hex[0], hex[1], 0};
    bytes += static_cast<char>(std::strtoul(pair, nullptr, 16));
  }
  return bytes;
}

std::wstring Utf8ToWide(const std::string& text) {
  if (text.empty()) return {};
  std::wstring wide(MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                      static_cast<int>(wide.size()));
  return wide;
}

std::string WideToUtf8(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), size, nullptr, nullptr);
  utf8.pop_back();  // the terminating NUL
  return utf8;
}

const char* Set(const std::wstring& text) {
  const std::u16string_view view(reinterpret_cast<const char16_t*>(text.data()), text.size());
  return tarnwick::other_program::PutClipboardText(view) ? "ok" : "busy";
}

std::string Get() {
  const tarnwick::other_program::ClipboardRead read = tarnwick::other_program::ReadClipboardText();
  if (!read.opened) return "busy";
  if (!read.hasText) return "-";
  return Hex(WideToUtf8(reinterpret_cast<const wchar_t*>(read.text.c_str())));
}

// Lines end in LF alone both ways: the standard handles are used as they are, with no C runtime
// text mode between.
void Answer(const std::string& line) {
  const std::string out = line + "\n";
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), out.data(), static_cast<DWORD>(out.size()), &written, nullptr);
}

int Serve() {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  std::string line;
  char buffer[4096];
  DWORD read = 0;
  while (ReadFile(input, buffer, sizeof(buffer), &read, nullptr) && read > 0) {
    for (DWORD i = 0; i < read; ++i) {
      if (buffer[i] != '\n') {
        line += buffer[i];
        continue;
      }
      if (line.rfind("set ", 0) == 0) {
        Answer(Set(Utf8ToWide(FromHex(line.c_str() + 4))));
      } else if (line == "get") {
        Answer(Get());
      } else if (line == "codepage") {
        Answer(std::to_string(GetACP()));
      } else if (line == "changes") {
        Answer(std::to_string(GetClipboardSequenceNumber()));
      } else {
        Answer("?");
      }
      line.clear();
    }
  }
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 5 && std::wcscmp(argv[1], L"hold") == 0) {
    return Hold(argv[2], argv[3], static_cast<DWORD>(std::wcstoul(argv[4], nullptr, 10)));
  }
  if (argc == 2 && std::wcscmp(argv[1], L"serve") == 0) return Serve();
  std::fputs("usage: clipboard_tool hold HELD-EVENT RELEASE-EVENT LINGER-MS | clipboard_tool serve\n", stderr);
  return 2;
}
