// The schedule's cost: rows per second in each format (a million rows), the longest schedule
// there is (16777216 rows of CSV) with its peak memory beside a 12-row run's, and the CPU
// time of the example's 360-row schedule beside that of the 360 piped runs of the calculator
// that give the same digits one payment at a time; and the longest chart (SVG) beside the
// longest CSV, its time and its size. Every run writes to /dev/null (the chart, to a file
// whose size is read) and is measured by wait4; the launcher is linked statically and holds little,
// so that its share of a child's peak (see process_bench.cpp) stays small. Figures beside goals,
// never a test.
//
//   schedule_bench QUENTALE-SCHEDULE QUENTALE [RUNS]
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "child_runs.h"

namespace {

using namespace bench;

constexpr int kDefaultRuns = 21;
constexpr int kCalculatorSets = 3;  // the 360 runs, this many times; the median set
constexpr long kMillionRows = 1'000'000;
constexpr long kLongestSchedule = 16'777'216;
constexpr double kRowsGoal = 100'000;       // rows per second of CPU time, at least
constexpr double kExampleGoal = 0.1;        // the schedule's CPU time over the 360 runs', at most
constexpr long kPeakGoalKibibytes = 1024;   // the longest schedule's peak over a short one's
constexpr double kChartTimeGoal = 1.1;      // the longest chart's CPU time over the CSV's, at most
constexpr long kChartSizeGoal = 1'000'000;  // bytes of the longest chart, at most

struct Run {
  ChildEnd end;
  double wallSeconds = 0;
};

// The program with its arguments, standard output on /dev/null (or on `outputPath`) and
// standard input on a pipe that holds `input` (or /dev/null when it is empty).
Run run(const std::vector<const char*>& arguments, const std::string& input = "",
        const char* outputPath = "/dev/null") {
  const int sink = open(outputPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (sink < 0) fail("open /dev/null");
  int source[2] = {-1, -1};
  if (!input.empty()) {
    if (pipe2(source, O_CLOEXEC) != 0) fail("pipe");
    // A few answers fit in the pipe's buffer: this write never waits for the reader.
    if (write(source[1], input.data(), input.size()) != static_cast<ssize_t>(input.size()))
      fail("write");
    close(source[1]);
  }
  Child child;
  child.arguments = arguments;
  child.input = input.empty() ? sink : source[0];
  child.output = sink;
  const double start = secondsNow();
  const pid_t id = startChild(child);
  if (source[0] >= 0) close(source[0]);
  close(sink);
  Run result;
  result.end = waitForChild(id);
  result.wallSeconds = secondsNow() - start;
  if (result.end.status != 0) {
    std::fprintf(stderr, "schedule_bench: %s ended with status %d\n", arguments[0],
                 result.end.status);
    std::exit(1);
  }
  return result;
}

Run schedule(const char* program, const char* format, long payments,
             const char* outputPath = "/dev/null") {
  const std::string count = std::to_string(payments);
  return run({program, format, "220000", ".0001", count.c_str()}, "", outputPath);
}

void printJudged(const char* what, const std::string& figure, const std::string& goal, bool met) {
  std::printf("%-44s %16s  %-14s %s\n", what, figure.c_str(), goal.c_str(), met ? "yes" : "no");
}

void printUnjudged(const char* what, const std::string& figure) {
  std::printf("%-44s %16s  (not judged)\n", what, figure.c_str());
}

std::string formatted(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

void rowsPerSecond(const char* program) {
  std::printf(
      "\nRows per second: %ld rows of a loan at 0.0001%% to /dev/null, per second of CPU\n"
      "time (user + system)\n",
      kMillionRows);
  std::printf("%-44s %16s  %-14s %s\n", "", "rows/s", "goal", "met");
  for (const char* format : {"--format=table", "--format=csv", "--format=json", "--format=svg"}) {
    const Run result = schedule(program, format, kMillionRows);
    const double rate = static_cast<double>(kMillionRows) / result.end.cpuSeconds;
    printJudged(format, formatted("%.0f", rate), formatted(">= %.0f", kRowsGoal),
                rate >= kRowsGoal);
  }
}

// Returns the longest CSV's CPU time, for the chart beside it.
double longestSchedule(const char* program) {
  const Run shortRun = schedule(program, "--format=csv", 12);
  const Run longest = schedule(program, "--format=csv", kLongestSchedule);
  const double rate = static_cast<double>(kLongestSchedule) / longest.end.cpuSeconds;
  const long growth = longest.end.peakKibibytes - shortRun.end.peakKibibytes;
  std::printf(
      "\nThe longest schedule: %ld rows of CSV to /dev/null, in %.1f s of CPU time\n"
      "(%.1f s of wall time), and its peak memory beside a 12-row schedule's\n",
      kLongestSchedule, longest.end.cpuSeconds, longest.wallSeconds);
  std::printf("%-44s %16s  %-14s %s\n", "", "figure", "goal", "met");
  printJudged("rows per second of CPU time", formatted("%.0f", rate),
              formatted(">= %.0f", kRowsGoal), rate >= kRowsGoal);
  printUnjudged("peak memory (ru_maxrss), 12 rows",
                formatted("%.0f KiB", static_cast<double>(shortRun.end.peakKibibytes)));
  printJudged("peak memory, the longest schedule",
              formatted("%.0f KiB", static_cast<double>(longest.end.peakKibibytes)),
              formatted("<= +%.0f KiB", static_cast<double>(kPeakGoalKibibytes)),
              growth <= kPeakGoalKibibytes);
  return longest.end.cpuSeconds;
}

// The chart of the same schedule: one pass over the same rows, its bars of 13992 payments
// summed, beside the CSV's text for every row.
void longestChart(const char* program, double csvSeconds) {
  char path[] = "/tmp/schedule_bench_chart_XXXXXX";
  const int file = mkstemp(path);
  if (file < 0) fail("mkstemp");
  close(file);
  const Run chart = schedule(program, "--format=svg", kLongestSchedule, path);
  struct stat status {};
  if (stat(path, &status) != 0) fail("stat");
  unlink(path);
  const double ratio = chart.end.cpuSeconds / csvSeconds;
  std::printf(
      "\nThe longest chart: %ld payments as SVG (1200 bars) to a file, in %.1f s of CPU\n"
      "time (%.1f s of wall time), beside the same schedule's CSV\n",
      kLongestSchedule, chart.end.cpuSeconds, chart.wallSeconds);
  std::printf("%-44s %16s  %-14s %s\n", "", "figure", "goal", "met");
  printJudged("CPU time over the CSV's", formatted("%.3fx", ratio),
              formatted("<= %.1fx", kChartTimeGoal), ratio <= kChartTimeGoal);
  printJudged("size", formatted("%.0f bytes", static_cast<double>(status.st_size)),
              formatted("<= %.0f", static_cast<double>(kChartSizeGoal)),
              status.st_size <= kChartSizeGoal);
}

void exampleBesideCalculator(const char* program, const char* calculator, int runs) {
  std::vector<double> scheduleCpu;
  std::vector<double> scheduleWall;
  for (int i = 0; i < runs; ++i) {
    const Run result = run({program, "--format=csv", "220000", "8.2", "360"});
    scheduleCpu.push_back(result.end.cpuSeconds);
    scheduleWall.push_back(result.wallSeconds);
  }
  std::vector<double> setCpu;
  std::vector<double> setWall;
  for (int set = 0; set < kCalculatorSets; ++set) {
    double cpu = 0;
    double wall = 0;
    for (int j = 1; j <= 360; ++j) {
      const Run result = run({calculator}, "220000\n8.2\n360\n" + std::to_string(j) + "\n");
      cpu += result.end.cpuSeconds;
      wall += result.wallSeconds;
    }
    setCpu.push_back(cpu);
    setWall.push_back(wall);
  }
  const double ours = median(scheduleCpu) * 1e3;
  const double theirs = median(setCpu) * 1e3;
  std::printf(
      "\nThe example's 360 payments: one schedule (median of %d runs) beside 360 piped\n"
      "runs of the calculator, J = 1 to 360 (median of %d sets)\n",
      runs, kCalculatorSets);
  std::printf("%-26s %12s %14s %8s  %6s  %s\n", "", "schedule", "360 runs", "ratio", "goal", "met");
  std::printf("%-26s %9.3f ms %11.3f ms %7.3fx  <= %.1fx  %s\n", "CPU time (user + system)", ours,
              theirs, ours / theirs, kExampleGoal, ours / theirs <= kExampleGoal ? "yes" : "no");
  std::printf("%-26s %9.3f ms %11.3f ms %7.3fx  (not judged)\n", "wall time",
              median(scheduleWall) * 1e3, median(setWall) * 1e3,
              median(scheduleWall) / median(setWall));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: schedule_bench QUENTALE-SCHEDULE QUENTALE [RUNS]\n");
    return 2;
  }
  const char* program = argv[1];
  const char* calculator = argv[2];
  const int runs = argc == 4 ? std::atoi(argv[3]) : kDefaultRuns;
  if (runs < 1) {
    std::fprintf(stderr, "schedule_bench: RUNS must be a positive number\n");
    return 2;
  }
  stayOnOneProcessor();
  exampleBesideCalculator(program, calculator, runs);
  rowsPerSecond(program);
  longestChart(program, longestSchedule(program));
  return 0;
}
