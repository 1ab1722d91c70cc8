// The connection-address rule: prefix + port + storage path, or the refusal of an empty prefix.
#pragma once

#include <string>
#include <string_view>
#include <variant>

namespace tarnwick {

// The refusal: the address prefix was the empty text.
struct EmptyPrefix {
  bool operator==(const EmptyPrefix&) const = default;
};

// Either the composed ftp address, or EmptyPrefix.
using ConnectionAddress = std::variant<std::u16string, EmptyPrefix>;

// The path of a storage choice: "内存卡" (memory card) and "手机内存" (phone memory) have their
// own; any other text, compared exactly and case-sensitively, gives the root "/".
std::u16string_view StoragePathFor(std::u16string_view choice);

// Joins prefix, port and the choice's storage path with nothing added or checked between them.
// Refuses only a prefix of length zero.
ConnectionAddress ComposeAddress(std::u16string_view prefix, std::u16string_view port, std::u16string_view choice);

}  // namespace tarnwick
