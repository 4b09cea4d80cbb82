// Rounding an Extended into a Single: the one place where values are rounded.
#pragma once

#include "arithmetic/extended.h"

namespace quentale {

// Nearest, ties to even; zeros become +0; infinities and NaNs keep their kind; a
// magnitude that rounds to 2^128 or more raises error 6 located at `at`; tiny values
// round to subnormals or +0 as IEEE 754 does, without a fault.
Single storeSingle(Extended value, ErrorLocation at);

}  // namespace quentale
