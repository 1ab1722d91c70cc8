// Tarnwick.exe is built without exceptions: nothing in it throws or catches one. Where the C++
// library would throw (memory runs out; a string would outgrow what memory can hold), the program
// ends at once instead, as an exception that nothing catches would end it. Defining these here
// keeps the library's exception machinery, and all that it pulls in (the unwinder, type
// information, message formatting), out of the program, which would otherwise be mostly that
// machinery (tests/wine/check_size.sh holds the program to its size). No supported
// switch of the toolchain does the same (-fno-exceptions changes only our own code; the library's
// templates still call these functions, whose library versions throw). The std::__throw_* names
// are libstdc++'s own: tests/wine/check_runtime.sh fails when the toolchain calls a different set.
#include <cstdlib>
#include <new>
#include <string>

void* operator new(std::size_t size) {
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  std::abort();
}

void operator delete(void* memory) noexcept { std::free(memory); }

void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace std {

void __throw_bad_alloc() { std::abort(); }

void __throw_bad_array_new_length() { std::abort(); }

void __throw_length_error(const char*) { std::abort(); }

}  // namespace std
