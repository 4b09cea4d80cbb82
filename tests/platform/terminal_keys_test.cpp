// Keys read from a real terminal: a pseudo-terminal stands in as standard input, and the
// test writes the bytes a keyboard would send, each part at a moment of its choosing.
#include "platform/terminal_keys.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/terminal.h"

namespace quentale {
namespace {

// Standard input on the terminal side of a pseudo-terminal for the test's length.
class KeyboardOnPty : public ::testing::Test {
 protected:
  void SetUp() override {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(::grantpt(master_), 0);
    ASSERT_EQ(::unlockpt(master_), 0);
    int terminal = ::open(::ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(terminal, 0);
    savedInput_ = ::dup(STDIN_FILENO);
    ::dup2(terminal, STDIN_FILENO);
    ::close(terminal);
    // Standard output stays where it is; the screen goes to the pseudo-terminal too.
    terminal_ = Terminal::open({.inputIsTerminal = true}, unusedOutput_);
    ASSERT_TRUE(terminal_);
    keys_ = std::make_unique<TerminalKeys>(*terminal_, false);
  }
  void TearDown() override {
    keys_.reset();
    terminal_.reset();
    if (savedInput_ >= 0) {
      ::dup2(savedInput_, STDIN_FILENO);
      ::close(savedInput_);
    }
    if (master_ >= 0) ::close(master_);
  }

  // Sends bytes as the keyboard does and waits until the terminal holds all of them.
  void typeBytes(const std::string& bytes) {
    int before = unread();
    ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (unread() < before + static_cast<int>(bytes.size()) &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(unread(), before + static_cast<int>(bytes.size()));
  }
  int unread() {
    int count = 0;
    ::ioctl(STDIN_FILENO, FIONREAD, &count);
    return count;
  }
  // What the program has sent to the terminal, waiting up to `waitMs` for the first byte.
  std::string sent(int waitMs) {
    std::string bytes;
    char buffer[256];
    for (pollfd wait{master_, POLLIN, 0}; ::poll(&wait, 1, bytes.empty() ? waitMs : 20) > 0;) {
      ssize_t got = ::read(master_, buffer, sizeof buffer);
      if (got <= 0) break;
      bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return bytes;
  }
  // Asks the cursor's shape of the terminal, TERM being `term`; the shapes reported come
  // into `reported_`.
  void askCursorShape(std::string_view term = "xterm") {
    keys_->askCursorShape(term, [this](std::uint8_t shape) { reported_.push_back(shape); });
  }
  std::vector<Key> readKeys(std::size_t count) {
    std::vector<Key> keys;
    while (keys.size() < count)
      if (std::optional<Key> key = keys_->readKey()) keys.push_back(*key);
    return keys;
  }

  int master_ = -1;
  int savedInput_ = -1;
  MemoryOutput unusedOutput_;  // standard output, which is not the screen here
  std::unique_ptr<Terminal> terminal_;
  std::unique_ptr<TerminalKeys> keys_;
  std::vector<std::uint8_t> reported_;
};

constexpr std::string_view kCursorShapeQuestion = "\x1bP$q q\x1b\\\x1b[c";

// Line entry asks whether a key is waiting before it applies the characters typed so far.
// The first byte of an arrow key, read with those characters, is not a key yet: the
// question must not cut it off as Esc before the rest has had its time to come.
TEST_F(KeyboardOnPty, AnArrowKeySplitAfterItsEscIsOneKeyWhenAskedInBetween) {
  typeBytes("12\x1b");
  EXPECT_EQ(keys_->readKey(), Key::character('1'));
  EXPECT_EQ(keys_->readKey(), Key::character('2'));
  EXPECT_FALSE(keys_->keyWaiting());
  typeBytes("[D");
  EXPECT_TRUE(keys_->keyWaiting());
  EXPECT_EQ(keys_->readKey(), Key{KeyName::Left});
}

// A lone Esc is still the Esc key once its time is up.
TEST_F(KeyboardOnPty, ALoneEscIsTheEscKeyAfterItsTimeout) {
  typeBytes("1\x1b");
  EXPECT_EQ(keys_->readKey(), Key::character('1'));
  EXPECT_EQ(keys_->readKey(), Key::character(0x1B));
  typeBytes("2");
  EXPECT_EQ(keys_->readKey(), Key::character('2'));
}

// The terminal answers the question as it reads it, with keys typed before the question,
// between the answers and after them: the keys come in their order, the shape is passed on.
TEST_F(KeyboardOnPty, TheCursorsShapeIsAskedAndTheKeysAroundTheAnswersKept) {
  typeBytes("1");
  std::string question;
  std::thread terminal([this, &question] {
    question = sent(5000);
    constexpr std::string_view kAnswers = "2\x1bP1$r5 q\x1b\\3\x1b[?62;22c4";
    [[maybe_unused]] ssize_t put = ::write(master_, kAnswers.data(), kAnswers.size());
  });
  askCursorShape();
  terminal.join();
  EXPECT_EQ(question, kCursorShapeQuestion);
  EXPECT_EQ(reported_, std::vector<std::uint8_t>{5});
  EXPECT_EQ(readKeys(4), (std::vector<Key>{Key::character('1'), Key::character('2'),
                                           Key::character('3'), Key::character('4')}));
}

// A terminal that answers neither question: the wait ends by itself. Answers that come
// after it are still taken out of the keys, and the shape passed on then.
TEST_F(KeyboardOnPty, ATerminalThatAnswersNothingIsNotWaitedForAndALateAnswerStillCounts) {
  askCursorShape();
  EXPECT_EQ(sent(0), kCursorShapeQuestion);
  EXPECT_TRUE(reported_.empty());
  typeBytes("a\x1bP1$r6 q\x1b\\\x1b[?1;2cb");
  EXPECT_EQ(readKeys(2), (std::vector<Key>{Key::character('a'), Key::character('b')}));
  EXPECT_EQ(reported_, std::vector<std::uint8_t>{6});
}

// Nothing is asked of the Linux console, nor of a screen that is not the keyboard's
// terminal, which would answer where the program does not read.
TEST_F(KeyboardOnPty, OnlyTheKeyboardsOwnTerminalIsAskedAndNotTheLinuxConsole) {
  askCursorShape("linux");
  EXPECT_EQ(sent(50), "");
  keys_.reset();
  terminal_.reset();
  MemoryOutput screen;  // standard output, a screen of its own
  terminal_ = Terminal::open({.inputIsTerminal = true, .outputIsTerminal = true}, screen);
  ASSERT_TRUE(terminal_);
  keys_ = std::make_unique<TerminalKeys>(*terminal_, false);
  askCursorShape();
  EXPECT_EQ(screen.text(), "");
  EXPECT_EQ(sent(50), "");
  // The terminal writes to `screen` until its end: it ends first.
  keys_.reset();
  terminal_.reset();
}

}  // namespace
}  // namespace quentale
