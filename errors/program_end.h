// Every way out of the program: the END, a reported run-time error, a break, and the
// common end that puts the console back and gives the exit status.
#pragma once

#include <cstdint>
#include <functional>

#include "console/console.h"

namespace quentale {

// The exit statuses of the program's own ends: the same after END, a reported run-time
// error, a break and a start-up failure; another only after a fatal message.
inline constexpr int kEndStatus = 0;
inline constexpr int kFatalStatus = 255;

// The program's END: nothing is written, the dialogue stays on the screen, status 0.
[[noreturn]] void endProgram();

// Runs the dialogue to its end, whichever way it ends, and reports what ended it. This
// is the one place where run-time errors are reported. Gives the exit status.
int runToEnd(Console& console, const std::function<void()>& dialogue);

// The common end for `currentError` (0 after END, the error's code, 0x800D after a break):
// the key prompt when it is due, and the console restored.
void finishProgram(Console& console, std::uint16_t currentError);

}  // namespace quentale
