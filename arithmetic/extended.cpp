// Extended arithmetic with the live-fault model. The hardware computes every result with
// all exceptions masked; the faults are then read off the classes of the operands and
// the result, right after the operation, and the live ones raise their errors.
#include "arithmetic/extended.h"

#include <cmath>
#include <cstring>

#include "arithmetic/float_settings.h"

namespace quentale {
namespace {

struct Faults {
  bool invalid = false;
  bool zeroDivide = false;
  bool overflow = false;
};

// The indefinite NaN: sign set, quiet bit set, every other significand bit clear.
long double indefiniteNaN() {
  return -std::numeric_limits<long double>::quiet_NaN();
}

Extended settle(long double result, Faults faults, ErrorLocation at) {
  if (faults.invalid) {
    flagFloatFault(FloatFault::InvalidOperation);
    if (!std::isnan(result)) result = indefiniteNaN();
  }
  if (faults.zeroDivide) flagFloatFault(FloatFault::ZeroDivide);
  if (faults.overflow) flagFloatFault(FloatFault::Overflow);
  // No extended denormals: a result below the normal range becomes a signed zero.
  if (result != 0.0L && std::fabs(result) < std::numeric_limits<long double>::min()) {
    flagFloatFault(FloatFault::Underflow);
    result = std::signbit(result) ? -0.0L : 0.0L;
  }
  const FloatSettings& settings = currentFloatSettings();
  if (faults.invalid && !settings.invalidOperationMasked)
    raiseFloatFault(FloatFault::InvalidOperation, at);
  if (faults.zeroDivide && !settings.zeroDivideMasked) raiseFloatFault(FloatFault::ZeroDivide, at);
  if (faults.overflow && !settings.overflowMasked) raiseFloatFault(FloatFault::Overflow, at);
  return Extended::fromLongDouble(result);
}

bool finite(long double x) {
  return std::isfinite(x);
}

// A finite result of normal size can only come from finite operands without a fault:
// every fault gives a NaN, an infinity or a result below the normal range.
bool plainResult(long double result) {
  return std::isfinite(result) &&
         (result == 0.0L || std::fabs(result) >= std::numeric_limits<long double>::min());
}

Extended addValues(long double x, long double y, ErrorLocation at) {
  long double sum = x + y;
  if (plainResult(sum)) return Extended::fromLongDouble(sum);
  Faults faults;
  // A NaN operand, or the sum of opposite infinities.
  faults.invalid = std::isnan(x) || std::isnan(y) || std::isnan(sum);
  faults.overflow = !faults.invalid && std::isinf(sum) && finite(x) && finite(y);
  return settle(sum, faults, at);
}

}  // namespace

bool Extended::isNaN() const {
  return std::isnan(value_);
}
bool Extended::isInfinite() const {
  return std::isinf(value_);
}
bool Extended::isZero() const {
  return value_ == 0.0L;
}
bool Extended::signBit() const {
  return std::signbit(value_);
}

std::uint16_t Extended::biasedExponent() const {
  std::uint16_t top;
  std::memcpy(&top, reinterpret_cast<const unsigned char*>(&value_) + 8, sizeof top);
  return top & 0x7FFF;
}

std::uint64_t Extended::significand() const {
  std::uint64_t bits;
  std::memcpy(&bits, &value_, sizeof bits);
  return bits;
}

Extended add(Extended a, Extended b, ErrorLocation at) {
  return addValues(a.value(), b.value(), at);
}

Extended subtract(Extended a, Extended b, ErrorLocation at) {
  return addValues(a.value(), -b.value(), at);
}

Extended multiply(Extended a, Extended b, ErrorLocation at) {
  long double x = a.value(), y = b.value();
  long double product = x * y;
  if (plainResult(product)) return Extended::fromLongDouble(product);
  Faults faults;
  faults.invalid = std::isnan(x) || std::isnan(y) || std::isnan(product);  // 0 x infinity
  faults.overflow = !faults.invalid && std::isinf(product) && finite(x) && finite(y);
  return settle(product, faults, at);
}

Extended divide(Extended a, Extended b, ErrorLocation at) {
  long double x = a.value(), y = b.value();
  Faults faults;
  if (std::isnan(x) || std::isnan(y)) {
    faults.invalid = true;
    return settle(x + y, faults, at);
  }
  if (y == 0.0L) {
    // 0 / 0 is both a zero divide and an invalid operation; the invalid one is reported.
    faults.zeroDivide = finite(x);
    faults.invalid = x == 0.0L;
    long double sign = (std::signbit(x) != std::signbit(y)) ? -1.0L : 1.0L;
    long double result =
        faults.invalid ? indefiniteNaN() : sign * std::numeric_limits<long double>::infinity();
    return settle(result, faults, at);
  }
  long double quotient = x / y;
  if (plainResult(quotient)) return Extended::fromLongDouble(quotient);
  faults.invalid = std::isinf(x) && std::isinf(y);
  faults.overflow = !faults.invalid && std::isinf(quotient) && finite(x);
  return settle(quotient, faults, at);
}

Extended negate(Extended a) {
  return Extended::fromLongDouble(-a.value());
}

}  // namespace quentale
