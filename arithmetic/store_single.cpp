// storeSingle: the one rounding from the evaluation format into a Single, in integers.
#include "arithmetic/store_single.h"

#include <bit>

#include "arithmetic/float_settings.h"

namespace quentale {

Single storeSingle(Extended value, ErrorLocation at) {
  const std::uint32_t sign = value.signBit() ? 0x80000000u : 0u;
  const std::uint16_t biased = value.biasedExponent();
  std::uint64_t significand = value.significand();
  // Encodings without the integer bit that the format does not support (unnormals and
  // their kin at the top exponent) are stored as the indefinite NaN.
  if (biased != 0 && (significand & Extended::kIntegerBit) == 0)
    return Single::fromBits(0xFFC00000u);
  if (biased == Extended::kSpecialExponent) {
    if (significand == Extended::kIntegerBit) return Single::fromBits(sign | 0x7F800000u);
    // A NaN keeps its sign and its top fraction bits, and is quiet.
    return Single::fromBits(sign | 0x7FC00000u |
                            static_cast<std::uint32_t>((significand >> 40) & 0x7FFFFFu));
  }
  if (significand == 0) return Single(0.0f);  // both zeros are stored as +0

  // The exponent of the leading bit; denormals (exponent 0) are normalized.
  const int shift = std::countl_zero(significand);
  significand <<= shift;
  const int exponent = (biased == 0 ? 1 : biased) - Extended::kBias - shift;

  // Normal Singles keep 24 bits; below 2^-126 the unit is fixed at 2^-149.
  const int dropped = exponent >= -126 ? 40 : 40 + (-126 - exponent);
  std::uint64_t kept = 0;
  bool inexact = true;
  if (dropped < 64) {
    kept = significand >> dropped;
    const std::uint64_t rest = significand & ((std::uint64_t{1} << dropped) - 1);
    const std::uint64_t half = std::uint64_t{1} << (dropped - 1);
    inexact = rest != 0;
    if (rest > half || (rest == half && (kept & 1) != 0)) ++kept;
  } else if (dropped == 64 && significand > (std::uint64_t{1} << 63)) {
    kept = 1;  // above half of 2^-149
  }
  if (inexact) flagFloatFault(FloatFault::Precision);

  std::uint32_t bits;
  if (exponent >= -126) {
    int rounded = exponent;
    if (kept == (std::uint64_t{1} << 24)) {  // carried into the next binade
      kept >>= 1;
      ++rounded;
    }
    if (rounded >= 128) {
      flagFloatFault(FloatFault::Overflow);
      flagFloatFault(FloatFault::Precision);
      if (!currentFloatSettings().overflowMasked) raiseFloatFault(FloatFault::Overflow, at);
      return Single::fromBits(sign | 0x7F800000u);
    }
    bits = (static_cast<std::uint32_t>(rounded + 127) << 23) |
           static_cast<std::uint32_t>(kept & 0x7FFFFFu);
  } else {
    // A subnormal; a carry into 2^23 makes it the smallest normal by itself.
    bits = static_cast<std::uint32_t>(kept);
    if (inexact) flagFloatFault(FloatFault::Underflow);
    if (bits == 0) return Single(0.0f);
  }
  return Single::fromBits(sign | bits);
}

}  // namespace quentale
