// The connection-address rule: prefix + port + storage path, or the refusal of an empty prefix.
#include "connection_address.h"

#include <array>
#include <utility>

namespace tarnwick {

namespace {

// Checked in this order; the first exact match wins.
constexpr std::array<std::pair<std::u16string_view, std::u16string_view>, 2> kStorageTable{{
    {u"内存卡", u"/sdcard1/"},
    {u"手机内存", u"/sdcard0/"},
}};

constexpr std::u16string_view kOtherStoragePath = u"/";

}  // namespace

std::u16string_view StoragePathFor(std::u16string_view choice) {
  for (const auto& [storage, path] : kStorageTable) {
    if (choice == storage) return path;
  }
  return kOtherStoragePath;
}

ConnectionAddress ComposeAddress(std::u16string_view prefix, std::u16string_view port, std::u16string_view choice) {
  if (prefix.empty()) return EmptyPrefix{};
  const std::u16string_view path = StoragePathFor(choice);
  std::u16string address;
  address.reserve(prefix.size() + port.size() + path.size());
  address.append(prefix).append(port).append(path);
  return address;
}

}  // namespace tarnwick
