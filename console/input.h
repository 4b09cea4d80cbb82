// The input statement: a prompt, one edited line, its items converted into the targets;
// a line that cannot be used is refused with "Redo from start" and asked for again.
#pragma once

#include <span>
#include <string_view>

#include "arithmetic/extended.h"
#include "console/console.h"

namespace quentale {

void inputValues(Console& console, std::string_view prompt, bool suppressQuestionMark,
                 bool stayOnLine, std::span<Single* const> targets);

}  // namespace quentale
