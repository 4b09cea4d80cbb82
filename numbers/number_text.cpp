// The text of a Single: the magnitude rounded exactly to 7 significant digits (halves away
// from zero), then laid out in fixed or exponent notation behind a sign position. Integer
// arithmetic only; no allocation beyond the short result string.
#include "numbers/number_text.h"

#include <bit>
#include <cstdint>

#include "arithmetic/uint128.h"

namespace quentale {
namespace {

// A finite nonzero magnitude is m * 2^e with m < 2^24 and -149 <= e <= 104. Its
// 8-digit truncation is floor(m * 2^e / 10^q) for the scale q that brings it into
// [10^7, 10^8); over the whole binary32 range q runs from -52 (2^-149 is about 1.4e-45)
// to 31 (the largest finite is about 3.4e38).
constexpr int kLowestScale = -52;
constexpr int kHighestScale = 31;

// For scale q, floor(m * multiplier * 2^(e - shift)) is the 8-digit truncation.
//   q <= 0: multiplier = 5^-q (exact, below 2^128 up to 5^55) and shift = q, since
//           m * 2^e * 10^-q = m * 5^-q * 2^(e - q). The truncation is exact.
//   q > 0:  multiplier = ceil(2^shift / 10^q), normalized to [2^127, 2^128). Rounding up
//           keeps the product at or above the true quotient and exceeds it by less than
//           2^-99 (the quotient is below 2^28). The true quotient is m * 2^(e-q) / 5^q
//           with e > q, so when it is not an integer it lies at least 5^-31 > 2^-72
//           below the next integer; the floor of the product is therefore exact.
struct ScaleFactor {
  Uint128 multiplier;
  int shift;
};

constexpr int bitLength(Uint128 value) {
  int length = 0;
  for (; value != 0; value >>= 1) ++length;
  return length;
}

constexpr ScaleFactor scaleFactor(int q) {
  if (q <= 0) {
    Uint128 power = 1;
    for (int i = 0; i < -q; ++i) power *= 5;
    return {power, q};
  }
  Uint128 divisor = 1;
  for (int i = 0; i < q; ++i) divisor *= 10;
  // divisor < 2^length, so 2^(127 + length) / divisor lies in (2^127, 2^128).
  const int shift = 127 + bitLength(divisor);
  // Long division of 2^shift by the divisor, one quotient bit at a time; the remainder
  // stays below the divisor (< 2^104), so doubling it cannot overflow.
  Uint128 quotient = 0;
  Uint128 remainder = 0;
  for (int bit = shift; bit >= 0; --bit) {
    remainder = remainder * 2 + (bit == shift ? 1 : 0);
    quotient <<= 1;
    if (remainder >= divisor) {
      remainder -= divisor;
      quotient |= 1;
    }
  }
  return {remainder != 0 ? quotient + 1 : quotient, shift};
}

struct ScaleTable {
  ScaleFactor entries[kHighestScale - kLowestScale + 1];
};

constexpr ScaleTable makeScaleTable() {
  ScaleTable table{};
  for (int q = kLowestScale; q <= kHighestScale; ++q)
    table.entries[q - kLowestScale] = scaleFactor(q);
  return table;
}

constexpr ScaleTable kScales = makeScaleTable();

static_assert(kScales.entries[kHighestScale - kLowestScale].multiplier >> 127 == 1,
              "the reciprocals are normalized to 128 bits");

// floor(log10(2^exponent)) for |exponent| well beyond the binary32 range.
constexpr int floorLog10OfPowerOfTwo(int exponent) {
  return (exponent * 78913) >> 18;
}

// The decimal form of a positive finite magnitude: digits (no trailing zero, below 10^7)
// times 10^exponent.
struct DecimalForm {
  std::uint32_t digits;
  int exponent;
};

DecimalForm roundToSevenDigits(std::uint32_t magnitudeBits) {
  const std::uint32_t biasedExponent = magnitudeBits >> 23;
  const std::uint32_t fraction = magnitudeBits & 0x7FFFFF;
  // Denormals have no hidden bit and the exponent of the smallest normals.
  const std::uint64_t m = biasedExponent == 0 ? fraction : (fraction | 0x800000);
  const int e = (biasedExponent == 0 ? 1 : static_cast<int>(biasedExponent)) - 150;
  // 2^topBit <= magnitude < 2^(topBit+1)
  const int topBit = e + static_cast<int>(std::bit_width(m)) - 1;

  // With 10^f <= 2^topBit < 10^(f+1), this scale puts the truncation in [10^7, 2*10^8).
  int q = floorLog10OfPowerOfTwo(topBit) - 7;
  const ScaleFactor& scale = kScales.entries[q - kLowestScale];

  const Uint128 low = static_cast<Uint128>(m) * static_cast<std::uint64_t>(scale.multiplier);
  const int shift = scale.shift - e;
  std::uint64_t truncated;
  if (shift <= 0) {
    // Only for integer magnitudes with q <= 0, where the whole product is below 2^28.
    truncated = static_cast<std::uint64_t>(low) << -shift;
  } else {
    // The product is high * 2^64 + low64, up to 152 bits; the shift is below 192.
    const Uint128 high =
        static_cast<Uint128>(m) * static_cast<std::uint64_t>(scale.multiplier >> 64) + (low >> 64);
    truncated = shift >= 64 ? static_cast<std::uint64_t>(high >> (shift - 64))
                            : static_cast<std::uint64_t>(high << (64 - shift)) |
                                  (static_cast<std::uint64_t>(low) >> shift);
  }
  // The power-of-two estimate of the decimal exponent may be one short; the floor of a
  // floor divided by 10 is still the exact floor.
  if (truncated >= 100000000) {
    truncated /= 10;
    ++q;
  }

  // The rest after the 7th digit is at least one half exactly when the 8th digit is 5 or
  // more, so rounding the 8-digit truncation half up rounds the exact value half away from
  // zero.
  DecimalForm form{static_cast<std::uint32_t>((truncated + 5) / 10), q + 1};
  if (form.digits == 10000000) {  // the carry ran out of the leading digit
    form.digits = 1;
    form.exponent += 7;
  }
  while (form.digits % 10 == 0) {
    form.digits /= 10;
    ++form.exponent;
  }
  return form;
}

}  // namespace

std::string formatSingle(Single value) {
  const std::uint32_t bits = value.bits();
  const bool signBit = (bits >> 31) != 0;
  const std::uint32_t magnitudeBits = bits & 0x7FFFFFFF;

  if (magnitudeBits == 0) return " 0";
  if (magnitudeBits >= 0x7F800000) {
    if (magnitudeBits == 0x7F800000) return signBit ? "-1.#INF" : " 1.#INF";
    if (bits == 0xFFC00000) return "-1.#IND";
    return signBit ? "-1.#NAN" : " 1.#NAN";
  }

  const DecimalForm form = roundToSevenDigits(magnitudeBits);
  char digits[7];
  int n = 0;
  {
    char reversed[7];
    for (std::uint32_t rest = form.digits; rest != 0; rest /= 10) {
      reversed[n++] = static_cast<char>('0' + rest % 10);
    }
    for (int i = 0; i < n; ++i) digits[i] = reversed[n - 1 - i];
  }
  const int k = form.exponent;

  // At most 13 characters: sign, digit, point, six digits, "E", sign, two digits.
  char text[16];
  int length = 0;
  text[length++] = signBit ? '-' : ' ';
  const int before = n + k;  // digits before the decimal point
  if (k >= -7 && before <= 7) {
    if (before <= 0) {
      text[length++] = '.';
      for (int i = 0; i < -before; ++i) text[length++] = '0';
      for (int i = 0; i < n; ++i) text[length++] = digits[i];
    } else if (before < n) {
      for (int i = 0; i < before; ++i) text[length++] = digits[i];
      text[length++] = '.';
      for (int i = before; i < n; ++i) text[length++] = digits[i];
    } else {
      for (int i = 0; i < n; ++i) text[length++] = digits[i];
      for (int i = 0; i < k; ++i) text[length++] = '0';
    }
  } else {
    text[length++] = digits[0];
    if (n > 1) {
      text[length++] = '.';
      for (int i = 1; i < n; ++i) text[length++] = digits[i];
    }
    const int exponent = before - 1;  // between -45 and 38
    const int magnitude = exponent < 0 ? -exponent : exponent;
    text[length++] = 'E';
    text[length++] = exponent < 0 ? '-' : '+';
    text[length++] = static_cast<char>('0' + magnitude / 10);
    text[length++] = static_cast<char>('0' + magnitude % 10);
  }
  return std::string(text, static_cast<std::size_t>(length));
}

}  // namespace quentale
