// Comparing two Extended values (+0 equals -0).
#pragma once

#include "arithmetic/extended.h"

namespace quentale {

enum class Comparison { Less, Equal, Greater };

Comparison compareReals(Extended a, Extended b);

}  // namespace quentale
