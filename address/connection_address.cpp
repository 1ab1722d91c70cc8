// The connection-address rule: prefix + port + storage path, or the refusal of an empty prefix.
#include "connection_address.h"

namespace tarnwick {

std::u16string_view StoragePathFor(std::u16string_view choice) {
  for (const Storage& storage : kStorages) {
    if (choice == storage.name) return storage.path;
  }
  return kOtherStorage.path;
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
