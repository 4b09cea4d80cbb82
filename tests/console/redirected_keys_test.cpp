// Keys from redirected standard input: the byte-to-key table, line ends of both kinds of
// text file, what counts as a waiting key, and whole answers read through line entry.
#include "console/redirected_keys.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "console/code_sites.h"
#include "console/line_entry.h"
#include "console/line_view.h"
#include "errors/run_time_error.h"

namespace quentale {
namespace {

std::vector<Key> allKeys(KeySource& keys) {
  std::vector<Key> read;
  while (std::optional<Key> key = keys.readKey()) read.push_back(*key);
  return read;
}

constexpr Key ch(std::uint8_t code) {
  return Key::character(code);
}
constexpr Key kEnter = Key::character(13);

struct BytesCase {
  const char* shows;
  std::string bytes;
  std::vector<Key> keys;
};

class RedirectedKeysTable : public ::testing::TestWithParam<BytesCase> {};

TEST_P(RedirectedKeysTable, BytesBecomeKeys) {
  MemoryInput input(GetParam().bytes);
  RedirectedKeys keys(input);
  EXPECT_EQ(allKeys(keys), GetParam().keys);
}

INSTANTIATE_TEST_SUITE_P(
    RedirectedKeys, RedirectedKeysTable,
    ::testing::Values(
        BytesCase{"CR is Enter", "\r", {kEnter}}, BytesCase{"LF alone is Enter", "\n", {kEnter}},
        BytesCase{"CR LF is one Enter", "\r\n", {kEnter}},
        BytesCase{"LF LF is two Enters", "\n\n", {kEnter, kEnter}},
        BytesCase{"CR CR is two Enters", "\r\r", {kEnter, kEnter}},
        BytesCase{"LF CR LF is two Enters", "\n\r\n", {kEnter, kEnter}},
        BytesCase{"CR LF LF is two Enters", "\r\n\n", {kEnter, kEnter}},
        BytesCase{
            "answers of a DOS file", "12\r\n3\r\n", {ch('1'), ch('2'), kEnter, ch('3'), kEnter}},
        BytesCase{"answers of a Unix file", "12\n3\n", {ch('1'), ch('2'), kEnter, ch('3'), kEnter}},
        BytesCase{"0 is stored as 254", std::string(1, '\0'), {{KeyName::Literal, 254}}},
        BytesCase{"253 is stored", "\xfd", {{KeyName::Literal, 253}}},
        BytesCase{"254 and 255 are keys of their code", "\xfe\xff", {ch(254), ch(255)}},
        BytesCase{"3 is Ctrl-C", "\x03", {ch(3)}},
        BytesCase{"tab and Esc are keys of their code", "\t\x1b", {ch(9), ch(27)}},
        BytesCase{"nothing", "", {}}),
    [](const auto& instance) {
      std::string name;
      for (const char* p = instance.param.shows; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
      return name;
    });

TEST(RedirectedKeys, TheLineFeedOfACrLfIsNoWaitingKey) {
  MemoryInput input("\r\n");
  RedirectedKeys keys(input);
  ASSERT_TRUE(keys.keyWaiting());
  EXPECT_EQ(keys.readKey(), kEnter);
  EXPECT_FALSE(keys.keyWaiting());
  EXPECT_EQ(keys.readKey(), std::nullopt);
}

TEST(RedirectedKeys, AByteLookedAtAfterACarriageReturnStillComesNext) {
  MemoryInput input("\r\r\nx");
  RedirectedKeys keys(input);
  EXPECT_EQ(keys.readKey(), kEnter);
  EXPECT_TRUE(keys.keyWaiting());  // looks at the second CR
  EXPECT_TRUE(keys.keyWaiting());
  EXPECT_EQ(keys.readKey(), kEnter);
  EXPECT_TRUE(keys.keyWaiting());  // drops the LF, finds the "x"
  EXPECT_EQ(keys.readKey(), ch('x'));
  EXPECT_FALSE(keys.keyWaiting());
}

TEST(RedirectedKeys, DiscardingDropsEverythingWaiting) {
  MemoryInput input("ab\rcd");
  RedirectedKeys keys(input);
  EXPECT_EQ(keys.readKey(), ch('a'));
  keys.discardTypeAhead();
  EXPECT_FALSE(keys.keyWaiting());
  EXPECT_EQ(keys.readKey(), std::nullopt);
}

// Redirected answers through line entry, as the input statement reads them.
TEST(RedirectedKeys, LinesAreAnswersUntilTheInputEnds) {
  MemoryInput input("220000\r\n8.2\n\t1\r360");
  RedirectedKeys keys(input);
  SilentLineView view;
  LineEditor editor(keys, view);
  EXPECT_EQ(editor.readLine(), "220000");
  EXPECT_EQ(editor.readLine(), "8.2");
  EXPECT_EQ(editor.readLine(), "        1");  // a tab expands
  try {
    editor.readLine();
    FAIL() << "the end of the input raised nothing";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.code(), error_code::kInputPastEndOfFile);
    EXPECT_EQ(error.location(), console_site::kEndOfInput);
  }
  EXPECT_EQ(editor.line().contents(), "360");
}

TEST(RedirectedKeys, AZeroByteIsStoredAs254AndCtrlCBreaks) {
  MemoryInput input(std::string("1\0\xfd", 3) + "\x03");
  RedirectedKeys keys(input);
  SilentLineView view;
  LineEditor editor(keys, view);
  EXPECT_THROW(editor.readLine(), BreakRequest);
  EXPECT_EQ(editor.line().contents(), "1\xfe\xfd");
}

}  // namespace
}  // namespace quentale
