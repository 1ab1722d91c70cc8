// libFuzzer target for the address rule. The input is split into prefix, port and storage choice
// (UTF-16 code units, any values, separated by the code unit 0xFFFF), and the result must keep
// the rule's promises whatever the texts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <variant>

#include "connection_address.h"

namespace {

void Require(bool promise) {
  if (!promise) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::u16string parts[3];
  int part = 0;
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    const char16_t unit = static_cast<char16_t>(data[i] | data[i + 1] << 8);
    if (unit == 0xFFFF && part < 2) {
      ++part;
    } else {
      parts[part] += unit;
    }
  }
  const std::u16string& prefix = parts[0];
  const std::u16string& port = parts[1];
  const std::u16string& choice = parts[2];

  const std::u16string_view path = tarnwick::StoragePathFor(choice);
  Require(path == u"/sdcard1/" || path == u"/sdcard0/" || path == u"/");
  Require((path == u"/sdcard1/") == (choice == u"内存卡"));
  Require((path == u"/sdcard0/") == (choice == u"手机内存"));

  const tarnwick::ConnectionAddress result = tarnwick::ComposeAddress(prefix, port, choice);
  if (prefix.empty()) {
    Require(std::holds_alternative<tarnwick::EmptyPrefix>(result));
    return 0;
  }
  const auto* address = std::get_if<std::u16string>(&result);
  Require(address != nullptr);
  // The three texts, whole and in order, with nothing between or around them.
  Require(address->size() == prefix.size() + port.size() + path.size());
  Require(address->compare(0, prefix.size(), prefix) == 0);
  Require(address->compare(prefix.size(), port.size(), port) == 0);
  Require(address->compare(prefix.size() + port.size(), path.size(), path) == 0);
  return 0;
}
