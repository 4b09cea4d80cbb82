// Start-up failures: a terminal that cannot be taken over is reported as one, on standard
// output, and the run ends there with the status of every other end.
#include "calculator/program.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace quentale {
namespace {

// The TERM named, for the test's length.
class TermSet {
 public:
  explicit TermSet(const char* value) {
    if (const char* before = std::getenv("TERM")) before_ = before;
    ::setenv("TERM", value, 1);
  }
  ~TermSet() {
    if (before_)
      ::setenv("TERM", before_->c_str(), 1);
    else
      ::unsetenv("TERM");
  }

 private:
  std::optional<std::string> before_;
};

// Standard input says it is the keyboard (not redirected) but is a pipe: the terminal's
// settings cannot be read, on a full screen and on plain lines alike.
class KeyboardThatIsNoTerminal : public ::testing::TestWithParam<const char*> {};

TEST_P(KeyboardThatIsNoTerminal, IsAStartUpFailureAndNoDialogueRuns) {
  TermSet term(GetParam());
  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  int savedInput = ::dup(STDIN_FILENO);
  ::dup2(fds[0], STDIN_FILENO);
  MemoryInput unusedInput("");
  MemoryOutput output;
  ProcessStreams process{unusedInput, output, false, true, nullptr};
  bool dialogueRan = false;
  int status = runProgram(process, [&](Console&) { dialogueRan = true; });
  ::dup2(savedInput, STDIN_FILENO);
  for (int fd : {savedInput, fds[0], fds[1]}) ::close(fd);
  EXPECT_EQ(output.text(), "\r\nError during run-time initialization\r\n");
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(dialogueRan);
}

INSTANTIATE_TEST_SUITE_P(StartUp, KeyboardThatIsNoTerminal, ::testing::Values("xterm", "dumb"));

}  // namespace
}  // namespace quentale
