// The power function, the ^ operator of the formulas.
#pragma once

#include "arithmetic/extended.h"

namespace quentale {

enum class PowerOutcome { None, Domain, Singularity, Overflow };

struct PowerResult {
  Extended value;
  PowerOutcome outcome = PowerOutcome::None;
};

// The value and outcome alone, before any outcome is turned into an error.
PowerResult computePower(Extended base, Extended exponent);

// base ^ exponent. Under the caller's settings an outcome raises its error located at
// `at`: Domain and Singularity error 5, Overflow error 6.
Extended power(Extended base, Extended exponent, ErrorLocation at);

}  // namespace quentale
