// The power function, the ^ operator of the formulas. The value is computed under settings
// of power's own, with the x87 unit doing the transcendental steps; an outcome becomes a
// run-time error only afterwards, under the caller's settings.
#include "arithmetic/power.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "arithmetic/float_settings.h"

#if !defined(__x86_64__) && !defined(__i386__)
#error "power needs the x87 instructions fyl2x and f2xm1"
#endif

namespace quentale {
namespace {

constexpr int kExponentBias = 16383;
constexpr std::uint16_t kSpecialExponent = 0x7FFF;
constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;
// Beyond this |y * log2(b)| the result is taken as out of range before any scaling.
constexpr long double kCoreLimit = 32767.5L;

constexpr long double kInfinity = std::numeric_limits<long double>::infinity();

// The indefinite NaN: sign set, quiet bit set, every other significand bit clear.
long double indefiniteNaN() {
  return -std::numeric_limits<long double>::quiet_NaN();
}

enum class OperandClass { Zero, Normal, Infinity, NaN };

OperandClass classify(Extended x) {
  std::uint16_t exponent = x.biasedExponent();
  std::uint64_t significand = x.significand();
  // A denormal operand counts as zero.
  if (exponent == 0) return OperandClass::Zero;
  if (exponent == kSpecialExponent)
    return significand == kIntegerBit ? OperandClass::Infinity : OperandClass::NaN;
  // An unnormal (integer bit clear) is not a number the unit accepts.
  if ((significand & kIntegerBit) == 0) return OperandClass::NaN;
  return OperandClass::Normal;
}

struct IntegerTest {
  bool integer = false;
  bool odd = false;
};

// Whether a normal or infinite exponent is a whole number, read off its fields: with
// unbiased exponent e in 0..63, the lowest 63 - e significand bits are the fraction and
// bit 63 - e is the units bit. Below 1, and from 2^64 on, it never counts as an integer.
IntegerTest testInteger(Extended y) {
  int e = static_cast<int>(y.biasedExponent()) - kExponentBias;
  if (e < 0 || e >= 64) return {};
  int fractionBits = 63 - e;
  std::uint64_t fractionMask = (std::uint64_t{1} << fractionBits) - 1;
  std::uint64_t significand = y.significand();
  return {(significand & fractionMask) == 0, ((significand >> fractionBits) & 1) != 0};
}

// y * log2(x), rounded once to the extended format.
long double yLog2X(long double y, long double x) {
  long double t;
  asm("fyl2x" : "=t"(t) : "0"(x), "u"(y) : "st(1)");
  return t;
}

// 2^f - 1 for |f| <= 1, computed directly so that nothing cancels near 0.
long double twoToFMinusOne(long double f) {
  long double m;
  asm("f2xm1" : "=t"(m) : "0"(f));
  return m;
}

// r * 2^n for r in [2^-0.5, 2^0.5]: exact when the result is a normal extended value,
// +infinity above the range and +0 below the smallest normal value.
long double scaleByPowerOfTwo(long double r, long double n) {
  long double exponent = static_cast<long double>(std::ilogb(r)) + n;
  if (exponent > kExponentBias) return kInfinity;
  if (exponent < 1 - kExponentBias) return 0.0L;
  return std::ldexp(r, static_cast<int>(n));
}

// b^y for b > 0 (finite or infinite) and a nonzero y; the result is negated for a
// negative base with an odd exponent, except when it is decided by the limits of t.
PowerResult core(long double b, long double y, bool negateResult) {
  // log2 1 is exactly 0, so base 1 gives exactly 1 (and an infinite y does not meet 0 x inf).
  long double t = b == 1.0L ? 0.0L : yLog2X(y, b);
  if (std::fabs(t) >= kCoreLimit) {
    if (t < 0) return {Extended::fromLongDouble(0.0L), PowerOutcome::None};
    return {Extended::fromLongDouble(kInfinity), PowerOutcome::Overflow};
  }
  // The unit rounds to nearest, ties to even; t - n is exact, and |f| <= 0.5.
  long double n = std::nearbyint(t);
  long double f = t - n;
  long double r = 1.0L + twoToFMinusOne(std::fabs(f));
  if (f < 0) r = 1.0L / r;
  // Overflow and underflow are masked here: a result beyond the range is +inf or +0
  // without an outcome.
  if (n != 0) r = scaleByPowerOfTwo(r, n);
  if (negateResult) r = -r;
  return {Extended::fromLongDouble(r), PowerOutcome::None};
}

PowerResult evaluate(Extended base, Extended exponent) {
  OperandClass baseClass = classify(base);
  OperandClass exponentClass = classify(exponent);
  // power itself raises the invalid operation for a NaN operand.
  if (baseClass == OperandClass::NaN || exponentClass == OperandClass::NaN)
    return {Extended::fromLongDouble(indefiniteNaN()), PowerOutcome::None};
  if (exponentClass == OperandClass::Zero) return {Extended::fromLongDouble(1.0L)};
  if (baseClass == OperandClass::Zero) {
    if (exponent.signBit()) return {Extended::fromLongDouble(kInfinity), PowerOutcome::Singularity};
    return {Extended::fromLongDouble(0.0L)};
  }
  // An infinite operand goes through the same core: its t is infinite and meets the limits.
  if (!base.signBit()) return core(base.value(), exponent.value(), false);
  IntegerTest whole = testInteger(exponent);
  if (!whole.integer) return {Extended::fromLongDouble(indefiniteNaN()), PowerOutcome::Domain};
  return core(-base.value(), exponent.value(), whole.odd);
}

// Installs power's own settings and, on every way out, clears the flags raised under them
// and puts the caller's settings back. No step of the core can meet a fault that is live
// under them (NaN operands never reach it), so what the caller sees is only that its
// settings come back unchanged and no flag survives the call.
class PowerSettingsScope {
 public:
  PowerSettingsScope() : callers_(currentFloatSettings()) {
    FloatSettings own = callers_;
    own.overflowMasked = true;
    own.underflowMasked = true;
    own.precisionMasked = true;
    currentFloatSettings() = own;
  }
  ~PowerSettingsScope() {
    stickyFloatFlags() = 0;
    currentFloatSettings() = callers_;
  }
  PowerSettingsScope(const PowerSettingsScope&) = delete;
  PowerSettingsScope& operator=(const PowerSettingsScope&) = delete;

 private:
  FloatSettings callers_;
};

}  // namespace

PowerResult computePower(Extended base, Extended exponent) {
  PowerSettingsScope scope;
  return evaluate(base, exponent);
}

Extended power(Extended base, Extended exponent, ErrorLocation at) {
  const FloatSettings callers = currentFloatSettings();
  PowerResult result = computePower(base, exponent);
  // A NaN operand is an invalid operation, as in every other operation.
  if (classify(base) == OperandClass::NaN || classify(exponent) == OperandClass::NaN) {
    if (!callers.invalidOperationMasked) raiseFloatFault(FloatFault::InvalidOperation, at);
  }
  switch (result.outcome) {
    case PowerOutcome::None:
      break;
    case PowerOutcome::Domain:
      if (!callers.invalidOperationMasked) raiseRunTimeError(error_code::kIllegalFunctionCall, at);
      break;
    case PowerOutcome::Singularity:
      if (!callers.overflowMasked) raiseRunTimeError(error_code::kIllegalFunctionCall, at);
      break;
    case PowerOutcome::Overflow:
      if (!callers.overflowMasked) raiseRunTimeError(error_code::kOverflow, at);
      break;
  }
  return result.value;
}

}  // namespace quentale
