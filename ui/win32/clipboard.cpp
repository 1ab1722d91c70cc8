// Puts a text on the Windows clipboard as CF_UNICODETEXT, waiting briefly for another program
// that holds the clipboard open.
#include "clipboard.h"

#include <cstring>

namespace tarnwick::win32 {

namespace {

// With 20 tries and 25 ms between them, 19 sleeps run, so a held clipboard is given up after about
// 475 ms.
constexpr int kOpenTries = 20;
constexpr DWORD kOpenRetryMilliseconds = 25;  // half a second in all

// Opens the clipboard on construction, retrying while another program holds it, and closes it on
// destruction only if some attempt succeeded.
class OpenedClipboard {
 public:
  explicit OpenedClipboard(HWND owner) {
    for (int attempt = 0; attempt < kOpenTries && !open_; ++attempt) {
      if (attempt > 0) Sleep(kOpenRetryMilliseconds);
      open_ = OpenClipboard(owner) != FALSE;
    }
  }
  OpenedClipboard(const OpenedClipboard&) = delete;
  OpenedClipboard& operator=(const OpenedClipboard&) = delete;
  ~OpenedClipboard() {
    if (open_) CloseClipboard();
  }
  bool IsOpen() const { return open_; }

 private:
  bool open_ = false;
};

// Movable global memory, freed unless handed over to the clipboard.
class GlobalMemory {
 public:
  explicit GlobalMemory(SIZE_T bytes) : memory_(GlobalAlloc(GMEM_MOVEABLE, bytes)) {}
  GlobalMemory(const GlobalMemory&) = delete;
  GlobalMemory& operator=(const GlobalMemory&) = delete;
  ~GlobalMemory() {
    if (memory_ != nullptr) GlobalFree(memory_);
  }
  HGLOBAL Get() const { return memory_; }
  // Keeps the destructor from freeing a handle whose ownership has passed on.
  void HandOver() { memory_ = nullptr; }

 private:
  HGLOBAL memory_;
};

// Keeps the memory locked while in scope; a failed lock leaves Data null and nothing to unlock.
class LockedMemory {
 public:
  explicit LockedMemory(HGLOBAL memory) : memory_(memory), data_(GlobalLock(memory)) {}
  LockedMemory(const LockedMemory&) = delete;
  LockedMemory& operator=(const LockedMemory&) = delete;
  ~LockedMemory() {
    if (data_ != nullptr) GlobalUnlock(memory_);
  }
  void* Data() const { return data_; }

 private:
  HGLOBAL memory_;
  void* data_;
};

}  // namespace

bool PutTextOnClipboard(HWND owner, std::u16string_view text) {
  const OpenedClipboard clipboard(owner);
  if (!clipboard.IsOpen() || !EmptyClipboard()) return false;

  // One more UTF-16 unit for the terminating null: a five-unit text takes (5 + 1) × 2 = 12 bytes.
  GlobalMemory memory((text.size() + 1) * sizeof(char16_t));
  if (memory.Get() == nullptr) return false;
  {
    // The block unlocks the memory before SetClipboardData takes it.
    const LockedMemory locked(memory.Get());
    if (locked.Data() == nullptr) return false;
    std::memcpy(locked.Data(), text.data(), text.size() * sizeof(char16_t));
    static_cast<char16_t*>(locked.Data())[text.size()] = u'\0';
  }
  // On failure the handle is still ours, so GlobalMemory frees it on return.
  if (SetClipboardData(CF_UNICODETEXT, memory.Get()) == nullptr) return false;
  memory.HandOver();  // the clipboard owns it now
  return true;
}

}  // namespace tarnwick::win32
