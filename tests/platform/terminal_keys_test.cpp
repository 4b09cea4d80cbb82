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
#include <thread>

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

  int master_ = -1;
  int savedInput_ = -1;
  MemoryOutput unusedOutput_;  // standard output, which is not the screen here
  std::unique_ptr<Terminal> terminal_;
  std::unique_ptr<TerminalKeys> keys_;
};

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

}  // namespace
}  // namespace quentale
