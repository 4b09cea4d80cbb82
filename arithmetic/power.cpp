// The power function, the ^ operator of the formulas, on the software evaluation format.
// The value is computed under settings of power's own, with the transcendental steps
// (y * log2(b) and 2^f - 1) each rounded once to 64 bits by the kernel; an outcome becomes
// a run-time error only afterwards, under the caller's settings.
#include "arithmetic/power.h"

#include <cstdint>

#include "arithmetic/compare.h"
#include "arithmetic/float_settings.h"
#include "arithmetic/power_kernel.h"
#include "arithmetic/rounding.h"

namespace quentale {
namespace {

constexpr int kExponentBias = Extended::kBias;
constexpr std::uint16_t kSpecialExponent = Extended::kSpecialExponent;
constexpr std::uint64_t kIntegerBit = Extended::kIntegerBit;

constexpr Extended kOne = Extended::fromFields(false, kExponentBias, kIntegerBit);
constexpr Extended kZero = Extended::fromFields(false, 0, 0);
constexpr Extended kInfinity = Extended::fromFields(false, kSpecialExponent, kIntegerBit);
// The indefinite NaN: sign set, quiet bit set, every other significand bit clear.
constexpr Extended kIndefinite =
    Extended::fromFields(true, kSpecialExponent, kIntegerBit | (kIntegerBit >> 1));
// Beyond this |y * log2(b)| the result is taken as out of range before any scaling:
// 32767.5 = 0xFFFF * 2^-1.
constexpr ExtendedFields kCoreLimit{false, 14, std::uint64_t{0xFFFF} << 48};
// The operations inside the core meet no fault that is live under power's settings, so
// no site is ever blamed on them.
constexpr ErrorLocation kNoSite{};

enum class OperandClass { Zero, Normal, Infinity, NaN };

OperandClass classify(Extended x) {
  std::uint16_t exponent = x.biasedExponent();
  std::uint64_t significand = x.significand();
  // A denormal operand counts as zero.
  if (exponent == 0) return OperandClass::Zero;
  if (exponent == kSpecialExponent)
    return significand == kIntegerBit ? OperandClass::Infinity : OperandClass::NaN;
  // An unnormal (integer bit clear) is not a number the format accepts.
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

// A normal Extended in the kernel's fields, and back: the kernel's exponent is unlimited,
// so its result meets the range of the format here (below 2^-16382 it becomes +0; the
// results handed back here never reach 2^16384).
ExtendedFields toKernelFields(Extended x) {
  return {x.signBit(), static_cast<std::int32_t>(x.biasedExponent()) - kExponentBias,
          x.significand()};
}

Extended fromKernelFields(ExtendedFields x) {
  if (x.significand == 0 || x.exponent < 1 - kExponentBias)
    return Extended::fromFields(x.negative, 0, 0);
  return Extended::fromFields(x.negative, static_cast<std::uint16_t>(x.exponent + kExponentBias),
                              x.significand);
}

bool magnitudeAtLeast(ExtendedFields a, ExtendedFields b) {
  if (a.significand == 0 || b.significand == 0) return b.significand == 0;
  if (a.exponent != b.exponent) return a.exponent > b.exponent;
  return a.significand >= b.significand;
}

// n, the integer nearest to t (ties to even), for |t| < 32767.5.
std::int32_t nearestInteger(ExtendedFields t) {
  if (t.significand == 0 || t.exponent < -1) return 0;  // |t| < 0.5
  const int fractionBits = 63 - t.exponent;             // 49 to 64
  const auto magnitude =
      static_cast<std::int32_t>(shiftRightRounded(t.significand, fractionBits).kept);
  return t.negative ? -magnitude : magnitude;
}

// r * 2^n for r in [2^-0.5, 2^0.5]: exact when the result is a normal extended value,
// +infinity above the range and +0 below the smallest normal value.
Extended scaleByPowerOfTwo(Extended r, std::int32_t n) {
  const std::int32_t exponent = static_cast<std::int32_t>(r.biasedExponent()) + n;
  if (exponent >= kSpecialExponent) return kInfinity;
  if (exponent < 1) return kZero;
  return Extended::fromFields(r.signBit(), static_cast<std::uint16_t>(exponent), r.significand());
}

// b^y for a normal b > 0 and a normal y; the result is negated for a negative base with an
// odd exponent, except when it is decided by the limits of t.
PowerResult core(Extended b, Extended y, bool negateResult) {
  // log2 1 is exactly 0, so base 1 gives exactly 1.
  const ExtendedFields t =
      b == kOne ? ExtendedFields{} : log2Product(toKernelFields(y), toKernelFields(b));
  if (magnitudeAtLeast(t, kCoreLimit)) {
    if (t.negative) return {kZero, PowerOutcome::None};
    return {kInfinity, PowerOutcome::Overflow};
  }
  // t rounded to the format (a tiny t becomes 0); t - n is exact, and |f| <= 0.5.
  const Extended rounded = fromKernelFields(t);
  const std::int32_t n = nearestInteger(toKernelFields(rounded));
  const Extended f = subtract(rounded, Extended::fromInteger(n), kNoSite);
  const Extended magnitude = f.signBit() ? negate(f) : f;
  const Extended m =
      magnitude.isZero() ? kZero : fromKernelFields(exp2MinusOne(toKernelFields(magnitude)));
  Extended r = add(kOne, m, kNoSite);
  if (f.signBit() && !f.isZero()) r = divide(kOne, r, kNoSite);
  // Overflow and underflow are masked here: a result beyond the range is +inf or +0
  // without an outcome.
  if (n != 0) r = scaleByPowerOfTwo(r, n);
  if (negateResult) r = negate(r);
  return {r, PowerOutcome::None};
}

// An infinite base or exponent (neither reaches power in this program): t is infinite, or
// 0 for a base of 1, and meets the limits of the core.
PowerResult infiniteOperand(Extended base, Extended exponent) {
  if (base.signBit()) {
    if (!testInteger(exponent).integer) return {kIndefinite, PowerOutcome::Domain};
    base = negate(base);
  }
  if (base == kOne) return {kOne};
  const bool logNegative = compareReals(base, kOne) == Comparison::Less;
  if (logNegative != exponent.signBit()) return {kZero};
  return {kInfinity, PowerOutcome::Overflow};
}

PowerResult evaluate(Extended base, Extended exponent) {
  OperandClass baseClass = classify(base);
  OperandClass exponentClass = classify(exponent);
  // power itself raises the invalid operation for a NaN operand.
  if (baseClass == OperandClass::NaN || exponentClass == OperandClass::NaN)
    return {kIndefinite, PowerOutcome::None};
  if (exponentClass == OperandClass::Zero) return {kOne};
  if (baseClass == OperandClass::Zero) {
    if (exponent.signBit()) return {kInfinity, PowerOutcome::Singularity};
    return {kZero};
  }
  if (baseClass == OperandClass::Infinity || exponentClass == OperandClass::Infinity)
    return infiniteOperand(base, exponent);
  if (!base.signBit()) return core(base, exponent, false);
  IntegerTest whole = testInteger(exponent);
  if (!whole.integer) return {kIndefinite, PowerOutcome::Domain};
  return core(negate(base), exponent, whole.odd);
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
