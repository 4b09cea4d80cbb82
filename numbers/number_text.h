// The text a Single prints as: a sign position and 7 significant digits, in fixed
// notation within 7 places of the point and in exponent notation beyond.
#pragma once

#include <string>

#include "arithmetic/extended.h"

namespace quentale {

// " 1645.06", " .8027795", "-1.234567E-05", " 1E+07", " 0", " 1.#INF".
std::string formatSingle(Single value);

}  // namespace quentale
