// The connection-address rule: prefix + port + storage path, or the refusal of an empty prefix.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <variant>

namespace tarnwick {

// A storage the user can choose, by the name Combo1 lists it under, and its path on the phone.
struct Storage {
  std::u16string_view name;
  std::u16string_view path;
};

// The storages with a path of their own, in the order Combo1 lists them, and the last entry of
// the list, whose path any other text gives too. A new storage is one more line here.
inline constexpr std::array kStorages{
    Storage{u"内存卡", u"/sdcard1/"},    // the memory card
    Storage{u"手机内存", u"/sdcard0/"},  // the phone's own memory
};
inline constexpr Storage kOtherStorage{u"其它", u"/"};

// The refusal: the address prefix was the empty text.
struct EmptyPrefix {
  bool operator==(const EmptyPrefix&) const = default;
};

// Either the composed ftp address, or EmptyPrefix.
using ConnectionAddress = std::variant<std::u16string, EmptyPrefix>;

// The path of a storage choice: a name of kStorages gives its path; any other text, compared
// exactly and case-sensitively, gives kOtherStorage's, the root "/".
std::u16string_view StoragePathFor(std::u16string_view choice);

// Joins prefix, port and the choice's storage path with nothing added or checked between them.
// Refuses only a prefix of length zero.
ConnectionAddress ComposeAddress(std::u16string_view prefix, std::u16string_view port, std::u16string_view choice);

}  // namespace tarnwick
