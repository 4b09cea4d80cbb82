// The whole program through pipes, under rough handling: a megabyte of random input ends it
// quietly, a reader that goes away ends it as it ends a filter (or, with SIGPIPE ignored,
// as any failed output), output that fails ends it with status 1 and a line on standard
// error, and pipes handed over non-blocking lose nothing.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <optional>
#include <random>
#include <string>

#include "support/child_process.h"
#include "support/example_screen.h"

namespace quentale {
namespace {

using namespace test_support;  // the process harness and the example's answers

constexpr std::size_t kMegabyte = 1 << 20;

// Seeded random bytes, the same on every run. Any of them may be a control code: the first
// Ctrl-C breaks the run off, so only the bytes before it are read.
std::string randomBytes(unsigned seed) {
  std::mt19937 engine(seed);
  std::string bytes(kMegabyte, '\0');
  for (char& byte : bytes) byte = static_cast<char>(engine() & 0xFF);
  return bytes;
}
std::string randomBytesFrom(unsigned seed, const std::string& alphabet) {
  std::mt19937 engine(seed);
  std::string bytes(kMegabyte, '\0');
  for (char& byte : bytes) byte = alphabet[engine() % alphabet.size()];
  return bytes;
}
// Random printable bytes (no control code, so no key edits or ends the answer), in lines
// that start with a letter and so are never a number; with no line ends, one long answer.
// Every byte is read before the input ends.
std::string refusedAnswers(unsigned seed, bool lineEnds) {
  std::mt19937 engine(seed);
  std::string bytes;
  while (bytes.size() < kMegabyte) {
    bytes += 'x';
    for (auto length = engine() % 100; length > 0; --length) {
      auto byte = 32 + engine() % 224;
      bytes += static_cast<char>(byte == 127 ? 'y' : byte);  // 127 is the erase key
    }
    if (lineEnds) bytes += '\r';
  }
  bytes.resize(kMegabyte - 1);
  return bytes + (lineEnds ? "\r" : "y");
}

constexpr std::size_t kReadToTheEnd = std::string::npos;

struct PipeRun {
  const char* name;
  std::string (*input)();
  std::size_t outputTaken;  // bytes the reader takes before it closes its end
  const char* lastLine;     // the output's last line ('#' a hexadecimal digit), or null
  // How the program ended. A reader that goes away ends it by SIGPIPE, as it ends a filter.
  const char* end = "exit status 0";
  // Started with SIGPIPE ignored: then status 1 and the failed write said on standard error.
  bool sigpipeIgnored = false;
};

std::ostream& operator<<(std::ostream& out, const PipeRun& run) {
  return out << run.name;
}

const char* const kPastEndOfFile = "Input past end of file in module QUENTAL  at address ####:####";
const char* const kEndedBySigpipe = "ended by signal 13";
const char* const kBrokenPipe = "quentale: write error: Broken pipe\n";

const PipeRun kPipeRuns[] = {
    {"AMegabyteOfRandomBytes", [] { return randomBytes(1); }, kReadToTheEnd, nullptr},
    {"AMegabyteOfNumberCharactersAndLineEnds",
     [] { return randomBytesFrom(2, "0123456789.+-eEdD,& \t\r\n"); }, kReadToTheEnd, nullptr},
    {"AMegabyteOfRefusedAnswers", [] { return refusedAnswers(3, true); }, kReadToTheEnd,
     kPastEndOfFile},
    {"AMegabyteLongAnswerWithoutALineEnd", [] { return refusedAnswers(4, false); }, kReadToTheEnd,
     kPastEndOfFile},
    {"TheExampleWithAReaderThatTakesTenBytes", [] { return std::string(kExampleAnswers); }, 10,
     nullptr, kEndedBySigpipe},
    {"TheExampleWithAReaderThatClosesAtOnce", [] { return std::string(kExampleAnswers); }, 0,
     nullptr, kEndedBySigpipe},
    {"InputEndingEarlyWithAReaderThatClosesAtOnce", [] { return std::string("220000\n8.2\n"); }, 0,
     nullptr, kEndedBySigpipe},
    {"RateZeroWithAReaderThatClosesAtOnce", [] { return std::string("220000\n0\n360\n"); }, 0,
     nullptr, kEndedBySigpipe},
    {"AMegabyteOfRefusedAnswersWithAReaderThatClosesAtOnce", [] { return refusedAnswers(3, true); },
     0, nullptr, kEndedBySigpipe},
    {"TheExampleWithAReaderThatTakesTenBytesAndSigpipeIgnored",
     [] { return std::string(kExampleAnswers); }, 10, nullptr, "exit status 1", true},
    {"RateZeroWithAReaderThatClosesAtOnceAndSigpipeIgnored",
     [] { return std::string("220000\n0\n360\n"); }, 0, nullptr, "exit status 1", true},
};

// The text between the last two line ends.
std::string lastLine(const std::string& output) {
  std::size_t end = output.rfind("\r\n");
  if (end == std::string::npos) return output;
  std::size_t start = output.rfind("\r\n", end == 0 ? 0 : end - 1);
  start = start == std::string::npos || start == end ? 0 : start + 2;
  return output.substr(start, end - start);
}

class ThroughPipes : public ::testing::TestWithParam<PipeRun> {};

TEST_P(ThroughPipes, EndsAsAFilterDoes) {
  const PipeRun& run = GetParam();
  ChildProcess program({.sigpipeIgnored = run.sigpipeIgnored});
  ASSERT_TRUE(program.started());
  // The reader goes away before any answer is sent, so that everything the program writes
  // after its first output meets a closed pipe.
  if (run.outputTaken != kReadToTheEnd) {
    EXPECT_TRUE(program.takeOutputAndClose(run.outputTaken)) << "no output came";
  }
  program.send(run.input());
  program.endInput();
  std::optional<int> status = program.wait();
  ASSERT_TRUE(status.has_value()) << "the program did not end";
  EXPECT_EQ(describeWaitStatus(*status), run.end);
  EXPECT_EQ(program.errors(), run.sigpipeIgnored ? kBrokenPipe : "");
  if (run.outputTaken == kReadToTheEnd) {
    EXPECT_EQ(program.output().rfind("               Q U E N T A L E", 0), 0u)
        << "the output does not start with the banner";
  }
  if (run.lastLine) {
    EXPECT_TRUE(rowMatches(lastLine(program.output()), run.lastLine))
        << "the last line is \"" << lastLine(program.output()) << "\"";
  }
}

INSTANTIATE_TEST_SUITE_P(Robustness, ThroughPipes, ::testing::ValuesIn(kPipeRuns),
                         [](const auto& instance) { return std::string(instance.param.name); });

// Output that fails for good ends the run at once with status 1 and one line on standard
// error (or none, when that fails too).
struct FailingOutputRun {
  const char* name;
  ChildSetUp setUp;
  const char* errors;
};

std::ostream& operator<<(std::ostream& out, const FailingOutputRun& run) {
  return out << run.name;
}

const FailingOutputRun kFailingOutputRuns[] = {
    {"OnAFullDisk",
     {.outputPath = "/dev/full"},
     "quentale: write error: No space left on device\n"},
    {"Closed", {.outputClosed = true}, "quentale: write error: Bad file descriptor\n"},
    {"OnAFullDiskWithStandardErrorClosed", {.outputPath = "/dev/full", .errorsClosed = true}, ""},
};

class WithFailingOutput : public ::testing::TestWithParam<FailingOutputRun> {};

TEST_P(WithFailingOutput, TheRunEndsAtOnceWithStatusOne) {
  ChildProcess program(GetParam().setUp);
  ASSERT_TRUE(program.started());
  // More answers than the first flush needs: the program must not go on reading them.
  program.send(kExampleAnswers);
  std::optional<int> status = program.wait();
  ASSERT_TRUE(status.has_value()) << "the program did not end";
  EXPECT_EQ(describeWaitStatus(*status), "exit status 1");
  EXPECT_EQ(program.errors(), GetParam().errors);
}

INSTANTIATE_TEST_SUITE_P(Robustness, WithFailingOutput, ::testing::ValuesIn(kFailingOutputRuns),
                         [](const auto& instance) { return std::string(instance.param.name); });

// Pipes handed over with O_NONBLOCK set: answers that come late are waited for, and a
// reader that comes late gets every byte. The output is that of the same run on ordinary
// pipes.
struct NonBlockingRun {
  const char* name;
  ChildSetUp setUp;
  std::string (*input)();
  std::chrono::milliseconds answersLate;  // the answers are sent after this time
  std::chrono::milliseconds readerLate;   // the output is first read after this time
  const char* lastLine;
};

std::ostream& operator<<(std::ostream& out, const NonBlockingRun& run) {
  return out << run.name;
}

const NonBlockingRun kNonBlockingRuns[] = {
    {"AnswersThatComeLate",
     {.nonBlockingInput = true},
     [] { return std::string(kExampleAnswers); },
     std::chrono::milliseconds(300),
     std::chrono::milliseconds(0),
     "The total interest paid by the time of payment  12  is  17974.6 "},
    {"AReaderThatComesLate",
     {.nonBlockingOutput = true},
     [] { return refusedAnswers(3, true); },
     std::chrono::milliseconds(0),
     std::chrono::milliseconds(300),
     kPastEndOfFile},
    {"BothLate",
     {true, true},
     [] { return refusedAnswers(3, true); },
     std::chrono::milliseconds(300),
     std::chrono::milliseconds(300),
     kPastEndOfFile},
};

class ThroughNonBlockingPipes : public ::testing::TestWithParam<NonBlockingRun> {};

TEST_P(ThroughNonBlockingPipes, NothingIsLostOrCutShort) {
  const NonBlockingRun& run = GetParam();
  auto output = [&](ChildSetUp setUp) -> std::optional<std::string> {
    ChildProcess program(setUp);
    if (!program.started()) return std::nullopt;
    program.idle(run.answersLate, true);
    program.send(run.input());
    program.endInput();
    program.idle(run.readerLate, false);
    std::optional<int> status = program.wait();
    if (!status) return std::nullopt;
    EXPECT_EQ(describeWaitStatus(*status), "exit status 0");
    EXPECT_EQ(program.errors(), "");
    return program.output();
  };
  std::optional<std::string> expected = output({});
  ASSERT_TRUE(expected) << "the run on ordinary pipes did not end";
  ASSERT_TRUE(rowMatches(lastLine(*expected), run.lastLine)) << lastLine(*expected);
  std::optional<std::string> got = output(run.setUp);
  ASSERT_TRUE(got) << "the run on non-blocking pipes did not end";
  EXPECT_EQ(got->size(), expected->size());
  EXPECT_TRUE(*got == *expected) << "last line: \"" << lastLine(*got) << "\"";
}

INSTANTIATE_TEST_SUITE_P(Robustness, ThroughNonBlockingPipes, ::testing::ValuesIn(kNonBlockingRuns),
                         [](const auto& instance) { return std::string(instance.param.name); });

}  // namespace
}  // namespace quentale
