// The schedule from its command line to its end: the arguments read, the rows computed and
// written in the chosen format, and what is left to say on standard error.
#pragma once

#include <span>
#include <string>

#include "terminal/byte_streams.h"

namespace quentale {

// The exit statuses: the whole schedule written (or the help or version); a formula that
// faulted; a refused command line. A write that fails ends the run with status 1 as well.
inline constexpr int kScheduleDone = 0;
inline constexpr int kScheduleFault = 1;
inline constexpr int kScheduleRefused = 2;

struct ScheduleEnd {
  int status = kScheduleDone;
  // For standard error, once the output is written: the refusal and the usage line, or the
  // fault; empty when there is nothing to say.
  std::string errors;
};

// Runs the schedule for the arguments after the program's name, writing to `output` as the
// rows come and flushing it at the end. A write that fails throws OutputFailure, as the
// output's writes do.
ScheduleEnd runSchedule(std::span<const char* const> arguments, ByteOutput& output);

}  // namespace quentale
