// Throughput over pipes: a long stream of refused answers ("x" and a line end, over and
// over, then the example's answers) through the calculator, beside awk '{print}' over the
// same bytes, alternately; then the calculator's peak memory as the stream grows.
//
//   pipe_throughput_bench QUENTALE [RUNS]
//
// Both programs read the same bytes, with LF line ends: awk reads a stream with CR ends as
// one record, and the calculator takes either end, so LF is the one stream both read line
// by line. The calculator with CR ends is shown beside, with no goal. Each run's input is a
// pipe fed as the program reads it and its output a pipe drained as it writes, as in a shell
// pipeline; the clock runs from just before fork to the return of wait4.
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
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

constexpr int kDefaultRuns = 9;
constexpr std::size_t kThroughputBytes = 10'000'000;
constexpr std::size_t kMemoryBytes[] = {10'000, 1'000'000, 10'000'000, 100'000'000};
constexpr double kThroughputGoal = 1.0;  // at least awk's MB/s
// The peak at the largest input over the one at the smallest: a peak that grew with the
// input would be many times larger at 100 MB, while pages touched or not from run to run
// move a flat one by a few per cent.
constexpr double kMemoryGoal = 1.1;
constexpr int kMemoryRuns = 3;  // at each size, alternately; the median

// The last line each program writes for the stream.
constexpr std::string_view kCalculatorEnd =
    "The total interest paid by the time of payment  12  is  17974.6 \r\n";
constexpr std::string_view kAwkEnd = "\n12\n";

// `total` bytes: refused answers, then the example's answers, all ended by `end`. It is
// made block by block as the pipe takes it, so the bench holds no copy of a large stream
// (a forked child counts the parent's memory as its own until it execs).
class Stream {
 public:
  Stream(std::size_t total, char end) {
    for (const char* answer : {"220000", "8.2", "360", "12"}) (tail_ += answer) += end;
    const std::size_t refusals = total > tail_.size() ? (total - tail_.size()) / 2 : 0;
    refusalBytes_ = refusals * 2;
    for (std::size_t i = 0; i < sizeof block_ / 2; ++i) {
      block_[2 * i] = 'x';
      block_[2 * i + 1] = end;
    }
  }
  std::size_t size() const { return refusalBytes_ + tail_.size(); }
  bool done() const { return sent_ == size(); }
  // The next bytes to send, at most one block.
  std::string_view next() const {
    if (sent_ < refusalBytes_) return {block_, std::min(sizeof block_, refusalBytes_ - sent_)};
    return std::string_view(tail_).substr(sent_ - refusalBytes_);
  }
  void sent(std::size_t count) { sent_ += count; }

 private:
  char block_[65536];
  std::string tail_;
  std::size_t refusalBytes_ = 0;
  std::size_t sent_ = 0;
};

struct Run {
  double seconds = 0;      // wall clock
  double cpuSeconds = 0;   // user and system time of the program
  long peakKibibytes = 0;  // ru_maxrss
  int status = -1;
  std::string end;  // the last bytes written
};

void setNonBlocking(int fd) {
  if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK) != 0) fail("fcntl");
}

// `program` is run with `arguments` (searched on PATH when it has no slash).
Run runOnce(const std::vector<const char*>& arguments, Stream stream) {
  int input[2];
  int output[2];
  if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0) fail("pipe");
  Child run;
  run.arguments = arguments;
  run.input = input[0];
  run.output = output[1];

  Run result;
  const double start = secondsNow();
  const pid_t child = startChild(run);
  close(input[0]);
  close(output[1]);
  setNonBlocking(input[1]);
  setNonBlocking(output[0]);
  int feed = input[1];
  static char drained[65536];
  for (bool open = true; open;) {
    if (feed >= 0 && stream.done()) {
      close(feed);
      feed = -1;
    }
    pollfd ends[2] = {{output[0], POLLIN, 0}, {feed, POLLOUT, 0}};
    if (poll(ends, feed >= 0 ? 2 : 1, -1) < 0) {
      if (errno == EINTR) continue;
      fail("poll");
    }
    if (feed >= 0 && (ends[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
      const std::string_view bytes = stream.next();
      const ssize_t put = write(feed, bytes.data(), bytes.size());
      if (put > 0) {
        stream.sent(static_cast<std::size_t>(put));
      } else if (put < 0 && errno == EPIPE) {  // the program stopped reading: that is its answer
        close(feed);
        feed = -1;
      } else if (put < 0 && errno != EAGAIN && errno != EINTR) {
        fail("write");
      }
    }
    if (ends[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      const ssize_t got = read(output[0], drained, sizeof drained);
      if (got > 0) {
        result.end.append(drained, static_cast<std::size_t>(got));
        if (result.end.size() > 256) result.end.erase(0, result.end.size() - 256);
      } else if (got == 0) {
        open = false;
      } else if (errno != EAGAIN && errno != EINTR) {
        fail("read");
      }
    }
  }
  if (feed >= 0) close(feed);
  close(output[0]);
  const ChildEnd end = waitForChild(child);
  result.seconds = secondsNow() - start;
  result.cpuSeconds = end.cpuSeconds;
  result.peakKibibytes = end.peakKibibytes;
  result.status = end.status;
  return result;
}

// A run that does not reach its last line measures something else: say so and stop.
Run checked(const std::vector<const char*>& arguments, const Stream& stream, std::string_view end) {
  Run run = runOnce(arguments, stream);
  if (run.status != 0 || !endsWith(run.end, end)) {
    std::fprintf(stderr, "pipe_throughput_bench: %s did not finish the stream (status %d)\n",
                 arguments[0], run.status);
    std::exit(1);
  }
  return run;
}

// The first line awk gives for a version option, if it tells one: its output read to the
// end, with nothing on its input and its complaints dropped.
std::string awkVersion() {
  const int nothing = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (nothing < 0) fail("/dev/null");
  std::string version = "(it tells no version)";
  for (const std::vector<const char*>& arguments :
       {std::vector<const char*>{"awk", "-W", "version"}, {"awk", "--version"}}) {
    int output[2];
    if (pipe2(output, O_CLOEXEC) != 0) fail("pipe");
    Child run;
    run.arguments = arguments;
    run.input = run.error = nothing;
    run.output = output[1];
    const pid_t child = startChild(run);
    close(output[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = read(output[0], buffer, sizeof buffer)) != 0;) {
      if (got > 0)
        text.append(buffer, static_cast<std::size_t>(got));
      else if (errno != EINTR)
        break;
    }
    close(output[0]);
    if (waitForChild(child).status == 0 && !text.empty()) {
      version = text.substr(0, text.find_first_of("\r\n"));
      break;
    }
  }
  close(nothing);
  return version;
}

std::string megabytes(std::size_t bytes) {
  char text[32];
  if (bytes < 1'000'000)
    std::snprintf(text, sizeof text, "%zu KB", bytes / 1000);
  else
    std::snprintf(text, sizeof text, "%zu MB", bytes / 1'000'000);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: pipe_throughput_bench QUENTALE [RUNS]\n");
    return 2;
  }
  const std::vector<const char*> calculator = {argv[1]};
  const std::vector<const char*> awk = {"awk", "{print}"};
  const int runs = argc == 3 ? std::atoi(argv[2]) : kDefaultRuns;
  if (runs < 1) {
    std::fprintf(stderr, "pipe_throughput_bench: RUNS must be a positive number\n");
    return 2;
  }
  const Stream lf(kThroughputBytes, '\n');
  const Stream cr(kThroughputBytes, '\r');

  std::printf("awk on PATH: %s\n", awkVersion().c_str());
  std::printf("stream: %s of refused answers then the example's, %d alternating runs, medians\n\n",
              megabytes(lf.size()).c_str(), runs);
  // MB of input per second of the wall clock, and per second of the program's own CPU time
  // (which the other work on a shared machine disturbs less).
  struct Rates {
    std::vector<double> wall;
    std::vector<double> cpu;
    void add(double megabytes, const Run& run) {
      wall.push_back(megabytes / run.seconds);
      cpu.push_back(megabytes / run.cpuSeconds);
    }
  };
  Rates ours;
  Rates theirs;
  Rates oursCr;
  const double size = static_cast<double>(lf.size()) / 1e6;
  for (int i = 0; i < runs; ++i) {
    theirs.add(size, checked(awk, lf, kAwkEnd));
    ours.add(size, checked(calculator, lf, kCalculatorEnd));
    oursCr.add(size, checked(calculator, cr, kCalculatorEnd));
  }
  std::printf("%-28s %10s %10s %8s %s\n", "throughput (MB of input/s)", "quentale", "awk", "ratio",
              "goal");
  const auto row = [](const char* what, const std::vector<double>& mine,
                      const std::vector<double>& anchor) {
    const double ratio = median(mine) / median(anchor);
    std::printf("%-28s %10.1f %10.1f %7.2fx  >= %.1fx  %s\n", what, median(mine), median(anchor),
                ratio, kThroughputGoal, ratio >= kThroughputGoal ? "yes" : "no");
  };
  row("LF ends, wall clock", ours.wall, theirs.wall);
  row("LF ends, CPU time", ours.cpu, theirs.cpu);
  std::printf("%-28s %10.1f %10s\n", "CR ends, wall (no goal)", median(oursCr.wall), "-");
  std::printf("%-28s %10.1f %10s\n\n", "CR ends, CPU (no goal)", median(oursCr.cpu), "-");

  std::printf("%-28s %10s %10s\n", "peak memory (KiB), medians", "quentale", "awk");
  std::vector<double> peaks;
  for (std::size_t bytes : kMemoryBytes) {
    const Stream stream(bytes, '\n');
    std::vector<double> mine;
    std::vector<double> anchor;
    for (int i = 0; i < kMemoryRuns; ++i) {
      mine.push_back(
          static_cast<double>(checked(calculator, stream, kCalculatorEnd).peakKibibytes));
      anchor.push_back(static_cast<double>(checked(awk, stream, kAwkEnd).peakKibibytes));
    }
    peaks.push_back(median(mine));
    std::printf("%-28s %10.0f %10.0f\n", megabytes(bytes).c_str(), median(mine), median(anchor));
  }
  const double growth = peaks.back() / peaks.front();
  std::printf("%-28s %9.2fx %10s  <= %.2fx  %s\n", "largest over smallest", growth, "", kMemoryGoal,
              growth <= kMemoryGoal ? "yes" : "no");
  return 0;
}
