// The program put together: the console's parts (terminal, display, keys) built from the
// process's streams, and the run on them. The one place that knows which parts a run has.
#pragma once

#include <functional>

#include "console/console.h"
#include "platform/byte_streams.h"

namespace quentale {

// What the process was started with.
struct ProcessStreams {
  ByteInput& input;
  ByteOutput& output;
  bool inputRedirected;
  bool outputRedirected;
  const char* no87;  // the value of NO87, or null
};

// Runs the whole program on the process's streams; gives the exit status.
int runProgram(const ProcessStreams& process, const std::function<void(Console&)>& dialogue);

}  // namespace quentale
