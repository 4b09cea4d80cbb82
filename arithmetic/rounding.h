// Round to nearest, ties to even: the one rounding rule of the arithmetic, and the three
// shapes it is used in. Its callers are the operations of the evaluation format (add,
// subtract, multiply, divide, the power function's steps) and storeSingle. The conversion
// of answers stores through storeSingle; it calls this rule itself only where it repeats
// the format's own operations: its products by powers of ten (multiplySignificands, which
// multiply() uses too) and its rounding of a 64-bit value to binary64's 53 bits.
#pragma once

#include <cstdint>

#include "arithmetic/uint128.h"

namespace quentale {

struct RoundedBits {
  std::uint64_t kept;  // the bits kept, rounded
  bool inexact;        // a discarded bit was set
};

// `kept` followed by the discarded bits `rest`, whose bit 63 is worth half a unit of
// `kept`: kept + 1 when `rest` is above that half, or exactly half with `kept` odd. From all
// ones kept + 1 wraps to 0; for a kept whose top bit is set that is the carry into the next
// binade, and the caller reads it so.
constexpr RoundedBits roundToNearestEven(std::uint64_t kept, std::uint64_t rest) {
  constexpr std::uint64_t kHalf = std::uint64_t{1} << 63;
  // rest + (half - 1) + (kept & 1) carries out of 64 bits exactly when rest is above half,
  // or is half with kept odd: the carry is the rounding, without a branch (the discarded
  // bits are as good as random).
  std::uint64_t sum = 0;
  const bool up = __builtin_add_overflow(rest, (kHalf - 1) + (kept & 1), &sum);
  return {kept + (up ? 1u : 0u), rest != 0};
}

// value / 2^dropped, rounded, for dropped >= 1. From 65 on every bit lies below half a unit
// and the result is 0. The kept bits never wrap; a carry into a new leading bit is the
// caller's to read (2^53 from 53 bits, say).
constexpr RoundedBits shiftRightRounded(std::uint64_t value, int dropped) {
  if (dropped > 64) return {0, value != 0};
  return roundToNearestEven((value >> 1) >> (dropped - 1), value << (64 - dropped));
}

// A 64-bit significand rounded from 128 bits.
struct RoundedSignificand {
  std::uint64_t significand;  // bit 63 set
  int carry;                  // binades the leading bit moved up: 0 or 1
  bool inexact;
};

// m, with bit 127 set, rounded to its top 64 bits; a carry out of all ones gives 2^63 one
// binade up.
constexpr RoundedSignificand roundSignificand(Uint128 m) {
  constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;
  const RoundedBits r =
      roundToNearestEven(static_cast<std::uint64_t>(m >> 64), static_cast<std::uint64_t>(m));
  if (r.kept == 0) return {kIntegerBit, 1, true};
  return {r.kept, 0, r.inexact};
}

// The product of two significands in [2^63, 2^64), rounded to 64 bits. For factors
// a * 2^(ea - 63) and b * 2^(eb - 63) the product is significand * 2^(ea + eb + carry - 63).
constexpr RoundedSignificand multiplySignificands(std::uint64_t a, std::uint64_t b) {
  Uint128 product = Uint128{a} * b;
  // The exact product lies in [2^126, 2^128): its leading bit is bit 127 or bit 126.
  const auto top = static_cast<int>(product >> 127);
  product <<= 1 - top;
  RoundedSignificand r = roundSignificand(product);
  // A product with bit 127 set is at most (2^64 - 1)^2 and never rounds up to 2^128.
  r.carry += top;
  return r;
}

}  // namespace quentale
