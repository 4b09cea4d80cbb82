// The print statement: text and number items laid out on the line, each followed by its
// terminator.
#pragma once

#include <string_view>

#include "arithmetic/extended.h"
#include "console/screen.h"

namespace quentale {

enum class PrintTerminator { Semicolon, EndOfStatement };

// An item that does not fit in the rest of the line starts a new line first (unless the
// line is empty); `EndOfStatement` then ends the line.
void printString(Screen& screen, std::string_view text, PrintTerminator terminator);
// The number's text, its sign position first, and one blank behind it.
void printSingle(Screen& screen, Single value, PrintTerminator terminator);

}  // namespace quentale
