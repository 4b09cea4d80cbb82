// Taking the terminal over and letting it go: the keyboard's settings, the signal
// dispositions and the descriptors are as they were found after the end, and after a
// set-up that fails half way. Standard input is swapped for a pseudo-terminal or a pipe.
#include "platform/terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace quentale {
namespace {

constexpr int kTakenSignals[] = {SIGINT, SIGTSTP, SIGCONT, SIGTERM, SIGHUP, SIGQUIT, SIGWINCH};

// The handler of each signal the terminal catches.
std::string dispositions() {
  std::string text;
  for (int signal : kTakenSignals) {
    struct sigaction action {};
    ::sigaction(signal, nullptr, &action);
    text += std::to_string(reinterpret_cast<std::uintptr_t>(action.sa_handler)) + " ";
  }
  return text;
}

// The number the next descriptor opened gets: a descriptor left open moves it up.
int nextDescriptor() {
  int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ::close(fd);
  return fd;
}

void testHandler(int) {}

// Standard input on `fd` for the test's length; the test's own dispositions of two signals
// (one handled, one ignored), which the terminal must put back as it found them.
class StandardInputSwapped : public ::testing::Test {
 protected:
  void SetUp() override {
    savedInput_ = ::dup(STDIN_FILENO);
    std::signal(SIGWINCH, testHandler);
    std::signal(SIGHUP, SIG_IGN);
  }
  void TearDown() override {
    ::dup2(savedInput_, STDIN_FILENO);
    ::close(savedInput_);
    for (int fd : open_) ::close(fd);
    std::signal(SIGWINCH, SIG_DFL);
    std::signal(SIGHUP, SIG_DFL);
  }
  void useAsInput(int fd) {
    ::dup2(fd, STDIN_FILENO);
    open_.push_back(fd);
  }
  // The terminal side of a new pseudo-terminal as standard input.
  void inputOnPty() {
    int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    open_.push_back(master);
    int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(terminal, 0);
    useAsInput(terminal);
  }
  // A pipe's reading end as standard input: a descriptor that is not a terminal.
  void inputOnPipe() {
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    useAsInput(fds[0]);
    open_.push_back(fds[1]);
  }

  MemoryOutput standardOutput_;

 private:
  int savedInput_ = -1;
  std::vector<int> open_;
};

TEST_F(StandardInputSwapped, TheEndPutsBackWhatTheSetUpFound) {
  inputOnPty();
  termios before{};
  ASSERT_EQ(::tcgetattr(STDIN_FILENO, &before), 0);
  const std::string handlers = dispositions();
  const int next = nextDescriptor();
  {
    // The screen goes to the keyboard's terminal, opened by name.
    std::unique_ptr<Terminal> terminal = Terminal::open({.inputIsTerminal = true}, standardOutput_);
    termios raw{};
    ASSERT_EQ(::tcgetattr(STDIN_FILENO, &raw), 0);
    EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_NE(dispositions(), handlers);
    EXPECT_GE(signalWakeDescriptor(), 0);
  }
  termios after{};
  ASSERT_EQ(::tcgetattr(STDIN_FILENO, &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(dispositions(), handlers);  // the test's handler and SIG_IGN, not SIG_DFL
  EXPECT_EQ(nextDescriptor(), next);
  EXPECT_EQ(signalWakeDescriptor(), -1);
}

// Standard output written through a writer whose every flush fails, as a full disk's.
class FailingOutput : public ByteOutput {
 public:
  void write(std::string_view) override {}
  void flush() override { throw OutputFailure(ENOSPC); }
};

// The leave bytes go first; when they cannot, the keyboard's settings still come back at
// once, not only when the terminal goes.
TEST_F(StandardInputSwapped, TheSettingsComeBackEvenWhenTheBytesBeforeThemCannotBeSent) {
  inputOnPty();
  termios before{};
  ASSERT_EQ(::tcgetattr(STDIN_FILENO, &before), 0);
  // Standard output on the same terminal, for the terminal's life only.
  int savedOutput = ::dup(STDOUT_FILENO);
  ::fflush(stdout);
  ::dup2(STDIN_FILENO, STDOUT_FILENO);
  FailingOutput failing;
  bool threw = false;
  termios during{};
  {
    std::unique_ptr<Terminal> terminal = Terminal::open({.inputIsTerminal = true, .outputIsTerminal = true}, failing);
    try {
      terminal->restore();
    } catch (const OutputFailure&) {
      threw = true;
    }
    ::tcgetattr(STDIN_FILENO, &during);
  }
  ::dup2(savedOutput, STDOUT_FILENO);
  ::close(savedOutput);
  EXPECT_TRUE(threw);
  EXPECT_EQ(during.c_lflag, before.c_lflag);
  EXPECT_EQ(during.c_iflag, before.c_iflag);
}

// Each row makes one step of the set-up fail, after the steps before it have done their
// work: all of it must be undone.
struct FailingStep {
  const char* name;
  bool inputOnPty;         // standard input a terminal; otherwise a pipe
  bool forLines;           // Terminal::openForPlainLines, not Terminal::open
  bool oneDescriptorLeft;  // the process may open one descriptor more, no other
};
void PrintTo(const FailingStep& step, std::ostream* out) {
  *out << step.name;
}

const FailingStep kFailingSteps[] = {
    // The settings read fails, after the wake-up pipe and the handlers.
    {"TheKeyboardIsNotATerminal", false, false, false},
    {"TheKeyboardIsNotATerminalForPlainLines", false, true, false},
    // The screen, opened by name, takes the last descriptor: the wake-up pipe fails.
    {"NoDescriptorIsLeftForTheWakeUpPipe", true, false, true},
};

class SetUpThatFails : public StandardInputSwapped,
                       public ::testing::WithParamInterface<FailingStep> {};

TEST_P(SetUpThatFails, ThrowsWithEveryStepBeforeItUndone) {
  const FailingStep& step = GetParam();
  if (step.inputOnPty)
    inputOnPty();
  else
    inputOnPipe();
  if (HasFatalFailure()) return;
  const std::string handlers = dispositions();
  const int next = nextDescriptor();
  rlimit limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
  if (step.oneDescriptorLeft) {
    // The undefined-behaviour sanitizer checks an object's type the first time it meets it
    // through a pipe of its own, which the lowered limit would deny it: it would then take
    // the writer the set-up destroys for a broken one. It meets the type here first.
    { FdOutput meetTheType(-1); }
    rlimit low = limit;
    low.rlim_cur = static_cast<rlim_t>(next) + 1;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
  }
  bool threw = false;
  try {
    if (step.forLines)
      Terminal::openForPlainLines(standardOutput_);
    else
      Terminal::open({.inputIsTerminal = true}, standardOutput_);
  } catch (const TerminalSetUpFailure&) {
    threw = true;
  }
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
  EXPECT_TRUE(threw);
  EXPECT_EQ(dispositions(), handlers);
  EXPECT_EQ(nextDescriptor(), next) << "a descriptor of the set-up was left open";
  EXPECT_EQ(signalWakeDescriptor(), -1);
}

INSTANTIATE_TEST_SUITE_P(Terminal, SetUpThatFails, ::testing::ValuesIn(kFailingSteps),
                         [](const auto& instance) { return std::string(instance.param.name); });

}  // namespace
}  // namespace quentale
