// The program from its start to its end: the start-up in its order, the console put
// together from the process's streams and environment, and the dialogue run to its end.
#pragma once

#include "terminal/byte_streams.h"
#include "platform/environment.h"

namespace quentale {

// Standard input and output, and whether each is not the console.
struct ProcessStreams {
  ByteInput& input;
  ByteOutput& output;
  bool inputRedirected;
  bool outputRedirected;
};

// Runs the whole program; gives the exit status.
int runProgram(const ProcessStreams& streams, const ProcessEnvironment& environment);

}  // namespace quentale
