// Extended arithmetic in integers, with the live-fault model. Each operation works on the
// exact value held in a 128-bit integer (a jammed sticky bit stands for anything shifted
// out below it), rounds once to 64 bits, and then reads off its faults.
#include "arithmetic/extended.h"

#include <bit>
#include <cstring>
#include <utility>

#include "arithmetic/float_settings.h"
#include "arithmetic/rounding.h"
#include "arithmetic/uint128.h"

namespace quentale {
namespace {

constexpr int kBias = Extended::kBias;
constexpr std::uint64_t kIntegerBit = Extended::kIntegerBit;
constexpr std::uint64_t kQuietBit = std::uint64_t{1} << 62;
constexpr int kLowestExponent = 1 - kBias;  // of the smallest normal value, 2^-16382
constexpr int kHighestExponent = kBias;     // of the largest finite value

struct Faults {
  bool invalid = false;
  bool zeroDivide = false;
  bool overflow = false;
};

// The indefinite NaN: sign set, quiet bit set, every other significand bit clear.
constexpr Extended kIndefinite = Extended::fromFields(true, 0x7FFF, kIntegerBit | kQuietBit);

constexpr Extended infinity(bool negative) {
  return Extended::fromFields(negative, 0x7FFF, kIntegerBit);
}
constexpr Extended zero(bool negative) {
  return Extended::fromFields(negative, 0, 0);
}

enum class Kind { Zero, Finite, Infinity, NaN, Unsupported };

// An operand taken apart. A finite nonzero value is significand * 2^(exponent - 63) with
// bit 63 of the significand set; denormals are normalized here, with an exponent below the
// normal range.
struct Operand {
  Kind kind = Kind::Zero;
  bool negative = false;
  int exponent = 0;
  std::uint64_t significand = 0;
  bool denormal = false;
};

Operand unpack(Extended x) {
  Operand u;
  u.negative = x.signBit();
  const std::uint16_t biased = x.biasedExponent();
  const std::uint64_t significand = x.significand();
  if (biased == Extended::kSpecialExponent) {
    // Without the integer bit these are encodings the format does not support.
    if ((significand & kIntegerBit) == 0)
      u.kind = Kind::Unsupported;
    else
      u.kind = significand == kIntegerBit ? Kind::Infinity : Kind::NaN;
    u.significand = significand;
    return u;
  }
  if (biased == 0) {
    if (significand == 0) return u;
    // Denormals (and pseudo-denormals, with the integer bit set) have the exponent of
    // the smallest normal values.
    const int shift = std::countl_zero(significand);
    u.kind = Kind::Finite;
    u.denormal = true;
    u.significand = significand << shift;
    u.exponent = kLowestExponent - shift;
    return u;
  }
  if ((significand & kIntegerBit) == 0) {  // an unnormal
    u.kind = Kind::Unsupported;
    return u;
  }
  u.kind = Kind::Finite;
  u.significand = significand;
  u.exponent = biased - kBias;
  return u;
}

bool isNaNKind(Kind kind) {
  return kind == Kind::NaN || kind == Kind::Unsupported;
}

// The NaN an operation with a NaN operand gives: that operand made quiet; of two NaNs the
// quiet one, and of two of a kind the larger significand; from an unsupported encoding the
// indefinite NaN.
Extended propagateNaN(Extended a, Extended b) {
  const Operand ua = unpack(a), ub = unpack(b);
  if (ua.kind == Kind::Unsupported || ub.kind == Kind::Unsupported) return kIndefinite;
  const auto quiet = [](Extended x) {
    return Extended::fromFields(x.signBit(), 0x7FFF, x.significand() | kQuietBit);
  };
  if (ua.kind != Kind::NaN) return quiet(b);
  if (ub.kind != Kind::NaN) return quiet(a);
  const bool aQuiet = (a.significand() & kQuietBit) != 0;
  const bool bQuiet = (b.significand() & kQuietBit) != 0;
  if (aQuiet != bQuiet) return aQuiet ? a : b;
  std::uint64_t sa = a.significand(), sb = b.significand();
  if (sa != sb) return quiet(sa > sb ? a : b);
  // Equal significands: the positive one.
  return quiet(a.signBit() ? b : a);
}

// A rounded significand * 2^(exponent - 63) put in the range of the format: 2^16384 and
// beyond overflows to an infinity, and a magnitude below 2^-16382 becomes a zero of the same
// sign.
Extended packInRange(bool negative, int exponent, RoundedSignificand rounded, Faults& faults) {
  exponent += rounded.carry;
  if (rounded.inexact) flagFloatFault(FloatFault::Precision);
  if (exponent > kHighestExponent) {
    faults.overflow = true;
    flagFloatFault(FloatFault::Precision);
    return infinity(negative);
  }
  if (exponent < kLowestExponent) {
    flagFloatFault(FloatFault::Underflow);
    return zero(negative);
  }
  return Extended::fromFields(negative, static_cast<std::uint16_t>(exponent + kBias),
                              rounded.significand);
}

// Rounds the exact value m * 2^(exponent - 127), m with bit 127 set, to 64 bits and puts it
// in the range of the format.
Extended roundAndPack(bool negative, int exponent, Uint128 m, Faults& faults) {
  return packInRange(negative, exponent, roundSignificand(m), faults);
}

// value >> shift, with every bit shifted out jammed into bit 0.
Uint128 shiftRightJam(Uint128 value, int shift) {
  if (shift == 0) return value;
  if (shift >= 128) return value != 0 ? 1 : 0;
  const Uint128 lost = value & ((Uint128{1} << shift) - 1);
  return (value >> shift) | (lost != 0 ? 1 : 0);
}

// Flags the faults, raises the first live one in the order invalid, zero divide, overflow,
// and otherwise gives the result.
Extended settle(Extended result, Faults faults, ErrorLocation at) {
  if (faults.invalid) flagFloatFault(FloatFault::InvalidOperation);
  if (faults.zeroDivide) flagFloatFault(FloatFault::ZeroDivide);
  if (faults.overflow) flagFloatFault(FloatFault::Overflow);
  const FloatSettings& settings = currentFloatSettings();
  if (faults.invalid && !settings.invalidOperationMasked)
    raiseFloatFault(FloatFault::InvalidOperation, at);
  if (faults.zeroDivide && !settings.zeroDivideMasked) raiseFloatFault(FloatFault::ZeroDivide, at);
  if (faults.overflow && !settings.overflowMasked) raiseFloatFault(FloatFault::Overflow, at);
  return result;
}

void flagDenormalOperands(const Operand& a, const Operand& b) {
  if (a.denormal || b.denormal) flagFloatFault(FloatFault::Denormal);
}

Extended invalid(Faults& faults) {
  faults.invalid = true;
  return kIndefinite;
}

// a + b, where b already carries the sign of a subtraction.
Extended addSigned(Extended a, Extended b, ErrorLocation at) {
  Operand x = unpack(a), y = unpack(b);
  Faults faults;
  if (isNaNKind(x.kind) || isNaNKind(y.kind)) {
    faults.invalid = true;
    return settle(propagateNaN(a, b), faults, at);
  }
  flagDenormalOperands(x, y);
  if (x.kind == Kind::Infinity || y.kind == Kind::Infinity) {
    if (x.kind == Kind::Infinity && y.kind == Kind::Infinity && x.negative != y.negative)
      return settle(invalid(faults), faults, at);
    return infinity(x.kind == Kind::Infinity ? x.negative : y.negative);
  }
  if (x.kind == Kind::Zero && y.kind == Kind::Zero) return zero(x.negative && y.negative);
  if (y.kind == Kind::Zero) std::swap(x, y);
  if (x.kind == Kind::Zero) {
    // The other operand alone; a denormal one still meets the range.
    return settle(roundAndPack(y.negative, y.exponent, Uint128{y.significand} << 64, faults),
                  faults, at);
  }

  // The larger magnitude first.
  if (x.exponent < y.exponent || (x.exponent == y.exponent && x.significand < y.significand))
    std::swap(x, y);
  // Both at bit 126, leaving bit 127 for a carry; the smaller one shifted into place.
  const Uint128 larger = Uint128{x.significand} << 63;
  const std::int64_t distance = std::int64_t{x.exponent} - y.exponent;
  const Uint128 smaller = shiftRightJam(Uint128{y.significand} << 63,
                                        distance > 128 ? 128 : static_cast<int>(distance));
  Uint128 m;
  int exponent = x.exponent;
  if (x.negative == y.negative) {
    m = larger + smaller;
    if ((m >> 127) != 0)
      ++exponent;
    else
      m <<= 1;
  } else {
    m = larger - smaller;
    // Exact cancellation gives +0 under rounding to nearest.
    if (m == 0) return zero(false);
    // A shift of more than one place happens only when nothing was shifted out.
    const int shift = std::countl_zero(static_cast<std::uint64_t>(m >> 64)) +
                      ((m >> 64) == 0 ? std::countl_zero(static_cast<std::uint64_t>(m)) : 0);
    m <<= shift;
    exponent = exponent + 1 - shift;
  }
  return settle(roundAndPack(x.negative, exponent, m, faults), faults, at);
}

}  // namespace

Single::Single(float value) {
  std::memcpy(&bits_, &value, sizeof bits_);
}

float Single::value() const {
  float value;
  std::memcpy(&value, &bits_, sizeof value);
  return value;
}

Extended::Extended(Single value) {
  const std::uint32_t bits = value.bits();
  const bool negative = (bits >> 31) != 0;
  const std::uint32_t exponent = (bits >> 23) & 0xFF;
  const std::uint64_t fraction = bits & 0x7FFFFF;
  if (exponent == 0xFF) {
    *this = fromFields(negative, kSpecialExponent, kIntegerBit | (fraction << 40));
  } else if (exponent == 0) {
    if (fraction == 0) {
      *this = fromFields(negative, 0, 0);
    } else {
      const int shift = std::countl_zero(fraction);  // the top bit to bit 63
      *this = fromFields(negative, static_cast<std::uint16_t>(kBias - 126 - (shift - 40)),
                         fraction << shift);
    }
  } else {
    *this = fromFields(negative, static_cast<std::uint16_t>(exponent - 127 + kBias),
                       kIntegerBit | (fraction << 40));
  }
}

Extended Extended::fromDouble(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const bool negative = (bits >> 63) != 0;
  const std::uint32_t exponent = (bits >> 52) & 0x7FF;
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  if (exponent == 0x7FF)
    return fromFields(negative, kSpecialExponent, kIntegerBit | (fraction << 11));
  if (exponent == 0) {
    if (fraction == 0) return fromFields(negative, 0, 0);
    const int shift = std::countl_zero(fraction);
    return fromFields(negative, static_cast<std::uint16_t>(kBias - 1022 - (shift - 11)),
                      fraction << shift);
  }
  return fromFields(negative, static_cast<std::uint16_t>(exponent - 1023 + kBias),
                    kIntegerBit | (fraction << 11));
}

Extended Extended::fromInteger(std::int64_t value) {
  if (value == 0) return {};
  const bool negative = value < 0;
  const std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  const int shift = std::countl_zero(magnitude);
  return fromFields(negative, static_cast<std::uint16_t>(kBias + 63 - shift), magnitude << shift);
}

bool Extended::isNaN() const {
  return isNaNKind(unpack(*this).kind);
}

bool Extended::isInfinite() const {
  return unpack(*this).kind == Kind::Infinity;
}

Extended add(Extended a, Extended b, ErrorLocation at) {
  return addSigned(a, b, at);
}

Extended subtract(Extended a, Extended b, ErrorLocation at) {
  // A NaN keeps its own sign in the result.
  return addSigned(a, b.isNaN() ? b : negate(b), at);
}

Extended multiply(Extended a, Extended b, ErrorLocation at) {
  const Operand x = unpack(a), y = unpack(b);
  Faults faults;
  if (isNaNKind(x.kind) || isNaNKind(y.kind)) {
    faults.invalid = true;
    return settle(propagateNaN(a, b), faults, at);
  }
  flagDenormalOperands(x, y);
  const bool negative = x.negative != y.negative;
  if (x.kind == Kind::Infinity || y.kind == Kind::Infinity) {
    if (x.kind == Kind::Zero || y.kind == Kind::Zero) return settle(invalid(faults), faults, at);
    return infinity(negative);
  }
  if (x.kind == Kind::Zero || y.kind == Kind::Zero) return zero(negative);
  return settle(packInRange(negative, x.exponent + y.exponent,
                            multiplySignificands(x.significand, y.significand), faults),
                faults, at);
}

Extended divide(Extended a, Extended b, ErrorLocation at) {
  const Operand x = unpack(a), y = unpack(b);
  Faults faults;
  if (isNaNKind(x.kind) || isNaNKind(y.kind)) {
    faults.invalid = true;
    return settle(propagateNaN(a, b), faults, at);
  }
  flagDenormalOperands(x, y);
  const bool negative = x.negative != y.negative;
  if (x.kind == Kind::Infinity) {
    if (y.kind == Kind::Infinity) return settle(invalid(faults), faults, at);
    return infinity(negative);  // infinity / 0 included: no zero divide
  }
  if (y.kind == Kind::Infinity) return zero(negative);
  if (y.kind == Kind::Zero) {
    // 0 / 0 is both a zero divide and an invalid operation; the invalid one is reported.
    faults.zeroDivide = true;
    if (x.kind == Kind::Zero) return settle(invalid(faults), faults, at);
    return settle(infinity(negative), faults, at);
  }
  if (x.kind == Kind::Zero) return zero(negative);

  // Long division in two 64-bit steps: (x << 64) / y has 64 or 65 bits, the remainder's
  // next 64 quotient bits follow, and whatever remains is jammed into the lowest bit.
  const Uint128 dividend = Uint128{x.significand} << 64;
  const Uint128 high = dividend / y.significand;
  const Uint128 remainder = dividend % y.significand;
  const Uint128 next = remainder << 64;
  const std::uint64_t low = static_cast<std::uint64_t>(next / y.significand);
  const bool sticky = next % y.significand != 0;
  // The quotient is (high * 2^64 + low) * 2^(x.exponent - y.exponent - 127) exactly, up
  // to the sticky bit.
  int exponent = x.exponent - y.exponent;
  Uint128 m;
  if ((high >> 64) != 0) {  // 65 bits: the quotient of the significands is 1 or more
    m = (high << 63) | (low >> 1) | (((low & 1) != 0 || sticky) ? 1 : 0);
  } else {
    m = (high << 64) | low | (sticky ? 1 : 0);
    --exponent;
  }
  return settle(roundAndPack(negative, exponent, m, faults), faults, at);
}

Extended negate(Extended a) {
  return Extended::fromFields(!a.signBit(), a.biasedExponent(), a.significand());
}

}  // namespace quentale
