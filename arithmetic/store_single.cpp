// storeSingle: the one rounding from the evaluation format into a Single.
#include "arithmetic/store_single.h"

#include <cmath>

#include "arithmetic/float_settings.h"

namespace quentale {
namespace {

// Halfway between the largest Single, (2 - 2^-23) * 2^127, and 2^128. A magnitude from
// here on rounds (ties to even) to 2^128, which is out of range.
constexpr long double kSingleOverflowThreshold = 0x1p128L - 0x1p103L;

}  // namespace

Single storeSingle(Extended value, ErrorLocation at) {
  long double x = value.value();
  if (x == 0.0L) return Single(0.0f);
  if (std::isnan(x) || std::isinf(x)) return Single(static_cast<float>(x));
  if (std::fabs(x) >= kSingleOverflowThreshold) {
    flagFloatFault(FloatFault::Overflow);
    if (!currentFloatSettings().overflowMasked) raiseFloatFault(FloatFault::Overflow, at);
    return Single(std::signbit(x) ? -HUGE_VALF : HUGE_VALF);
  }
  // In range: the conversion rounds once, to nearest with ties to even, to a normal or
  // subnormal Single as IEEE 754 says; a result that rounds to zero is stored as +0.
  float rounded = static_cast<float>(x);
  if (rounded == 0.0f) {
    flagFloatFault(FloatFault::Underflow);
    return Single(0.0f);
  }
  return Single(rounded);
}

}  // namespace quentale
