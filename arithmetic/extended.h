// The evaluation format: the 80-bit extended real, and the binary32 Single that every
// program variable is stored in. Arithmetic that can fault takes the location of its
// operation, so that a live fault is raised as the run-time error of that site.
#pragma once

#include <bit>
#include <cstdint>
#include <limits>

#include "errors/run_time_error.h"

namespace quentale {

static_assert(std::numeric_limits<long double>::digits == 64,
              "Extended needs the 80-bit extended format with a 64-bit significand");
static_assert(std::numeric_limits<long double>::max_exponent == 16384,
              "Extended needs an exponent range up to 2^16384");
static_assert(std::numeric_limits<float>::is_iec559 && sizeof(float) == 4,
              "Single needs IEEE 754 binary32");

// An IEEE 754 binary32 value. It has no arithmetic of its own: it is loaded into an
// Extended, and only storeSingle makes one from a computed value.
class Single {
 public:
  constexpr Single() = default;
  constexpr explicit Single(float value) : value_(value) {}
  static constexpr Single fromBits(std::uint32_t bits) {
    return Single(std::bit_cast<float>(bits));
  }
  constexpr std::uint32_t bits() const { return std::bit_cast<std::uint32_t>(value_); }
  constexpr float value() const { return value_; }

 private:
  float value_ = 0.0f;
};

// The 80-bit extended real: sign, 15-bit exponent biased by 16383, 64-bit significand
// with an explicit integer bit.
class Extended {
 public:
  constexpr Extended() = default;
  // Loading a Single is exact.
  constexpr Extended(Single value) : value_(value.value()) {}
  static constexpr Extended fromLongDouble(long double value) { return Extended(value); }
  constexpr long double value() const { return value_; }

  bool isNaN() const;
  bool isInfinite() const;
  bool isZero() const;
  bool signBit() const;
  // The stored fields of the format.
  std::uint16_t biasedExponent() const;  // 15 bits
  std::uint64_t significand() const;     // integer bit included

 private:
  constexpr explicit Extended(long double value) : value_(value) {}
  long double value_ = 0.0L;
};

// Each rounds to the 64-bit significand (nearest, ties to even) and then applies the
// fault rules; a live fault raises its run-time error located at `at`. A result below
// 2^-16382 in magnitude becomes a zero of the same sign.
Extended add(Extended a, Extended b, ErrorLocation at);
Extended subtract(Extended a, Extended b, ErrorLocation at);
Extended multiply(Extended a, Extended b, ErrorLocation at);
Extended divide(Extended a, Extended b, ErrorLocation at);
// A change of sign: exact, never faults.
Extended negate(Extended a);

}  // namespace quentale
