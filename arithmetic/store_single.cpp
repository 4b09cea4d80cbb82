// storeSingle for every value: the specials, the zeros, the subnormal Singles and the
// overflow, in integers.
#include "arithmetic/store_single.h"

#include <bit>

namespace quentale::store_single_detail {
namespace {

// The Single of a magnitude significand * 2^(exponent - 63), bit 63 set, given its sign bit.
Single roundMagnitude(std::uint32_t sign, int exponent, std::uint64_t significand,
                      ErrorLocation at) {
  // Normal Singles keep 24 bits; below 2^-126 the unit is fixed at 2^-149.
  const int dropped = exponent >= -126 ? 40 : 40 + (-126 - exponent);
  const RoundedBits rounded = shiftRightRounded(significand, dropped);
  if (rounded.inexact) flagFloatFault(FloatFault::Precision);
  if (exponent < -126) {
    // A subnormal; a carry into 2^23 makes it the smallest normal by itself.
    const auto bits = static_cast<std::uint32_t>(rounded.kept);
    if (rounded.inexact) flagFloatFault(FloatFault::Underflow);
    if (bits == 0) return Single(0.0f);
    return Single::fromBits(sign | bits);
  }
  // The rounded bits, leading bit included, on the exponent field less one: a carry into
  // 2^24 moves the exponent up by itself.
  const std::int64_t bits =
      (std::int64_t{exponent + 126} << 23) + static_cast<std::int64_t>(rounded.kept);
  if (bits >= 0x7F800000) {
    flagFloatFault(FloatFault::Overflow);
    flagFloatFault(FloatFault::Precision);
    if (!currentFloatSettings().overflowMasked) raiseFloatFault(FloatFault::Overflow, at);
    return Single::fromBits(sign | 0x7F800000u);
  }
  return Single::fromBits(sign | static_cast<std::uint32_t>(bits));
}

}  // namespace

Single storeAnyValue(Extended value, ErrorLocation at) {
  const std::uint32_t sign = value.signBit() ? 0x80000000u : 0u;
  const std::uint16_t biased = value.biasedExponent();
  const std::uint64_t significand = value.significand();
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
  const int exponent = (biased == 0 ? 1 : biased) - Extended::kBias - shift;
  return roundMagnitude(sign, exponent, significand << shift, at);
}

}  // namespace quentale::store_single_detail
