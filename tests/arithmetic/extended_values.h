// Values and helpers shared by the arithmetic tests: the special values of the extended
// format, and a way to compare results exactly (sign of zero included).
#pragma once

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "arithmetic/extended.h"

namespace quentale::test_values {

constexpr long double kInf = std::numeric_limits<long double>::infinity();
constexpr long double kMax = std::numeric_limits<long double>::max();
constexpr long double kMinNormal = std::numeric_limits<long double>::min();
constexpr long double kDenormal = std::numeric_limits<long double>::denorm_min();
inline const long double kNaN = std::numeric_limits<long double>::quiet_NaN();

inline Extended x(long double value) {
  return Extended::fromLongDouble(value);
}

// The value in hexadecimal floating notation, for failure messages.
inline std::string hex(long double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%La", value);
  return text;
}

// Same value, same sign of zero.
inline bool identical(Extended a, long double b) {
  return a.value() == b && std::signbit(a.value()) == std::signbit(b);
}

}  // namespace quentale::test_values
