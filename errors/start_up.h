// Starting the program: the arithmetic layer, the start-up checks, the console, and then
// the dialogue, run to its end.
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

// Runs the whole program; gives the exit status.
int runProgram(const ProcessStreams& process, const std::function<void(Console&)>& dialogue);

}  // namespace quentale
