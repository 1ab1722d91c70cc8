// The four commands against a recording fake of the services: what the user sees, in order.
#include <gtest/gtest.h>

#include "commands.h"
#include "expected_pixels.h"
#include "recording_services.h"

namespace tarnwick {
namespace {

using Kind = RecordedCall::Kind;

bool IsPrivateIpv4Prefix(std::u16string_view prefix) {
  const std::u16string_view scheme = u"ftp://";
  if (!prefix.starts_with(scheme) || !prefix.ends_with(u":")) return false;
  std::u16string_view host = prefix.substr(scheme.size(), prefix.size() - scheme.size() - 1);
  int octets[4];
  for (int& octet : octets) {
    std::size_t digits = 0;
    octet = 0;
    // The cap of three digits makes "1234" read as 123 and then fail, because '4' is not a dot.
    while (digits < host.size() && host[digits] >= u'0' && host[digits] <= u'9' && digits < 3) {
      octet = octet * 10 + (host[digits] - u'0');
      ++digits;
    }
    // host[0] is still the first digit of this octet, so "01" is refused while "0" alone passes.
    if (digits == 0 || octet > 255 || (digits > 1 && host[0] == u'0')) return false;
    host.remove_prefix(digits);
    // Compared by address to spot the last octet, after which no dot may follow.
    if (&octet != &octets[3]) {
      if (host.empty() || host[0] != u'.') return false;
      host.remove_prefix(1);
    }
  }
  // Anything left after the fourth octet, such as a port, refuses the prefix.
  if (!host.empty()) return false;
  return octets[0] == 10 || (octets[0] == 172 && octets[1] >= 16 && octets[1] <= 31) ||
         (octets[0] == 192 && octets[1] == 168);
}

// Text1 and Combo1 are not set here, so the 2121 and /sdcard1/ in the result come from what the
// services start with. The first Write empties Text2, the prompt offers the default prefix, and
// the second Write and the Clipboard call carry the address.
TEST(Compute, DefaultAnswerWithDesignValuesGivesTheMemoryCardAddress) {
  RecordingServices services;
  services.texts[ControlId::Text2] = u"an address typed by hand";
  Compute(services);

  ASSERT_EQ(services.Kinds(), (std::vector{Kind::Write, Kind::Prompt, Kind::Write, Kind::Clipboard}));
  const RecordedCall& prompt = services.calls[1];
  EXPECT_EQ(prompt.text, kPromptMessage);
  EXPECT_EQ(prompt.title, kPromptTitle);
  EXPECT_EQ(prompt.extra, expected::kDefaultPrefix);
  // Checks the expected constant itself, not what Compute did with it.
  EXPECT_TRUE(IsPrivateIpv4Prefix(expected::kDefaultPrefix)) << "the expected prefix itself is a private IPv4 address";
  EXPECT_EQ(prompt.text2AtCall, u"") << "Text2 is emptied before the prompt shows";

  EXPECT_EQ(services.texts[ControlId::Text2], u"ftp://192.168.1.100:2121/sdcard1/");
  EXPECT_EQ(services.clipboard, u"ftp://192.168.1.100:2121/sdcard1/");
}

// An empty answer stops at the error box. There is no second Write and no Clipboard call, so Text2
// stays as the first Write left it (empty) and the other controls keep their texts.
TEST(Compute, EmptyAnswerShowsTheErrorBoxAndTouchesNothingElse) {
  RecordingServices services;
  services.texts[ControlId::Text2] = u"ftp://10.0.0.1:2121/sdcard1/";
  services.texts[ControlId::Text1] = u"8080";
  services.texts[ControlId::Combo1] = u"手机内存";
  services.promptAnswer = u"";
  Compute(services);

  ASSERT_EQ(services.Kinds(), (std::vector{Kind::Write, Kind::Prompt, Kind::Message}));
  const RecordedCall& error = services.calls[2];
  EXPECT_EQ(error.text, kEmptyPrefixMessage);
  EXPECT_EQ(error.title, kErrorTitle);
  EXPECT_EQ(error.icon, MessageIcon::Error);
  EXPECT_EQ(services.texts[ControlId::Text2], u"");
  EXPECT_EQ(services.texts[ControlId::Text1], u"8080");
  EXPECT_EQ(services.texts[ControlId::Combo1], u"手机内存");
  EXPECT_FALSE(services.clipboard.has_value());
}

TEST(Compute, ReadsThePortFromText1AndTheChoiceFromCombo1) {
  struct Row {
    std::u16string port, choice, expected;
  };
  // An empty port leaves nothing between "P:" and "/". A trailing space on the choice falls to the
  // root.
  for (const Row& row : {Row{u"2121", u"手机内存", u"P:2121/sdcard0/"}, Row{u"21", u"其它", u"P:21/"},
                         Row{u"", u"内存卡 ", u"P:/"}, Row{u"2121", u"内存卡", u"P:2121/sdcard1/"}}) {
    RecordingServices services;
    services.texts[ControlId::Text1] = row.port;
    services.texts[ControlId::Combo1] = row.choice;
    services.promptAnswer = u"P:";
    Compute(services);
    EXPECT_EQ(services.texts[ControlId::Text2], row.expected);
    EXPECT_EQ(services.clipboard, row.expected);
  }
}

// The clipboard gets what Text2 reads back after writeFilter, not the composed text: "21\n21"
// comes back as "21 21".
TEST(Compute, CopiesWhatText2HoldsAfterWriting) {
  RecordingServices services;
  services.promptAnswer = u"ftp://h:";
  // A box that turns line breaks into spaces, as some edit controls do.
  services.writeFilter = [](ControlId, std::u16string_view text) {
    std::u16string kept(text);
    for (char16_t& c : kept) c = c == u'\n' ? u' ' : c;
    return kept;
  };
  services.texts[ControlId::Text1] = u"21\n21";
  Compute(services);
  EXPECT_EQ(services.clipboard, u"ftp://h:21 21/sdcard1/");
}

// The Clipboard call is still made, but when it fails no Message follows, and the other program's
// text is left in place.
TEST(Compute, AClipboardKeptByAnotherProgramLeavesTheAddressInText2AndSaysNothing) {
  RecordingServices services;
  services.clipboard = u"another program's";
  services.clipboardHeldElsewhere = true;
  services.promptAnswer = u"ftp://10.0.0.2:";
  Compute(services);
  EXPECT_EQ(services.texts[ControlId::Text2], u"ftp://10.0.0.2:2121/sdcard1/");
  EXPECT_EQ(services.clipboard, u"another program's");
  EXPECT_EQ(services.Kinds(), (std::vector{Kind::Write, Kind::Prompt, Kind::Write, Kind::Clipboard}))
      << "no message after the clipboard was tried";
}

// The second run composes again from the same inputs, and Text2 ends with one address, not two.
TEST(Compute, TwiceWithTheSameInputsGivesTheSameAddress) {
  RecordingServices services;
  services.promptAnswer = u"ftp://192.168.0.5:";
  Compute(services);
  const auto first = services.clipboard;
  Compute(services);
  EXPECT_EQ(services.clipboard, first);
  EXPECT_EQ(services.texts[ControlId::Text2], u"ftp://192.168.0.5:2121/sdcard1/");
}

// Exactly two Writes. Text1, Combo1 and the clipboard are left alone.
TEST(Clear, EmptiesText2AndLabel4AndLeavesTheRest) {
  RecordingServices services;
  services.texts[ControlId::Text2] = u"ftp://x:1/";
  services.texts[ControlId::Label4] = u"instructions";
  services.texts[ControlId::Text1] = u"99";
  services.texts[ControlId::Combo1] = u"其它";
  services.clipboard = u"ftp://x:1/";
  Clear(services);
  EXPECT_EQ(services.texts[ControlId::Text2], u"");
  EXPECT_EQ(services.texts[ControlId::Label4], u"");
  EXPECT_EQ(services.texts[ControlId::Text1], u"99");
  EXPECT_EQ(services.texts[ControlId::Combo1], u"其它");
  EXPECT_EQ(services.clipboard, u"ftp://x:1/");
  EXPECT_EQ(services.Kinds(), (std::vector{Kind::Write, Kind::Write}));
}

// label4AtCall records Label4 when the box shows, which proves the instructions were written
// before the box opened. The second click adds one Write and one Message (4 calls in all), and
// Label4 still holds the instructions once.
TEST(About, ShowsTheInstructionsWhileItsBoxIsOpenAndKeepsThem) {
  RecordingServices services;
  About(services);
  ASSERT_EQ(services.Kinds(), (std::vector{Kind::Write, Kind::Message}));
  const RecordedCall& box = services.calls[1];
  EXPECT_EQ(box.label4AtCall, kInstructions);
  EXPECT_EQ(box.title, kAboutTitle);
  EXPECT_EQ(box.icon, MessageIcon::Information);
  EXPECT_NE(box.text.find(u"保留所有权利"), std::u16string::npos);
  EXPECT_EQ(services.texts[ControlId::Label4], kInstructions);

  About(services);
  EXPECT_EQ(services.texts[ControlId::Label4], kInstructions) << "a second click does not repeat the text";
  EXPECT_EQ(services.calls.size(), 4u);
}

// Only an End call is recorded, with no prompt or message before it.
TEST(Exit, EndsTheProgramAndDoesNothingElse) {
  RecordingServices services;
  Exit(services);
  EXPECT_EQ(services.Kinds(), (std::vector{Kind::End}));
}

}  // namespace
}  // namespace tarnwick
