// The standard descriptors filled at start, and the end after a failed write, each tried
// in a child process of its own.
#include "platform/process_streams.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <functional>
#include <optional>
#include <string>

#include "support/child_process.h"

namespace quentale {
namespace {

// Runs `child` in a forked process; gives the wait status and what it wrote on standard
// error.
std::pair<int, std::string> inChild(int (*child)()) {
  test_support::ChildProcess process({}, std::function<int()>(child));
  process.endInput();
  std::optional<int> status = process.wait();
  // A missing status becomes -1, which on Linux counts neither as a normal exit nor as death by a
  // signal, so the callers' first assertion on it fails.
  return {status.value_or(-1), process.errors()};
}

bool isDevNullForReading(int fd) {
  struct stat shown {}, null{};
  // A closed descriptor fails at fstat and gives false. Device numbers are compared, and the flags
  // are masked because F_GETFL returns status flags along with the access mode.
  return ::fstat(fd, &shown) == 0 && ::stat("/dev/null", &null) == 0 &&
         shown.st_rdev == null.st_rdev && S_ISCHR(shown.st_mode) &&
         (::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY;
}

TEST(TakeOverStandardStreams, FillsEachClosedStandardDescriptorWithDevNullForReading) {
  auto [status, errors] = inChild([] {
    int saved = ::dup(STDERR_FILENO);
    ::close(STDIN_FILENO);
    ::close(STDOUT_FILENO);
    ::close(STDERR_FILENO);
    prepareStandardStreams();
    int failures = 0;
    // Each descriptor has its own bit, so if only 1 is wrong the child returns 1 << 1 = 2. With 8
    // and 16 the sum is at most 31, which fits in an exit status.
    for (int fd = 0; fd <= 2; ++fd)
      if (!isDevNullForReading(fd)) failures |= 1 << fd;
    // What the program opens later never takes 0, 1 or 2.
    int fds[2];
    // pipe takes the lowest free numbers, so a first end below 3 means that a standard descriptor
    // was left closed.
    if (::pipe(fds) != 0 || fds[0] < 3) failures |= 8;
    // Had /dev/null been opened for writing too, this write would succeed and lose the byte
    // silently.
    if (::write(STDOUT_FILENO, "x", 1) != -1 || errno != EBADF) failures |= 16;
    ::close(saved);
    return failures;
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "bits: 1-4 descriptor 0-2 is not /dev/null for reading, "
                                       "8 a new descriptor took a low number, 16 a write worked";
}

TEST(TakeOverStandardStreams, LeavesOpenDescriptorsAlone) {
  auto [status, errors] = inChild([] {
    prepareStandardStreams();
    return isDevNullForReading(STDERR_FILENO) ? 1 : 0;
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

struct FailureEnd {
  const char* name;
  int error;
  bool sigpipeIgnoredAtStart;
  int endSignal;  // the child dies by this signal, or exits with status 1 when 0
  const char* message;
};

// The two EPIPE rows differ only in how SIGPIPE was set at the start: by default the child dies
// silently by the signal, when ignored it prints the message and exits with 1.
const FailureEnd kFailureEnds[] = {
    {"AFullDisk", ENOSPC, false, 0, "quentale: write error: No space left on device\n"},
    {"AClosedOutput", EBADF, false, 0, "quentale: write error: Bad file descriptor\n"},
    {"ABrokenDevice", EIO, false, 0, "quentale: write error: Input/output error\n"},
    {"AReaderThatWentAway", EPIPE, false, SIGPIPE, ""},
    {"AReaderThatWentAwayWithSigpipeIgnored", EPIPE, true, 0,
     "quentale: write error: Broken pipe\n"},
};

class AfterOutputFailure : public ::testing::TestWithParam<FailureEnd> {};

TEST_P(AfterOutputFailure, TheProcessEndsAsAFilterDoes) {
  // inChild takes a plain function pointer, so the lambda cannot capture; it reaches the row
  // through this static, set before the fork.
  static const FailureEnd* current;
  current = &GetParam();
  auto [status, errors] = inChild([] {
    // Set in both cases, since a forked child inherits whatever the test process had, and before
    // prepareStandardStreams, so that the call already finds it.
    std::signal(SIGPIPE, current->sigpipeIgnoredAtStart ? SIG_IGN : SIG_DFL);
    prepareStandardStreams();
    reportOutputFailure(OutputFailure(current->error));
    // Reached only if the report returns; in the row that expects a signal, getting here would
    // fail the test.
    return kWriteErrorStatus;
  });
  if (GetParam().endSignal != 0) {
    ASSERT_TRUE(WIFSIGNALED(status)) << "wait status " << status;
    EXPECT_EQ(WTERMSIG(status), GetParam().endSignal);
  } else {
    ASSERT_TRUE(WIFEXITED(status)) << "wait status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 1);
  }
  EXPECT_EQ(errors, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(ProcessStreams, AfterOutputFailure, ::testing::ValuesIn(kFailureEnds),
                         [](const auto& instance) { return std::string(instance.param.name); });

}  // namespace
}  // namespace quentale
