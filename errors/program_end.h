// Every way out of the program: the END, a reported run-time error, a break, and the
// common end that puts the console back and gives the exit status.
#pragma once

#include <cstdint>
#include <functional>

#include "console/console.h"

namespace quentale {

// The program's END: nothing is written, the dialogue stays on the screen, status 0.
[[noreturn]] void endProgram();

// Runs the dialogue to its end, whichever way it ends, and reports what ended it. This
// is the one place where run-time errors are reported. Gives the exit status.
int runToEnd(Console& console, const std::function<void()>& dialogue);

// The common end for `currentError` (0 after END, the error's code, 0x800D after a break).
int finishProgram(Console& console, std::uint16_t currentError);

}  // namespace quentale
