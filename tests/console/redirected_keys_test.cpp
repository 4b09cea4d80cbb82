// Keys from redirected standard input: the byte-to-key table, line ends of both kinds of
// text file, what counts as a waiting key, and whole answers read through line entry.
#include "console/redirected_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/code_sites.h"
#include "console/console.h"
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

// A line is taken whole only when every key of it would be stored and its line end is
// already held; otherwise nothing is taken and the keys come one by one.
TEST(RedirectedKeys, AWholeStoredLineIsTakenAtOnce) {
  struct Case {
    const char* shows;
    std::string bytes;
    std::optional<std::string_view> taken;
    std::optional<Key> next;  // the key read after it
  };
  const std::string longest(kMaxLineLength, '7');
  const Case cases[] = {
      {"up to a CR", "abc\rd", "abc", ch('d')},
      {"up to a lone LF", "abc\nd", "abc", ch('d')},
      {"the LF of its CR LF goes with it", "abc\r\nd", "abc", ch('d')},
      {"an empty line", "\rd", "", ch('d')},
      {"codes 32 to 255", "\x7f\xfd\xfe\xff \r", "\x7f\xfd\xfe\xff ", std::nullopt},
      {"the longest line", longest + "\r", longest, std::nullopt},
      {"a line one longer", longest + "7\r", std::nullopt, ch('7')},
      {"an editing key", "1\t2\r", std::nullopt, ch('1')},
      {"a zero byte, stored as 254", std::string("1\0\r", 3), std::nullopt, ch('1')},
      {"a line not ended yet", "12", std::nullopt, ch('1')},
      {"nothing", "", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    MemoryInput input(c.bytes);
    RedirectedKeys keys(input);
    EXPECT_EQ(keys.readStoredLine(), c.taken) << c.shows;
    EXPECT_EQ(keys.readKey(), c.next) << c.shows;
  }
}

// Input that holds at most `chunk` bytes at a time, as a descriptor read in small pieces
// does (a chunk of 0 holds none, and every byte is read on its own).
class ChunkedInput : public ByteInput {
 public:
  ChunkedInput(std::string bytes, std::size_t chunk) : bytes_(std::move(bytes)), chunk_(chunk) {}
  bool byteWaiting() override { return hold(); }
  std::optional<std::uint8_t> readByte() override {
    if (!hold()) return std::nullopt;
    if (chunk_ == 0) return static_cast<std::uint8_t>(bytes_[read_++]);
    const std::uint8_t byte = bufferedBytes().front();
    consumeBuffered(1);
    return byte;
  }
  void discardWaiting() override {
    consumeBuffered(bufferedBytes().size());
    read_ = bytes_.size();
  }

 private:
  bool hold() {
    if (!bufferedBytes().empty()) return true;
    if (read_ == bytes_.size()) return false;
    if (chunk_ > 0) {
      const auto* begin = reinterpret_cast<const std::uint8_t*>(bytes_.data()) + read_;
      const std::size_t count = std::min(chunk_, bytes_.size() - read_);
      setBuffered(begin, begin + count);
      read_ += count;
    }
    return true;
  }
  std::string bytes_;
  std::size_t chunk_;
  std::size_t read_ = 0;  // bytes read in so far
};

// Every answer the input statement would read with both streams redirected, each followed
// by its line end, and how the input ended.
struct Answers {
  std::vector<std::string> lines;
  std::string transcript;
  std::uint16_t end = 0;  // the error code, or 0 for a break
  friend bool operator==(const Answers&, const Answers&) = default;
};

Answers answersOf(ByteInput& input) {
  MemoryOutput output;
  RedirectedKeys keys(input);
  Console console(output, keys,
                  {.inputRedirected = true, .outputRedirected = true, .storedLines = &keys});
  Answers answers;
  try {
    for (;;) {
      answers.lines.emplace_back(console.readLine());
      console.screen().writeChar(13);
    }
  } catch (const RunTimeError& error) {
    answers.end = error.code();
  } catch (const BreakRequest&) {
  }
  answers.transcript = output.text();
  return answers;
}

// Lines taken whole, wherever the reads that brought them in ended, come out as the same
// lines and the same transcript as lines edited key by key.
TEST(RedirectedKeys, LinesTakenWholeAreTheLinesEditedKeyByKey) {
  const std::string inputs[] = {
      "220000\r8.2\n360\r\n12\r\n",
      "\r\n\n\r\r\n\nx",
      "x\r\nx\r\nx\r\nx\r\nx\r\nx\r\nx\r\n1\r",
      std::string(kMaxLineLength, '7') + "\r" + std::string(256, '8') + "\r" +
          std::string(300, '9') + "\n5\n",
      "1\tx\r12\b3\ra\x1bz\r\x7f\x80\xfd\xfe\xff\r" + std::string("\0x\r", 3),
      "12\r34\x03\r56\r",
      "an answer with no line end",
  };
  for (const std::string& bytes : inputs) {
    ChunkedInput byKeys(bytes, 0);
    const Answers expected = answersOf(byKeys);
    for (std::size_t chunk : std::initializer_list<std::size_t>{1, 2, 3, 7, 64, 4096}) {
      ChunkedInput chunked(bytes, chunk);
      EXPECT_EQ(answersOf(chunked), expected) << '"' << bytes << "\" in chunks of " << chunk;
    }
    MemoryInput whole(bytes);
    EXPECT_EQ(answersOf(whole), expected) << '"' << bytes << '"';
  }
}

}  // namespace
}  // namespace quentale
