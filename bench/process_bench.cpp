// Whole-process cost: the CPU time (user + system) and peak memory of a piped run of the
// calculator, beside those of a C program that writes one line with fputs, started the same
// way, alternately, many times. Prints the medians and their ratios with the goals beside
// them; the wall time is printed too, but these shared machines swing it by a third from
// one run to the next, so it is not judged.
//
// The peak a parent sees for a child (ru_maxrss from wait4) includes what the child held
// of the parent's pages between fork and exec. This launcher is linked statically, so that
// it maps no shared libraries and its share is small; it measures that share (a child that
// ends without exec) and says whether it stays below every peak measured, where it cannot
// raise any of them. The launcher and its children are kept on one processor.
//
//   process_bench QUENTALE ONE_LINE [RUNS]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "child_runs.h"

namespace {

using namespace bench;

// The example answers, and the last line their run must print.
constexpr std::string_view kAnswers = "220000\n8.2\n360\n12\n";
constexpr std::string_view kLastLine =
    "The total interest paid by the time of payment  12  is  17974.6 \r\n";

constexpr int kWarmUpRuns = 10;
constexpr int kDefaultRuns = 301;
constexpr double kCpuGoal = 1.0;
constexpr double kMemoryGoal = 1.0;

struct Measurement {
  double wallMilliseconds = 0;
  double cpuMilliseconds = 0;  // ru_utime + ru_stime
  long peakKibibytes = 0;      // ru_maxrss
  int status = -1;
  std::string output;
};

// Waits for the child and fills in what wait4 tells of it.
void waitFor(pid_t child, Measurement& result) {
  const ChildEnd end = waitForChild(child);
  result.cpuMilliseconds = end.cpuSeconds * 1e3;
  result.peakKibibytes = end.peakKibibytes;
  result.status = end.status;
}

// One run: standard input is a pipe holding the answers (already closed for writing, so
// the program meets the end after them), standard output a pipe read to its end. The
// clock runs from just before fork to the return of wait4.
Measurement runOnce(const char* program) {
  int input[2];
  int output[2];
  if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0) fail("pipe");
  // The answers fit in the pipe's buffer, so this write never waits for the reader.
  if (write(input[1], kAnswers.data(), kAnswers.size()) != static_cast<ssize_t>(kAnswers.size()))
    fail("write");
  close(input[1]);

  Child run;
  run.arguments = {program};
  run.input = input[0];
  run.output = output[1];
  Measurement result;
  const double start = secondsNow();
  const pid_t child = startChild(run);
  close(input[0]);
  close(output[1]);
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(output[0], buffer, sizeof buffer);
    if (got > 0) {
      result.output.append(buffer, static_cast<std::size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      break;
    }
  }
  close(output[0]);
  waitFor(child, result);
  result.wallMilliseconds = (secondsNow() - start) * 1e3;
  return result;
}

// The peak of a child started as the runs' are that ends where it would exec: what any child
// of this launcher holds of its pages before exec, the floor under every peak measured.
long launcherShareKibibytes(const char* program) {
  Child share;
  share.arguments = {program};
  share.exec = false;
  Measurement result;
  waitFor(startChild(share), result);
  return result.peakKibibytes;
}

struct Series {
  std::vector<double> wall;
  std::vector<double> cpu;
  std::vector<long> peak;
  void add(const Measurement& run) {
    wall.push_back(run.wallMilliseconds);
    cpu.push_back(run.cpuMilliseconds);
    peak.push_back(run.peakKibibytes);
  }
};

// A judged figure: ratio, goal and whether it is met. The ratio of an unjudged one is only
// shown.
void printRow(const char* what, const char* unit, int decimals, double ours, double baseline,
              double goal) {
  const double ratio = ours / baseline;
  std::printf("%-26s %10.*f %-3s %10.*f %-3s %7.2fx", what, decimals, ours, unit, decimals,
              baseline, unit, ratio);
  if (goal > 0) {
    std::printf("  <= %.1fx  %s\n", goal, ratio <= goal ? "yes" : "no");
  } else {
    std::printf("  (not judged)\n");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: process_bench QUENTALE ONE_LINE [RUNS]\n");
    return 2;
  }
  const char* calculator = argv[1];
  const char* oneLine = argv[2];
  const int runs = argc == 4 ? std::atoi(argv[3]) : kDefaultRuns;
  if (runs < 1) {
    std::fprintf(stderr, "process_bench: RUNS must be a positive number\n");
    return 2;
  }

  stayOnOneProcessor();
  // A run that does not reach its last line measures something else: say so and stop.
  const Measurement check = runOnce(calculator);
  if (check.status != 0 || !endsWith(check.output, kLastLine)) {
    std::fprintf(stderr, "process_bench: %s did not finish the example (status %d)\n", calculator,
                 check.status);
    return 1;
  }
  if (runOnce(oneLine).status != 0) {
    std::fprintf(stderr, "process_bench: %s failed\n", oneLine);
    return 1;
  }

  for (int i = 0; i < kWarmUpRuns; ++i) {
    runOnce(calculator);
    runOnce(oneLine);
  }
  // Alternating the two programs spreads any drift of the machine over both alike.
  Series ours;
  Series baseline;
  for (int i = 0; i < runs; ++i) {
    ours.add(runOnce(calculator));
    baseline.add(runOnce(oneLine));
  }
  // Measured after the runs, when the launcher holds the most it will. A share below every
  // peak raises none of them; one that is not makes the memory figures the launcher's.
  const long share = launcherShareKibibytes(calculator);
  const long lowestPeak = std::min(*std::min_element(ours.peak.begin(), ours.peak.end()),
                                   *std::min_element(baseline.peak.begin(), baseline.peak.end()));
  const bool shareCounts = share >= lowestPeak;

  std::printf(
      "\nWhole process: piped example run against a C program that writes one line with fputs\n");
  std::printf(
      "(%d runs each, alternating on one processor; medians; started by fork and exec,\n"
      "measured by wait4)\n",
      runs);
  std::printf("%-26s %14s %14s %8s  %6s  %s\n", "", "quentale", "one line", "ratio", "goal", "met");
  printRow("CPU time (user + system)", "ms", 3, median(ours.cpu), median(baseline.cpu), kCpuGoal);
  printRow("peak memory (ru_maxrss)", "KiB", 0, static_cast<double>(median(ours.peak)),
           static_cast<double>(median(baseline.peak)), shareCounts ? 0 : kMemoryGoal);
  printRow("wall time", "ms", 3, median(ours.wall), median(baseline.wall), 0);
  std::printf("The launcher's share of a child's peak: %ld KiB; the lowest peak: %ld KiB\n", share,
              lowestPeak);
  std::printf(shareCounts ? "(the peaks include the share, so they are not judged)\n"
                          : "(below every peak, the share raises none of them)\n");
  return 0;
}
