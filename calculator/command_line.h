// The command line: "--help" (or "-h") and "--version" are answered without starting the
// dialogue; every other argument is ignored.
#pragma once

#include <optional>
#include <span>
#include <string>

namespace quentale {

// The text to print for the arguments (those after the program's name), or none when the
// dialogue is to run. The first of the three options decides; arguments after "--" are
// no options.
std::optional<std::string> commandLineReply(std::span<const char* const> arguments);

}  // namespace quentale
