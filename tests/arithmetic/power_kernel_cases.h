// Kernel results every machine must reproduce bit for bit: edge and hard operands with
// their correctly rounded results (checked against MPFR where MPFR is installed), and a
// fixed spread of operands over the whole range, reduced to one digest.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "arithmetic/power_kernel.h"

namespace quentale::power_kernel_cases {

// One check of y * log2(b). A value is significand * 2^(exponent - 63) with the sign apart, so
// exponent is unbiased and 1.0 is {false, 0, 0x8000000000000000}.
struct Log2ProductCase {
  ExtendedFields y;
  // Positive in every row, since the logarithm needs it; a base below 1 turns the sign of the
  // result.
  ExtendedFields b;
  // The product rounded to 64 bits, ties to even. Its exponent may fall below -16382, as the row
  // with -16445 does, so it must not be squeezed into the 80-bit format's range.
  ExtendedFields expected;
  int passes;  // how many passes the kernel needs, 0 for an exact case
  const char* what;
};

// The rows with 0 passes have a power of two as base, so the logarithm is an integer and only the
// product is rounded. With y = 1 + 2^-63 and b = 8 the product is 3 + 3 * 2^-63, or 1.5 units of
// 2^-62 above 3, and the tie goes to the even 2. Closeness to a midpoint does not alone set the
// pass count: the 2^-75.3 row has one pass, the 2^-69.8 rows two.
inline constexpr Log2ProductCase kLog2ProductCases[] = {
    {{false, 0, 0x8000000000000000u},
     {false, 0, 0x8000000000000001u},
     {false, -63, 0xB8AA3B295C17F0BBu},
     1,
     "the smallest logarithm above 0, log2(1 + 2^-63)"},
    {{false, 0, 0x8000000000000000u},
     {false, -1, 0xFFFFFFFFFFFFFFFFu},
     {true, -64, 0xB8AA3B295C17F0BCu},
     1,
     "the smallest below 0, log2(1 - 2^-64)"},
    {{false, -16382, 0x8000000000000000u},
     {false, 0, 0x8000000000000001u},
     {false, -16445, 0xB8AA3B295C17F0BBu},
     1,
     "the smallest logarithm times the smallest y"},
    {{false, 16383, 0xFFFFFFFFFFFFFFFFu},
     {false, 16383, 0xFFFFFFFFFFFFFFFFu},
     {false, 16397, 0xFFFFFFFFFFFFFFFFu},
     1,
     "the largest y times the largest base"},
    {{true, 16383, 0xFFFFFFFFFFFFFFFFu},
     {false, -16382, 0x8000000000000001u},
     {false, 16397, 0xFFF7FFFFFFFFFFFFu},
     1,
     "the largest y times the smallest base"},
    {{false, 0, 0x8000000000000000u},
     {false, 0, 0xB504F333F9DE6484u},
     {false, -2, 0xFFFFFFFFFFFFFFFFu},
     1,
     "a base just below the split at sqrt 2"},
    {{false, 0, 0x8000000000000000u},
     {false, 0, 0xB504F333F9DE6485u},
     {false, -1, 0x8000000000000001u},
     1,
     "a base at the split at sqrt 2"},
    {{false, 0, 0xFFFFFFFFFFFFFFFFu},
     {false, 3, 0x8000000000000000u},
     {false, 2, 0xBFFFFFFFFFFFFFFFu},
     0,
     "3 (2^64 - 1): two bits dropped, below half"},
    {{false, 0, 0x8000000000000001u},
     {false, 3, 0x8000000000000000u},
     {false, 1, 0xC000000000000002u},
     0,
     "3 (2^63 + 1): a tie, to even (up)"},
    {{false, 0, 0x8000000000000003u},
     {false, 3, 0x8000000000000000u},
     {false, 1, 0xC000000000000004u},
     0,
     "3 (2^63 + 3): a tie, to even (down)"},
    {{true, 5, 0xFFFFFFFFFFFFFFFFu},
     {false, -16382, 0x8000000000000000u},
     {false, 19, 0xFFF7FFFFFFFFFFFFu},
     0,
     "y times -16382: a carry into the next binade"},
    {{true, -35, 0xBFD3046C5C1A6CBBu},
     {false, 0, 0x8000000000000056u},
     {true, -91, 0xB9EFF573A128C1ABu},
     2,
     "next to a midpoint (2^-71.2), second pass"},
    {{false, -59, 0xB1BF87A0785F180Bu},
     {false, -1, 0xFFFFFFFFFFFFFFD5u},
     {true, -117, 0xAC4B0F4901F877DCu},
     2,
     "next to a midpoint (2^-69.8), second pass"},
    {{true, -70, 0xA81F40B09B012232u},
     {false, -1, 0xFFFFFFFFFFFFFFB6u},
     {false, -127, 0x8C393C6E5C68021Eu},
     2,
     "next to a midpoint (2^-69.8), second pass"},
    {{false, -60, 0xCC481705E1CDADF4u},
     {false, -15723, 0x8D4BED1DC92589B7u},
     {true, -46, 0xC409C9F6013B85DDu},
     1,
     "next to a midpoint (2^-70.1)"},
    {{true, -60, 0xCE635E560DC64757u},
     {false, -3537, 0x91F2353F990AC603u},
     {false, -48, 0xB2363D911A1D7776u},
     1,
     "next to a midpoint (2^-75.3)"},
    {{false, 50, 0xE38AE26AE6B36B29u},
     {false, -3431, 0xE51417E943806865u},
     {true, 62, 0xBE8DB4F5D3A580C1u},
     1,
     "next to a midpoint (2^-69.5)"},
    {{true, -55, 0xAAEBB5A1DC9FA272u},
     {false, 7335, 0x8E650FED8BFD5EE5u},
     {true, -42, 0x990B0F45E1EAB595u},
     1,
     "next to a midpoint (2^-69.1)"},
};

// One check of 2^f - 1, for f above 0 and at most 1/2.
struct Exp2MinusOneCase {
  ExtendedFields f;
  ExtendedFields expected;
  int passes;
  const char* what;
};

// For f = 1/2 the result is sqrt 2 - 1 = 0.41421, stored as 1.65685 * 2^-2. For tiny f it is close
// to f * ln 2, which puts the first row's exponent at -16383, one below the smallest normal.
inline constexpr Exp2MinusOneCase kExp2MinusOneCases[] = {
    {{false, -16382, 0x8000000000000000u},
     {false, -16383, 0xB17217F7D1CF79ACu},
     1,
     "the smallest normal f"},
    {{false, -1, 0x8000000000000000u}, {false, -2, 0xD413CCCFE7799211u}, 1, "f = 1/2"},
    {{false, -2, 0xFFFFFFFFFFFFFFFFu},
     {false, -2, 0xD413CCCFE7799210u},
     1,
     "the largest f below 1/2"},
    {{false, -6, 0x8000000000000000u},
     {false, -7, 0xB268F9DE0183B9BEu},
     1,
     "f = 1/64, the first table step"},
    {{false, -7, 0xFFFFFFFFFFFFFFFFu},
     {false, -7, 0xB268F9DE0183B9BDu},
     1,
     "the largest f below 1/64"},
    {{false, -64, 0x8000000000000001u}, {false, -65, 0xB17217F7D1CF79ADu}, 1, "f just above 2^-64"},
    {{false, -2, 0xAAAAAAAAAAAAAAABu}, {false, -2, 0x85145F31AE515C45u}, 1, "f = 1/3 to 64 bits"},
    {{false, -10797, 0x8129A36150C18251u},
     {false, -10798, 0xB30EB531A1C39DBAu},
     1,
     "next to a midpoint (2^-63.8)"},
    {{false, -6748, 0xB068A85DCEFC6538u},
     {false, -6749, 0xF48DF7100523F0D2u},
     1,
     "next to a midpoint (2^-62.2)"},
    {{false, -345, 0x8F07E0BE3F46341Fu},
     {false, -346, 0xC648629392F800BFu},
     1,
     "next to a midpoint (2^-61.6)"},
};

// Operands from a fixed xorshift sequence: bases next to 1, powers of two and bases
// anywhere; y and f over their whole ranges.
class SpreadOperands {
 public:
  ExtendedFields y() {
    // Braces evaluate from left to right, so sign, exponent and significand take three draws in a
    // fixed order. The remainder is 0 to 32764, giving exponents -16382 to 16382.
    return {(next() & 1) != 0, static_cast<std::int32_t>(next() % 32765) - 16382, next() | kTop};
  }
  ExtendedFields b() {
    switch (next() % 4) {
      case 0:
        // The shift is 1 to 63, so the added part stays below 2^63 and the sum cannot overflow; a
        // shift of 63 leaves b at 1 or 1 + 2^-63. The left operand of >> is drawn before the shift
        // count, an order C++17 guarantees and the digest depends on.
        return {false, 0, kTop + (next() >> (1 + next() % 63))};
      case 1:
        return {false, static_cast<std::int32_t>(next() % 32765) - 16382, kTop};
      // Taken for remainders 2 and 3, so about half of the bases.
      default:
        return {false, static_cast<std::int32_t>(next() % 32765) - 16382, next() | kTop};
    }
  }
  ExtendedFields f() {
    // Exponents run from -1 down to -80. The significand is drawn even when the next line replaces
    // it, so each call uses two draws.
    ExtendedFields f{false, -1 - static_cast<std::int32_t>(next() % 80), next() | kTop};
    if (f.exponent == -1) f.significand = kTop;  // 1/2, the only value of that binade
    return f;
  }

 private:
  // The integer bit; setting it keeps each significand normalized.
  static constexpr std::uint64_t kTop = std::uint64_t{1} << 63;
  std::uint64_t next() {
    // Each step can be undone, so a state other than 0 never becomes 0. The shift counts and their
    // order fix the whole sequence, and changing one changes the operands and the digest.
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return state_;
  }
  // Must not be 0, which the shifts and xors would map to 0 forever.
  std::uint64_t state_ = 0x9E3779B97F4A7C15u;
};

// How many operand pairs, and f values, each pass gets in the spread: every pass of the
// kernels is started in turn.
inline constexpr int kSpreadCounts[] = {20000, 200, 100, 50, 25};

// FNV-1a over the results' fields, as numbers (not bytes), so the same on every machine.
class ResultDigest {
 public:
  // The digest depends on order: the same results added in another sequence give another value.
  void add(ExtendedFields v) {
    // The cast to 32 bits makes exponent -1 the word 0xFFFFFFFF, without sign extension to 64
    // bits, and avoids a narrowing conversion that braces reject.
    for (std::uint64_t word :
         {std::uint64_t{v.negative}, std::uint64_t{static_cast<std::uint32_t>(v.exponent)},
          v.significand}) {
      value_ ^= word;
      // Unsigned multiplication wraps modulo 2^64, which the hash relies on.
      value_ *= 1099511628211u;
    }
  }
  std::uint64_t value() const { return value_; }

 private:
  std::uint64_t value_ = 1469598103934665603u;
};

}  // namespace quentale::power_kernel_cases
