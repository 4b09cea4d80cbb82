// Starting the arithmetic layer.
#pragma once

#include <optional>
#include <string>

namespace quentale {

// The text echoed at start-up for the value of NO87 (null when it is unset): the value
// from its first non-blank character on, or nothing when it is blank or empty.
std::optional<std::string> no87Echo(const char* value);

// Installs the standard settings and checks that they took; false when the arithmetic
// layer cannot run.
bool startArithmetic();

}  // namespace quentale
