// Start-up failures: a terminal that cannot be set up is reported as one, on standard
// output, and the run ends there with the status of every other end.
#include "calculator/program.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace quentale {
namespace {

// Standard input says it is the keyboard (not redirected) but is a pipe: the terminal's
// settings cannot be read, on a full screen and on plain lines alike. Nothing of the
// dialogue follows the report.
class KeyboardThatIsNoTerminal : public ::testing::TestWithParam<const char*> {};

TEST_P(KeyboardThatIsNoTerminal, IsAStartUpFailureAndNoDialogueRuns) {
  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  int savedInput = ::dup(STDIN_FILENO);
  ::dup2(fds[0], STDIN_FILENO);
  MemoryInput unusedInput("");
  MemoryOutput output;
  ProcessEnvironment environment;
  environment.term = GetParam();
  int status = runProgram({unusedInput, output, false, true}, environment);
  ::dup2(savedInput, STDIN_FILENO);
  for (int fd : {savedInput, fds[0], fds[1]}) ::close(fd);
  EXPECT_EQ(output.text(), "\r\nError during run-time initialization\r\n");
  EXPECT_EQ(status, 0);
}

INSTANTIATE_TEST_SUITE_P(StartUp, KeyboardThatIsNoTerminal, ::testing::Values("xterm", "dumb"));

}  // namespace
}  // namespace quentale
