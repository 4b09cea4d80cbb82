// Values and helpers for the tests of the arithmetic: the special values of the extended
// format, exact values written as binary64 literals or as hexadecimal texts (for those
// beyond binary64: "0x1.0000000000000002p0", "0x1p16383"), and exact comparison.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "arithmetic/extended.h"

namespace quentale::test_support {

constexpr Extended kInf = Extended::fromFields(false, 0x7FFF, Extended::kIntegerBit);
constexpr Extended kMax = Extended::fromFields(false, 0x7FFE, ~std::uint64_t{0});
constexpr Extended kMinNormal = Extended::fromFields(false, 1, Extended::kIntegerBit);
constexpr Extended kDenormal = Extended::fromFields(false, 0, 1);
constexpr Extended kNaN = Extended::fromFields(false, 0x7FFF, 0xC000000000000000u);

inline Extended operator-(Extended a) {
  return negate(a);
}

// An exact hexadecimal floating text: optional "-", "0x", hex digits with at most one point,
// "p" and a decimal power of two. Anything that does not fit the format exactly aborts.
inline Extended parseHex(const char* text) {
  __extension__ typedef unsigned __int128 Wide;
  const char* p = text;
  bool negative = false;
  if (*p == '-') {
    negative = true;
    ++p;
  }
  if (p[0] != '0' || (p[1] != 'x' && p[1] != 'X')) std::abort();
  p += 2;
  Wide digits = 0;
  int fractionDigits = 0;
  bool point = false;
  for (;; ++p) {
    int d;
    if (*p >= '0' && *p <= '9')
      d = *p - '0';
    else if (*p >= 'a' && *p <= 'f')
      d = *p - 'a' + 10;
    else if (*p >= 'A' && *p <= 'F')
      d = *p - 'A' + 10;
    else if (*p == '.' && !point) {
      point = true;
      continue;
    } else
      break;
    if ((digits >> 120) != 0) std::abort();
    digits = digits * 16 + static_cast<unsigned>(d);
    if (point) ++fractionDigits;
  }
  if (*p != 'p' && *p != 'P') std::abort();
  const int power = std::atoi(p + 1) - 4 * fractionDigits;
  if (digits == 0) return Extended::fromFields(negative, 0, 0);
  int length = 0;
  for (Wide rest = digits; rest != 0; rest >>= 1) ++length;
  // digits * 2^power with the leading bit at 2^(power + length - 1).
  int biased = power + length - 1 + Extended::kBias;
  int shift = length - 64;  // right shift that leaves 64 bits
  if (biased < 1) {         // a denormal: the exponent of the smallest normal values
    shift += 1 - biased;
    biased = 0;
  }
  if (biased >= 0x7FFF || shift >= 128) std::abort();
  Wide significand = shift >= 0 ? digits >> shift : digits << -shift;
  if (shift > 0 && (significand << shift) != digits) std::abort();  // not exact
  return Extended::fromFields(negative, static_cast<std::uint16_t>(biased),
                              static_cast<std::uint64_t>(significand));
}

// A test value: a binary64 literal, a hexadecimal text, or an Extended.
struct Value {
  Value(double value) : extended(Extended::fromDouble(value)) {}
  Value(const char* hexText) : extended(parseHex(hexText)) {}
  Value(Extended value) : extended(value) {}
  operator Extended() const { return extended; }
  Extended extended;
};

inline Extended x(Value value) {
  return value.extended;
}

// The value's fields, for failure messages.
inline std::string hex(Extended value) {
  char text[64];
  std::snprintf(text, sizeof text, "%c0x%016llXp(%d-63)", value.signBit() ? '-' : '+',
                static_cast<unsigned long long>(value.significand()),
                static_cast<int>(value.biasedExponent()) - Extended::kBias);
  return text;
}

// Same bits: same value, same sign of zero.
inline bool identical(Extended a, Value b) {
  return a == b.extended;
}

}  // namespace quentale::test_support
