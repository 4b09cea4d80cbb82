// Starting the program: the arithmetic layer, the start-up checks, the console, and then
// the dialogue, run to its end.
#pragma once

#include <functional>

#include "console/console.h"
#include "platform/byte_streams.h"

namespace quentale {

// Runs the whole program; gives the exit status. `output` is standard output, `no87` the
// value of NO87 (or null). `setUpConsole` builds the console on the terminal or the streams
// and keeps it until this returns; no memory for it, or a terminal that cannot be taken
// over (TerminalSetUpFailure), is a start-up failure, reported on `output`.
int runProgram(ByteOutput& output, const char* no87, const std::function<Console&()>& setUpConsole,
               const std::function<void(Console&)>& dialogue);

}  // namespace quentale
