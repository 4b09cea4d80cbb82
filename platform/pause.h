// A short pause of the program, during which keys typed go on arriving (they wait to be
// read, or to be dropped as typed ahead).
#pragma once

#include <chrono>

namespace quentale {

void pauseFor(std::chrono::milliseconds duration);

}  // namespace quentale
