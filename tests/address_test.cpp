// The connection-address rule, as a table of cases.
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "connection_address.h"

namespace tarnwick {
namespace {

// One row of the table: what names the row in test output; prefix, port and choice go to
// ComposeAddress; expected is the whole address it must give.
struct AddressCase {
  const char* what;
  std::u16string prefix;
  std::u16string port;
  std::u16string choice;
  std::u16string expected;

  // Makes gtest print a failing row by its description rather than as the bytes of its u16strings.
  friend void PrintTo(const AddressCase& c, std::ostream* os) { *os << c.what; }
};

class ComposeAddressTest : public testing::TestWithParam<AddressCase> {};

// Every row has a non-empty prefix, so each must compose. The ASSERT stops the test before
// std::get would throw on an EmptyPrefix.
TEST_P(ComposeAddressTest, JoinsPrefixPortAndStoragePath) {
  const AddressCase& c = GetParam();
  const ConnectionAddress result = ComposeAddress(c.prefix, c.port, c.choice);
  ASSERT_TRUE(std::holds_alternative<std::u16string>(result));
  EXPECT_EQ(std::get<std::u16string>(result), c.expected);
}

const std::u16string kPrefix = u"ftp://192.168.31.7:";

INSTANTIATE_TEST_SUITE_P(
    Cases, ComposeAddressTest,
    testing::Values(
        AddressCase{"memory card", kPrefix, u"2121", u"内存卡", u"ftp://192.168.31.7:2121/sdcard1/"},
        AddressCase{"phone memory", kPrefix, u"2121", u"手机内存", u"ftp://192.168.31.7:2121/sdcard0/"},
        AddressCase{"other", kPrefix, u"2121", u"其它", u"ftp://192.168.31.7:2121/"},
        AddressCase{"empty choice", kPrefix, u"2121", u"", u"ftp://192.168.31.7:2121/"},
        AddressCase{"choice with a trailing space", kPrefix, u"2121", u"内存卡 ", u"ftp://192.168.31.7:2121/"},
        AddressCase{"choice with a leading space", kPrefix, u"2121", u" 手机内存", u"ftp://192.168.31.7:2121/"},
        AddressCase{"choice one character short", kPrefix, u"2121", u"内存", u"ftp://192.168.31.7:2121/"},
        AddressCase{"empty port", kPrefix, u"", u"内存卡", u"ftp://192.168.31.7:/sdcard1/"},
        AddressCase{"port out of range", kPrefix, u"99999", u"内存卡", u"ftp://192.168.31.7:99999/sdcard1/"},
        AddressCase{"port not a number", kPrefix, u"ab c", u"手机内存", u"ftp://192.168.31.7:ab c/sdcard0/"},
        AddressCase{"prefix without a colon", u"ftp://10.0.0.2", u"2121", u"内存卡", u"ftp://10.0.0.22121/sdcard1/"},
        AddressCase{"prefix of spaces only", u"   ", u"2121", u"其它", u"   2121/"},
        AddressCase{"prefix and port kept as typed", u"FTP://Phone:", u" 21\t", u"内存卡",
                    u"FTP://Phone: 21\t/sdcard1/"},
        AddressCase{"characters outside the BMP", u"ftp://\U0001F4F1:", u"\U00020000", u"其它",
                    u"ftp://\U0001F4F1:\U00020000/"},
        AddressCase{"embedded NUL", std::u16string(u"ftp://a\0b:", 10), u"1", u"内存卡",
                    std::u16string(u"ftp://a\0b:1/sdcard1/", 20)}),
    [](const testing::TestParamInfo<AddressCase>& info) { return "case" + std::to_string(info.index); });

// A single space is not refused: " " + "" + "/" (an empty choice gives the root) is " /".
TEST(ComposeAddress, RefusesOnlyTheEmptyPrefixWhateverThePortAndChoice) {
  EXPECT_EQ(ComposeAddress(u"", u"2121", u"内存卡"), ConnectionAddress(EmptyPrefix{}));
  EXPECT_EQ(ComposeAddress(u"", u"", u""), ConnectionAddress(EmptyPrefix{}));
  EXPECT_EQ(ComposeAddress(u"", u"x", u"手机内存"), ConnectionAddress(EmptyPrefix{}));
  EXPECT_EQ(ComposeAddress(u" ", u"", u""), ConnectionAddress(std::u16string(u" /")));
}

// A storage name written twice matches no entry, so it gives the root.
TEST(StoragePathFor, FollowsTheStorageTable) {
  EXPECT_EQ(StoragePathFor(u"内存卡"), u"/sdcard1/");
  EXPECT_EQ(StoragePathFor(u"手机内存"), u"/sdcard0/");
  EXPECT_EQ(StoragePathFor(u"其它"), u"/");
  EXPECT_EQ(StoragePathFor(u"内存卡内存卡"), u"/");
}

// 20000 characters, then "2121" and "/sdcard1/", with nothing cut off. std::get throws on a
// refusal, which fails the test as well.
TEST(ComposeAddress, KeepsAVeryLongPrefixWhole) {
  const std::u16string prefix(20000, u'a');
  const ConnectionAddress result = ComposeAddress(prefix, u"2121", u"内存卡");
  EXPECT_EQ(std::get<std::u16string>(result), prefix + u"2121/sdcard1/");
}

}  // namespace
}  // namespace tarnwick
