// formatSingle: the worked examples and the edge cases as tables of exact texts, and a
// cross-check of the rounded digits against a slow exact decimal expansion over a wide
// sample of bit patterns.
#include "numbers/number_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ios>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace quentale {
namespace {

struct TextCase {
  const char* name;
  Single value;
  const char* text;
};

void expectTexts(const std::vector<TextCase>& cases) {
  for (const TextCase& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(formatSingle(row.value), row.text)
        << "bits 0x" << std::hex << row.value.bits() << std::dec;
  }
}

Single bits(std::uint32_t pattern) {
  return Single::fromBits(pattern);
}

// Exact values are written as float literals that are exactly representable; a value
// given by a decimal literal is the float nearest to it.
TEST(NumberText, WorkedExamples) {
  expectTexts({
      {"Zero", Single(0.0f), " 0"},
      {"One", Single(1.0f), " 1"},
      {"TwoDigitInteger", Single(12.0f), " 12"},
      {"IntegerWithZeros", Single(100.0f), " 100"},
      {"MillionWritesItsZeros", Single(1000000.0f), " 1000000"},
      {"LargestFixedInteger", Single(9999999.0f), " 9999999"},
      {"TenMillionIsExponent", Single(10000000.0f), " 1E+07"},
      {"EightDigitIntegerRounds", Single(12345678.0f), " 1.234568E+07"},
      {"TwoToThe24", Single(16777216.0f), " 1.677722E+07"},
      {"NearestToTenTo11CarriesOut", Single(1e11f), " 1E+11"},
      {"ExactHalfRoundsUp", Single(1234567.5f), " 1234568"},
      {"SevenDigitsWithPoint", Single(372221.5f), " 372221.5"},
      {"RoundsDownInFraction", Single(24038.2734375f), " 24038.27"},
      {"DropsTrailingZero", Single(17974.6015625f), " 17974.6"},
      {"MonthlyPayment", Single(1645.0596923828125f), " 1645.06"},
      {"NearestTo1613_78", Single(1613.78f), " 1613.78"},
      {"NearestTo1234_5678", Single(1234.5678f), " 1234.568"},
      {"CarryDropsZero", Single(1110.2049560546875f), " 1110.205"},
      {"CarryThroughNines", Single(123.99999f), " 124"},
      {"TwoDigitsBeforePoint", Single(99.3213043212890625f), " 99.3213"},
      {"OneDigitBeforePoint", Single(9.28544521331787109375f), " 9.285445"},
      {"Negative", Single(-2.5f), "-2.5"},
      {"RepaidShare", Single(0.802779495716094970703125f), " .8027795"},
      {"TwoThirds", Single(2.0f / 3.0f), " .6666667"},
      {"Half", Single(0.5f), " .5"},
      {"OneThird", Single(1.0f / 3.0f), " .3333333"},
      {"SevenPlacesAfterPoint", Single(0.1234567f), " .1234567"},
      {"NearestToTenth", Single(0.1f), " .1"},
      {"LeadingZeroAfterPoint", Single(0.0123456f), " .0123456"},
      {"EighthPlaceIsExponent", Single(0.01234567f), " 1.234567E-02"},
      {"NearestToHundredth", Single(0.01f), " .01"},
      {"SmallShareIsExponent", Single(0.008027794770896434783935546875f), " 8.027795E-03"},
      {"NearestToThousandth", Single(0.001f), " .001"},
      {"NegativeBelowOne", Single(-0.00001f), "-.00001"},
      {"SeventhPlaceOnly", Single(0.0000001f), " .0000001"},
      {"PastSeventhPlace", Single(0.00000012f), " 1.2E-07"},
      {"NearestToTenToMinus8CarriesOut", Single(0.00000001f), " 1E-08"},
      {"LargestFinite", bits(0x7F7FFFFF), " 3.402823E+38"},
      {"SmallestDenormal", bits(0x00000001), " 1.401298E-45"},
      {"PositiveInfinity", bits(0x7F800000), " 1.#INF"},
      {"NegativeInfinity", bits(0xFF800000), "-1.#INF"},
  });
}

TEST(NumberText, EdgeCases) {
  expectTexts({
      {"NegativeZeroHasNoSign", bits(0x80000000), " 0"},
      {"NegativeHalfRoundsAwayFromZero", Single(-1234567.5f), "-1234568"},
      {"EighthDigitTieRoundsUpNotToEven", Single(10000005.0f), " 1.000001E+07"},
      {"EighthDigitBelowHalfRoundsDown", Single(10000004.0f), " 1E+07"},
      {"IntegerBelowLimitKeepsZeros", Single(1200000.0f), " 1200000"},
      {"IntegerAboveLimitDropsZeros", Single(12000000.0f), " 1.2E+07"},
      {"TwoDigitsEndingInSeventhPlace", Single(0.0000012f), " .0000012"},
      {"LargestDenormal", bits(0x007FFFFF), " 1.175494E-38"},
      {"SmallestNormal", bits(0x00800000), " 1.175494E-38"},
      {"DenormalWithFewDigits", bits(0x00000002), " 2.802597E-45"},
      {"NegativeDenormal", bits(0x80000001), "-1.401298E-45"},
      {"NegativeInExponentNotation", Single(-0.0123456789f), "-1.234568E-02"},
      {"LongestText", Single(-1.234567e-5f), "-1.234567E-05"},
      {"NearestToTenTo38", Single(1e38f), " 1E+38"},
      {"DefaultNaNIsIndefinite", bits(0xFFC00000), "-1.#IND"},
      {"PositiveQuietNaN", bits(0x7FC00000), " 1.#NAN"},
      {"NegativeNaNWithPayload", bits(0xFFC00001), "-1.#NAN"},
      {"PositiveSignallingNaN", bits(0x7F800001), " 1.#NAN"},
      {"NegativeSignallingNaN", bits(0xFF800001), "-1.#NAN"},
  });
}

// --- The cross-check --------------------------------------------------------------------

// A decimal form: a digit string without leading or trailing zeros, times 10^exponent.
struct Decimal {
  std::string digits;
  int exponent = 0;
  friend bool operator==(const Decimal&, const Decimal&) = default;
};

std::ostream& operator<<(std::ostream& out, const Decimal& decimal) {
  return out << decimal.digits << "E" << decimal.exponent;
}

// The first seven digits of a decimal expansion with the rounding decision already made:
// adds one to the last digit when asked, carrying through 9s, and drops trailing zeros.
Decimal finishRounding(std::string head, int exponent, bool roundUp) {
  if (roundUp) {
    std::size_t i = head.size();  // the digits from i on were 9s and are 0s now
    while (i > 0 && head[i - 1] == '9') head[--i] = '0';
    if (i == 0) {
      head.insert(head.begin(), '1');
    } else {
      ++head[i - 1];
    }
  }
  while (head.size() > 1 && head.back() == '0') {
    head.pop_back();
    ++exponent;
  }
  return {head, exponent};
}

// The exact decimal value of a positive finite magnitude m * 2^e, by multiplying m by 2^e
// (e >= 0) or, since m / 2^j = m * 5^j / 10^j, by 5^j. The number is kept as
// little-endian limbs of nine decimal digits.
Decimal exactDecimal(std::uint32_t magnitudeBits) {
  constexpr std::uint32_t kLimb = 1000000000;
  const std::uint32_t biased = magnitudeBits >> 23;
  const std::uint32_t fraction = magnitudeBits & 0x7FFFFF;
  const std::uint32_t m = biased == 0 ? fraction : (fraction | 0x800000);
  const int e = static_cast<int>(biased == 0 ? 1 : biased) - 150;

  std::vector<std::uint32_t> limbs{m};  // m < 2^24 < 10^9
  const auto multiply = [&limbs](std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::uint32_t& limb : limbs) {
      const std::uint64_t product = std::uint64_t{limb} * factor + carry;
      limb = static_cast<std::uint32_t>(product % kLimb);
      carry = product / kLimb;
    }
    if (carry != 0) limbs.push_back(static_cast<std::uint32_t>(carry));
  };
  // Factors of at most 2^29 and 5^13 keep every limb product below 2^64.
  for (int left = e; left > 0; left -= 29) multiply(std::uint32_t{1} << std::min(left, 29));
  for (int left = -e; left > 0; left -= 13) {
    std::uint32_t factor = 1;
    for (int i = 0; i < std::min(left, 13); ++i) factor *= 5;
    multiply(factor);
  }

  std::string digits = std::to_string(limbs.back());
  for (std::size_t i = limbs.size() - 1; i-- > 0;) {
    const std::string limb = std::to_string(limbs[i]);
    digits += std::string(9 - limb.size(), '0') + limb;
  }
  return {digits, e < 0 ? e : 0};
}

// Rounding the exact expansion to 7 significant digits, halves away from zero. The rest
// after the 7th digit is at least one half of its unit exactly when the 8th digit is 5 or
// more.
Decimal referenceRounding(std::uint32_t magnitudeBits) {
  const Decimal exact = exactDecimal(magnitudeBits);
  const std::string head = exact.digits.substr(0, 7);
  const int exponent = exact.exponent + static_cast<int>(exact.digits.size() - head.size());
  const bool roundUp = exact.digits.size() > 7 && exact.digits[7] >= '5';
  return finishRounding(head, exponent, roundUp);
}

// The two-stage rounding: 16 significant digits of the binary64 widening, correctly
// rounded by the C library, then rounded to 7 on the 8th digit alone.
Decimal twoStageRounding(std::uint32_t magnitudeBits) {
  char text[32];
  std::snprintf(text, sizeof text, "%.15e", static_cast<double>(bits(magnitudeBits).value()));
  // "d.ddddddddddddddde+xx": 16 digits, then the exponent of the first.
  const std::string digits = std::string(1, text[0]) + std::string(text + 2, 15);
  const int exponent = std::atoi(text + 18) - 15;
  return finishRounding(digits.substr(0, 7), exponent + 9, digits[7] >= '5');
}

// What a text shows: the digits and exponent it denotes, whether it is in fixed notation,
// and its sign position. Empty for any text that is not one of the two notations in the
// form the number text uses (no zero before the point, no trailing zero after it, a
// signed two-digit exponent).
struct Shown {
  Decimal decimal;
  bool fixed = false;
  bool negative = false;
};

bool allDigits(const std::string& text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

std::optional<Shown> parseShown(const std::string& text) {
  if (text.size() < 2 || (text[0] != ' ' && text[0] != '-')) return std::nullopt;
  Shown shown;
  shown.negative = text[0] == '-';
  const std::string body = text.substr(1);

  const std::size_t e = body.find('E');
  if (e != std::string::npos) {
    const std::string mantissa = body.substr(0, e);
    const std::string power = body.substr(e + 1);
    if (power.size() != 3 || (power[0] != '+' && power[0] != '-')) return std::nullopt;
    if (!allDigits(power.substr(1))) return std::nullopt;
    if (mantissa.empty() || mantissa[0] < '1' || mantissa[0] > '9') return std::nullopt;
    std::string digits = mantissa.substr(0, 1);
    if (mantissa.size() > 1) {
      const std::string rest = mantissa.substr(2);
      if (mantissa[1] != '.' || rest.empty() || !allDigits(rest) || rest.back() == '0') {
        return std::nullopt;
      }
      digits += rest;
    }
    const int exponent = std::atoi(power.c_str());
    shown.decimal = {digits, exponent - static_cast<int>(digits.size() - 1)};
    return shown;
  }

  shown.fixed = true;
  const std::size_t point = body.find('.');
  const std::string whole = body.substr(0, point);
  if (!allDigits(whole) || (!whole.empty() && whole[0] == '0')) return std::nullopt;
  if (point == std::string::npos) {
    if (whole.empty()) return std::nullopt;
    std::string digits = whole;
    int exponent = 0;
    while (digits.size() > 1 && digits.back() == '0') {
      digits.pop_back();
      ++exponent;
    }
    shown.decimal = {digits, exponent};
    return shown;
  }
  const std::string part = body.substr(point + 1);
  if (part.empty() || !allDigits(part) || part.back() == '0') return std::nullopt;
  std::string digits = whole + part;
  digits.erase(0, digits.find_first_not_of('0'));
  shown.decimal = {digits, -static_cast<int>(part.size())};
  return shown;
}

// Checks one finite nonzero pattern: the text shows the digits of the exact rounding, in
// the notation they call for, behind the right sign position.
void expectExactRounding(std::uint32_t pattern) {
  const std::string text = formatSingle(bits(pattern));
  const std::optional<Shown> shown = parseShown(text);
  ASSERT_TRUE(shown.has_value()) << "malformed text \"" << text << "\" for bits 0x" << std::hex
                                 << pattern;
  const Decimal expected = referenceRounding(pattern & 0x7FFFFFFF);
  const int n = static_cast<int>(expected.digits.size());
  const bool fixed = expected.exponent >= -7 && n + expected.exponent <= 7;
  ASSERT_EQ(shown->decimal, expected)
      << "text \"" << text << "\" for bits 0x" << std::hex << pattern;
  ASSERT_EQ(shown->fixed, fixed) << "text \"" << text << "\"";
  ASSERT_EQ(shown->negative, (pattern >> 31) != 0) << "text \"" << text << "\"";
}

bool finiteNonzero(std::uint32_t pattern) {
  const std::uint32_t magnitude = pattern & 0x7FFFFFFF;
  return magnitude != 0 && magnitude < 0x7F800000;
}

// A stride over the whole 32-bit range, both signs.
std::vector<std::uint32_t> stridePatterns() {
  std::vector<std::uint32_t> patterns;
  for (std::uint64_t pattern = 0; pattern <= 0xFFFFFFFF; pattern += 4099) {
    patterns.push_back(static_cast<std::uint32_t>(pattern));
  }
  return patterns;
}

// The neighbourhood of the float nearest each power of ten, where carries out of the
// leading digit and the limits of fixed notation lie; and two runs of consecutive patterns
// where exact halves of the 7th digit are frequent (every 16th value above 10^6, every 10th
// integer above 10^7).
std::vector<std::uint32_t> densePatterns() {
  std::vector<std::uint32_t> patterns;
  for (int power = -45; power <= 38; ++power) {
    const std::string literal = "1e" + std::to_string(power);
    const std::uint32_t nearest = Single(std::strtof(literal.c_str(), nullptr)).bits();
    for (std::uint32_t offset = 0; offset <= 256; ++offset) {
      patterns.push_back(nearest + offset - 128);
    }
  }
  for (float start : {1000000.0f, 10000000.0f}) {
    for (std::uint32_t offset = 0; offset < 4096; ++offset) {
      patterns.push_back(Single(start).bits() + offset);
    }
  }
  return patterns;
}

TEST(NumberTextCrossCheck, DigitsMatchExactDecimalExpansion) {
  for (const auto& patterns : {stridePatterns(), densePatterns()}) {
    for (std::uint32_t pattern : patterns) {
      if (!finiteNonzero(pattern)) continue;
      ASSERT_NO_FATAL_FAILURE(expectExactRounding(pattern));
    }
  }
}

// The direct rounding of the exact value and the two-stage rounding through 16 digits
// agree; checked on every 4th pattern of the stride and on all the dense patterns.
TEST(NumberTextCrossCheck, DirectRoundingMatchesTwoStageRounding) {
  const auto expectAgreement = [](std::uint32_t pattern) {
    const std::uint32_t magnitude = pattern & 0x7FFFFFFF;
    if (!finiteNonzero(magnitude)) return;
    ASSERT_EQ(referenceRounding(magnitude), twoStageRounding(magnitude))
        << "bits 0x" << std::hex << magnitude;
  };
  const std::vector<std::uint32_t> stride = stridePatterns();
  for (std::size_t i = 0; i < stride.size(); i += 4) {
    ASSERT_NO_FATAL_FAILURE(expectAgreement(stride[i]));
  }
  for (std::uint32_t pattern : densePatterns()) ASSERT_NO_FATAL_FAILURE(expectAgreement(pattern));
}

}  // namespace
}  // namespace quentale
