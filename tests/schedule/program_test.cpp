// The schedule as a program: what goes to each stream and the exit status, every way a write
// can fail, the rows of the longest schedule arriving while it runs, and its peak memory in a
// long run against a short one's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace quentale {
namespace {

using namespace test_support;

const std::string kUsage =
    "Usage: quentale-schedule [--format=table|csv|json|svg] CAPITAL RATE PAYMENTS\n";
const std::string kLabels =
    "       J     capital %      repaid % interest paid  capital part interest part"
    "  capital owed\n";
constexpr std::size_t kReadToTheEnd = std::string::npos;

struct ProgramRun {
  const char* name;
  std::vector<std::string> arguments;
  ChildSetUp setUp;
  std::size_t outputTaken;  // bytes the reader takes before it goes away
  const char* end;
  const char* outputStart;  // what the output begins with (all of it when `whole`)
  bool whole;
  const char* errors;
};

std::ostream& operator<<(std::ostream& out, const ProgramRun& run) {
  return out << run.name;
}

const ProgramRun kProgramRuns[] = {
    {"TheExampleAsATable", {"220000", "8.2", "360"}, {}, kReadToTheEnd, "exit status 0",
     "Each monthly payment will be 1645.06\n\n", false, ""},
    {"ARefusalWritesOnlyOnStandardError", {"--format=csv", "abc", "8.2", "360"}, {},
     kReadToTheEnd, "exit status 2", "", true,
     "quentale-schedule: CAPITAL 'abc': not a number\n"
     "Usage: quentale-schedule [--format=table|csv|json|svg] CAPITAL RATE PAYMENTS\n"},
    {"AFaultAfterTheOutput", {"220000", "0", "360"}, {}, kReadToTheEnd, "exit status 1",
     kLabels.c_str(), true, "quentale-schedule: Overflow in the monthly payment\n"},
    {"AFaultWithStandardErrorClosed", {"220000", "0", "360"}, {.errorsClosed = true},
     kReadToTheEnd, "exit status 1", kLabels.c_str(), true, ""},
    {"OnAFullDisk", {"220000", "8.2", "360"}, {.outputPath = "/dev/full"}, kReadToTheEnd,
     "exit status 1", "", true, "quentale-schedule: write error: No space left on device\n"},
    {"WithStandardOutputClosed", {"--version"}, {.outputClosed = true}, kReadToTheEnd,
     "exit status 1", "", true, "quentale-schedule: write error: Bad file descriptor\n"},
    {"AReaderThatGoesAwayEndsItAsAFilter", {"--format=json", "220000", "8.2", "3600"}, {}, 100,
     "ended by signal 13", "{\"capital\": 220000", false, ""},
    {"AReaderThatGoesAwayWithSigpipeIgnored", {"220000", "8.2", "360"},
     {.sigpipeIgnored = true}, 0, "exit status 1", "", false,
     "quentale-schedule: write error: Broken pipe\n"},
};

class ScheduleProgram : public ::testing::TestWithParam<ProgramRun> {};

TEST_P(ScheduleProgram, EndsAsItShould) {
  const ProgramRun& run = GetParam();
  std::vector<std::string> command = {QUENTALE_SCHEDULE_BINARY};
  command.insert(command.end(), run.arguments.begin(), run.arguments.end());
  ChildProcess program(run.setUp, command);
  ASSERT_TRUE(program.started());
  program.endInput();
  if (run.outputTaken != kReadToTheEnd) program.takeOutputAndClose(run.outputTaken);
  const std::optional<int> status = program.wait();
  ASSERT_TRUE(status.has_value()) << "the program did not end";
  EXPECT_EQ(describeWaitStatus(*status), run.end);
  if (run.whole) {
    EXPECT_EQ(program.output(), run.outputStart);
  } else {
    EXPECT_TRUE(program.output().starts_with(run.outputStart)) << program.output().substr(0, 200);
  }
  EXPECT_EQ(program.errors(), run.errors);
}

INSTANTIATE_TEST_SUITE_P(Schedule, ScheduleProgram, ::testing::ValuesIn(kProgramRuns),
                         [](const auto& instance) { return std::string(instance.param.name); });

// The longest schedule there is: its rows come, in order, long before it could have computed
// them all, and a reader that goes away ends it. (At 8.2% the power in the repaid share
// would overflow for so many payments; at 0.0001% it does not.)
TEST(ScheduleProgramRows, TheLongestScheduleIsWrittenAsItIsComputed) {
  ChildProcess program({}, {QUENTALE_SCHEDULE_BINARY, "--format=csv", "220000", ".0001",
                            "16777216"});
  ASSERT_TRUE(program.started());
  program.endInput();
  ASSERT_TRUE(program.takeOutputAndClose(1 << 20));
  const std::optional<int> status = program.wait();
  ASSERT_TRUE(status.has_value()) << "the program did not end";
  EXPECT_EQ(describeWaitStatus(*status), "ended by signal 13");
  const std::string& output = program.output();
  std::size_t at = output.find("\r\n") + 2;
  for (unsigned long j = 1; output.find("\r\n", at) != std::string::npos; ++j) {
    ASSERT_EQ(std::strtoul(output.c_str() + at, nullptr, 10), j) << "record " << j;
    at = output.find("\r\n", at) + 2;
  }
}

// The sanitizers' runtimes hold memory of their own, and peak_memory, linked statically,
// is not built with them.
#ifdef QUENTALE_SANITIZED
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// The peak memory of a run, as peak_memory tells it on standard error.
long peakKibibytes(const std::vector<std::string>& arguments) {
  std::vector<std::string> command = {QUENTALE_PEAK_MEMORY, QUENTALE_SCHEDULE_BINARY};
  command.insert(command.end(), arguments.begin(), arguments.end());
  ChildProcess program({.outputPath = "/dev/null"}, command);
  program.endInput();
  const std::optional<int> status = program.wait();
  EXPECT_TRUE(status && describeWaitStatus(*status) == "exit status 0") << program.errors();
  const std::string errors = program.errors();
  EXPECT_TRUE(errors.starts_with("peak ")) << errors;
  return std::strtol(errors.c_str() + 5, nullptr, 10);
}

// Nothing of the rows is kept: half a million rows take no more memory than twelve, in every
// format (the bench measures the longest schedule, 16777216 rows).
TEST(ScheduleProgramRows, ALongRunTakesNoMoreMemoryThanAShortOne) {
  if (kSanitized) GTEST_SKIP() << "the sanitizers' runtimes hold memory of their own";
  for (const char* format :
       {"--format=csv", "--format=json", "--format=table", "--format=svg"}) {
    const long shortRun = peakKibibytes({format, "220000", "8.2", "12"});
    const long longRun = peakKibibytes({format, "220000", "8.2", "500000"});
    EXPECT_GT(shortRun, 0) << format;
    EXPECT_LE(longRun, shortRun + 1024) << format << ": " << shortRun << " KiB for 12 rows, "
                                        << longRun << " KiB for half a million";
  }
}

}  // namespace
}  // namespace quentale
