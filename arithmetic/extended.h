// The evaluation format: the 80-bit extended real, built from integer arithmetic alone so
// that every processor gives the same bits, and the binary32 Single that every program
// variable is stored in. Arithmetic that can fault takes the location of its operation, so
// that a live fault is raised as the run-time error of that site.
#pragma once

#include <cstdint>
#include <limits>

#include "errors/run_time_error.h"

namespace quentale {

static_assert(std::numeric_limits<float>::is_iec559 && sizeof(float) == 4,
              "Single needs IEEE 754 binary32");
static_assert(std::numeric_limits<double>::is_iec559 && sizeof(double) == 8,
              "fromDouble reads IEEE 754 binary64");

// An IEEE 754 binary32 value, held as its bits. It has no arithmetic of its own: it is
// loaded into an Extended, and only storeSingle makes one from a computed value.
class Single {
 public:
  constexpr Single() = default;
  explicit Single(float value);
  static constexpr Single fromBits(std::uint32_t bits) { return Single(bits, 0); }
  constexpr std::uint32_t bits() const { return bits_; }
  float value() const;

 private:
  constexpr Single(std::uint32_t bits, int) : bits_(bits) {}
  std::uint32_t bits_ = 0;
};

// The 80-bit extended real: sign, 15-bit exponent biased by 16383, 64-bit significand
// with an explicit integer bit. Exponent 0 holds zeros and denormals, 0x7FFF infinities
// (significand 2^63) and NaNs.
class Extended {
 public:
  static constexpr int kBias = 16383;
  static constexpr std::uint16_t kSpecialExponent = 0x7FFF;
  static constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;

  constexpr Extended() = default;
  // Loading a Single is exact.
  Extended(Single value);
  static constexpr Extended fromFields(bool negative, std::uint16_t biasedExponent,
                                       std::uint64_t significand) {
    return Extended(
        static_cast<std::uint16_t>((negative ? 0x8000u : 0u) | (biasedExponent & 0x7FFFu)),
        significand);
  }
  // Exact: every binary64 value and every 64-bit integer has an Extended.
  static Extended fromDouble(double value);
  static Extended fromInteger(std::int64_t value);

  bool isNaN() const;
  bool isInfinite() const;
  bool isZero() const { return biasedExponent() == 0 && significand_ == 0; }
  bool signBit() const { return (signAndExponent_ & 0x8000u) != 0; }
  // The stored fields of the format.
  std::uint16_t biasedExponent() const { return signAndExponent_ & 0x7FFFu; }  // 15 bits
  std::uint64_t significand() const { return significand_; }  // integer bit included

  friend bool operator==(const Extended&, const Extended&) = default;  // the same bits

 private:
  constexpr Extended(std::uint16_t signAndExponent, std::uint64_t significand)
      : signAndExponent_(signAndExponent), significand_(significand) {}
  std::uint16_t signAndExponent_ = 0;
  std::uint64_t significand_ = 0;
};

// Each rounds to the 64-bit significand (nearest, ties to even) and then applies the
// fault rules; a live fault raises its run-time error located at `at`. A result below
// 2^-16382 in magnitude after that rounding becomes a zero of the same sign.
Extended add(Extended a, Extended b, ErrorLocation at);
Extended subtract(Extended a, Extended b, ErrorLocation at);
Extended multiply(Extended a, Extended b, ErrorLocation at);
Extended divide(Extended a, Extended b, ErrorLocation at);
// A change of sign: exact, never faults.
Extended negate(Extended a);

}  // namespace quentale
