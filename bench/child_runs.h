// What the benchmarks that start programs share: failing with the reason, the monotonic
// clock, keeping to one processor, starting a child (the one way they all start programs),
// waiting for it with what wait4 tells of it, and medians.
#pragma once

#include <errno.h>  // program_invocation_short_name
#include <fcntl.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace bench {

[[noreturn]] inline void fail(const char* what) {
  std::fprintf(stderr, "%s: %s: %s\n", program_invocation_short_name, what, std::strerror(errno));
  std::exit(2);
}

inline double secondsNow() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The launcher and, through it, every child stay on the processor it started on: a child
// placed on another processor at fork or exec starts on cold caches, which costs the
// program that touches more memory more, and the more so the busier the machine is.
inline void stayOnOneProcessor() {
  const int processor = sched_getcpu();
  if (processor < 0) return;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(static_cast<std::size_t>(processor), &one);
  if (sched_setaffinity(0, sizeof one, &one) != 0) fail("sched_setaffinity");
}

// How a child is started. Descriptors of the launcher's that the child is not to keep must
// be close-on-exec: the child closes none itself.
struct Child {
  std::vector<const char*> arguments;  // the program first: a path, or a name looked up on PATH
  char* const* environment = nullptr;  // ended by a null pointer; none: the launcher's own
  int input = -1;                      // its standard input, output and error; -1: the launcher's
  int output = -1;
  int error = -1;
  // A terminal (its path) that the child opens in a session of its own, as the session's
  // controlling terminal and as all three standard streams (in place of the three above).
  const char* terminal = nullptr;
  // False: the child ends with status 0 just where it would exec, having held of the launcher
  // what any child holds up to there (the floor under the peak memory of every child).
  bool exec = true;
};

// Starts the child by fork and exec and gives its process id. A child that cannot exec ends
// with status 127 (126 when its terminal does not open).
inline pid_t startChild(const Child& child) {
  std::vector<char*> arguments;
  for (const char* argument : child.arguments) arguments.push_back(const_cast<char*>(argument));
  arguments.push_back(nullptr);
  char* const* environment = child.environment ? child.environment : environ;
  const pid_t id = fork();
  if (id < 0) fail("fork");
  if (id > 0) return id;
  // The child: only async-signal-safe calls up to exec.
  int streams[3] = {child.input, child.output, child.error};
  if (child.terminal) {
    setsid();
    const int terminal = open(child.terminal, O_RDWR);  // the first one a session opens is its own
    if (terminal < 0) _exit(126);
#ifdef TIOCSCTTY
    ioctl(terminal, TIOCSCTTY, 0);
#endif
    streams[0] = streams[1] = streams[2] = terminal;
  }
  for (int target = 0; target < 3; ++target) {
    const int from = streams[target];
    if (from < 0) continue;
    if (from == target)
      fcntl(from, F_SETFD, 0);  // kept across exec: dup2 onto itself would not clear the flag
    else
      dup2(from, target);
  }
  if (child.terminal && streams[0] > 2) close(streams[0]);
  if (!child.exec) _exit(0);
  execvpe(arguments[0], arguments.data(), environment);
  _exit(127);
}

struct ChildEnd {
  double cpuSeconds = 0;   // user and system time
  long peakKibibytes = 0;  // ru_maxrss
  int status = -1;         // the exit status, or 128 + the signal that ended it
};

inline ChildEnd waitForChild(pid_t child) {
  int status = 0;
  rusage usage{};
  while (wait4(child, &status, 0, &usage) < 0)
    if (errno != EINTR) fail("wait4");
  const auto seconds = [](const timeval& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) * 1e-6;
  };
  return {seconds(usage.ru_utime) + seconds(usage.ru_stime), usage.ru_maxrss,
          WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)};
}

template <typename T>
T median(std::vector<T> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

inline bool endsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

}  // namespace bench
