// The two transcendental steps of the power function, y * log2(b) and 2^f - 1, each
// rounded once, correctly, to a 64-bit significand, from integer arithmetic alone, so
// that every processor gives the same bits.
#pragma once

#include <cstdint>

namespace quentale {

// A finite value in plain fields: (-1)^negative * significand * 2^(exponent - 63). A nonzero
// value has bit 63 of `significand` set; zero has significand 0. The exponent is not
// limited to the extended range: the caller applies the range rules.
struct ExtendedFields {
  bool negative = false;
  std::int32_t exponent = 0;
  std::uint64_t significand = 0;
  friend bool operator==(const ExtendedFields&, const ExtendedFields&) = default;
};

// y * log2(b) for a normal b > 0 and a normal y, rounded to nearest, ties to even. Exactly
// zero (+0) when b is 1.
ExtendedFields log2Product(ExtendedFields y, ExtendedFields b);

// 2^f - 1 for 0 <= f <= 0.5, rounded to nearest, ties to even; exactly +0 when f is 0.
ExtendedFields exp2MinusOne(ExtendedFields f);

// How many passes, each with more precision, the last call of either kernel needed before
// its rounding was certain (0 for an exact case): for tests of the rarely taken retries.
int lastKernelPasses();

// For tests: start both kernels at this pass (0, the default, is the shortest), so that
// the longer passes, which real operands almost never reach, are checked too.
void setFirstKernelPass(int pass);

}  // namespace quentale
