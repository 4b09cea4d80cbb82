// storeSingle: the one place where a value is rounded to a Single. Every store into a Single
// goes through it, a computed value or the value of an answer. It rounds by the one rule of
// arithmetic/rounding.h (to nearest, ties to even), which only it and the operations of the
// format (rounding their results to 64 bits) call; the conversion of answers calls that rule
// only where it repeats the format's own steps, its products (through multiplySignificands,
// the rounding multiply() uses) and their rounding to binary64, and stores through here.
#pragma once

#include <cstdint>

#include "arithmetic/extended.h"
#include "arithmetic/float_settings.h"
#include "arithmetic/rounding.h"

namespace quentale {

namespace store_single_detail {
// Every value storeSingle is given, the common case included.
Single storeAnyValue(Extended value, ErrorLocation at);
}  // namespace store_single_detail

// Nearest, ties to even; zeros become +0; infinities and NaNs keep their kind; a
// magnitude that rounds to 2^128 or more raises error 6 located at `at`; tiny values
// round to subnormals or +0 as IEEE 754 does, without a fault.
inline Single storeSingle(Extended value, ErrorLocation at) {
  // The common case here, where the caller can inline it: a normal value whose exponent is
  // that of a normal Single. The 24 rounded bits, their leading bit included, are added to
  // the exponent field less one, so that a carry into 2^24 moves the exponent up by itself.
  constexpr int kLowest = Extended::kBias - 126;
  const auto field = static_cast<std::uint32_t>(value.biasedExponent() - kLowest);  // e + 126
  const std::uint64_t significand = value.significand();
  if (field <= 253 && (significand & Extended::kIntegerBit) != 0) [[likely]] {
    // Not const: GCC keeps a const aggregate that a call initializes in memory.
    RoundedBits rounded = shiftRightRounded(significand, 40);
    const std::uint32_t bits = (field << 23) + static_cast<std::uint32_t>(rounded.kept);
    if (bits < 0x7F800000u) [[likely]] {  // no carry into 2^128
      // The sticky flag is written only when it changes: a write on every store would chain
      // each store to the one before through memory. Tested first, as it is almost always
      // set already, and then without a branch on the value's bits.
      constexpr auto kPrecision =
          static_cast<std::uint8_t>(1u << static_cast<unsigned>(FloatFault::Precision));
      if ((stickyFloatFlags() & kPrecision) == 0 && rounded.inexact) [[unlikely]]
        stickyFloatFlags() |= kPrecision;
      return Single::fromBits((value.signBit() ? 0x80000000u : 0u) | bits);
    }
  }
  // Both zeros are stored as +0; here, so that a zero known where storeSingle is inlined
  // needs no call.
  if (value.isZero()) return Single{};
  return store_single_detail::storeAnyValue(value, at);
}

}  // namespace quentale
