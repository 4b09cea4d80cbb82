// The number syntax of answers and its exact conversion: accepted values as bits, lines
// refused without a message, and the Overflow and Type mismatch refusals.
#include "numbers/number_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "arithmetic/float_settings.h"
#include "numbers/code_sites.h"
#include "support/float_unit_test.h"

namespace quentale {
namespace {

// What an answer line comes to: the values' bits, a refusal without a message, or a
// run-time error with its code and site.
struct Outcome {
  enum class Kind { Values, Refused, Error } kind = Kind::Refused;
  std::vector<std::uint32_t> bits;
  std::uint16_t code = 0;
  ErrorLocation site;
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& outcome) {
  switch (outcome.kind) {
    case Outcome::Kind::Values:
      out << "values";
      for (std::uint32_t bits : outcome.bits) out << ' ' << std::hex << "0x" << bits << std::dec;
      return out;
    case Outcome::Kind::Refused:
      return out << "refused without a message";
    case Outcome::Kind::Error:
      return out << "error " << outcome.code << " at " << std::hex << outcome.site.offset
                 << std::dec;
  }
  return out;
}

std::uint32_t bitsOf(float value) {
  return Single(value).bits();
}

Outcome values(std::vector<float> numbers) {
  Outcome outcome{Outcome::Kind::Values, {}, 0, {}};
  for (float number : numbers) outcome.bits.push_back(bitsOf(number));
  return outcome;
}
Outcome value(float number) {
  return values({number});
}
Outcome valueBits(std::uint32_t bits) {
  return {Outcome::Kind::Values, {bits}, 0, {}};
}
Outcome refused() {
  return {};
}
Outcome error(std::uint16_t code, ErrorLocation site) {
  return {Outcome::Kind::Error, {}, code, site};
}
const Outcome kTypeMismatch = error(error_code::kTypeMismatch, answer_site::kTypeCheck);
// The two ways to overflow: the decimal scale beyond binary64, or the store into a Single.
const Outcome kTooLarge = error(error_code::kOverflow, answer_site::kOverflow);
const Outcome kStoreOverflow = error(error_code::kOverflow, answer_site::kStore);

constexpr std::uint32_t kLargestSingle = 0x7F7FFFFF;
constexpr std::uint32_t kSmallestSubnormal = 0x00000001;
constexpr std::uint32_t kNextAfterOne = 0x3F800001;

struct Case {
  const char* shows;
  std::string answer;
  Outcome expected;
};

// Overflow is refused only while the overflow fault is live, as it is under the standard
// settings every answer is converted with.
class NumberReader : public test_support::FloatUnitTest {
 protected:
  static Outcome outcomeOf(std::string_view line, std::size_t count = 1) {
    try {
      std::vector<Single> converted(count);
      if (!convertAnswer(line, converted)) return refused();
      Outcome outcome{Outcome::Kind::Values, {}, 0, {}};
      for (Single single : converted) outcome.bits.push_back(single.bits());
      return outcome;
    } catch (const RunTimeError& raised) {
      return error(raised.code(), raised.location());
    }
  }

  static void expectAll(const std::vector<Case>& cases, std::size_t count = 1) {
    for (const Case& c : cases)
      EXPECT_EQ(outcomeOf(c.answer, count), c.expected) << c.shows << ": \"" << c.answer << '"';
  }
};

TEST_F(NumberReader, AnswersAtTheEdgesOfTheSyntax) {
  expectAll({
      {"an empty answer assigns 0", "", value(0.0f)},
      {"blanks only assign 0", " \t\n ", value(0.0f)},
      {"minus zero is stored as +0", "-0", valueBits(0)},
      {"8.2 is the Single nearest to it", "8.2", valueBits(0x41033333)},
      {"an integer is exact", "220000", value(220000.0f)},
      {"blanks inside a number are ignored", "1 000", value(1000.0f)},
      {"a comma starts a second item: too many for one target", "1,000", refused()},
      {"letters behind a number", "12abc", refused()},
      {"a dollar sign is no number", "$5", refused()},
      {"a second point behind digits", "5.5.5", refused()},
      {"a suffix behind blanks", "5 !", value(5.0f)},
      {"a suffix directly behind", "5!", value(5.0f)},
      {"% beyond the integer range", "40000%", kTypeMismatch},
      {"% with a fraction", "2.5%", kTypeMismatch},
      {"% within the integer range", "5%", value(5.0f)},
      {"% at the lowest integer", "-32768%", value(-32768.0f)},
      {"beyond the Single range", "1E39", kStoreOverflow},
      {"above the halfway point to 2^128", "3.40282357E38", kStoreOverflow},
      {"the largest finite Single", "3.4028235E38", valueBits(kLargestSingle)},
      {"beyond binary64", "1E400", kTooLarge},
      {"far below the Single range", "1E-50", valueBits(0)},
      {"below half the smallest subnormal", "7E-46", valueBits(0)},
      {"the smallest subnormal", "1.5E-45", valueBits(kSmallestSubnormal)},
      {"an exponent behind no digits", "E5", value(0.0f)},
      {"a point alone", ".", value(0.0f)},
      {"an exponent without digits", "1E-", value(1.0f)},
      {"a second point with no digit before it is taken, then the 5 is left", "..5", refused()},
      {"a second point behind a digit is left", "5..", refused()},
      {"&H: 16-bit two's complement", "&HFFFF", value(-1.0f)},
      {"&H: beyond 16 bits", "&H10000", value(65536.0f)},
      {"&O: octal", "&O17", value(15.0f)},
      {"&: octal, the digit right behind it", "&17", value(15.0f)},
      {"&H: a sign behind the prefix", "&H-1", value(-1.0f)},
      {"&H without digits", "&H", value(0.0f)},
      {"& without digits", "&", value(0.0f)},
      {"&: 9 is no octal digit", "&9", refused()},
      {"&: a blank ends the form", "& H10", refused()},
  });
}

TEST_F(NumberReader, DecimalFormsAndTheirParts) {
  expectAll({
      {"a leading point", ".5", value(0.5f)},
      {"a trailing point", "5.", value(5.0f)},
      {"a plus sign", "+5", value(5.0f)},
      {"blanks between sign and digits", "- 5", value(-5.0f)},
      {"blanks around the exponent letter", "1 E 3", value(1000.0f)},
      {"blanks around the point and in the exponent", "2 . 5 e - 1", value(0.25f)},
      {"a carriage return inside a decimal number", "1\r000", value(1000.0f)},
      {"D marks the exponent too", "1D2", value(100.0f)},
      {"lower-case exponent letter with sign", "1e+2", value(100.0f)},
      {"an exponent sign without digits", "1E+", value(1.0f)},
      {"a sign alone", "-", valueBits(0)},
      {"no digits: the exponent and sign are ignored", "-.E-7", valueBits(0)},
      {"two points with no digit are taken, the number is 0", "..", value(0.0f)},
      {"a point behind the exponent", "1E3.5", refused()},
      {"a second sign", "+-5", refused()},
      {"a negative value", "-8.2", valueBits(0xC1033333)},
      {"a negative subnormal", "-1.5E-45", valueBits(0x80000000 | kSmallestSubnormal)},
      {"a negative value too small for a Single is +0", "-1E-50", valueBits(0)},
      {"leading zeros on both sides of the point", "000.000125", value(0.000125f)},
      {"leading zeros do not use up the 18 digits", "0.0000000000000000000000125",
       value(1.25e-23f)},
      {"a byte above 127 ends the number", "5\xFF", refused()},
      {"a byte above 127 is no number", "\xE9", refused()},
      {"a second suffix", "5!!", refused()},
      {"# changes nothing", "2.5#", value(2.5f)},
  });
}

// Blanks (carriage returns too) inside a number are passed over wherever they stand, also
// between the digits of a mantissa longer than the 18 digits kept, whose first 18 are read
// past them and past the point.
TEST_F(NumberReader, BlanksAndLongMantissas) {
  expectAll({
      {"blanks between runs of digits", "1\r2\t3", value(123.0f)},
      {"leading zeros with blanks among them, on both sides of the point", "0 0 0 . 0 0 1 2 5",
       value(0.00125f)},
      {"a sign, blanks, leading zeros", "- 0 0 1", value(-1.0f)},
      {"22 digits split by blanks", "1 000 000 000 000 000 000 000", value(1e21f)},
      {"21 digits with the point and blanks among the first 18", "123456789 . 123456789 123",
       value(123456789.123456789f)},
      {"19 digits split by blanks, then an exponent split too",
       "1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 E - 1 8", value(1.23456789f)},
      {"blanks between the exponent's digits", "1E3 8", value(1e38f)},
      {"blanks between the exponent's digits, beyond the Single", "1E 3 9", kStoreOverflow},
      {"a suffix behind a carriage return", "5\r%", value(5.0f)},
      {"two points with a blank between and no digit: 0", ". .", value(0.0f)},
      {"a second point behind a digit and blanks is left", ". 5 .", refused()},
  });
}

// A number's error is raised before the character behind it is judged: an answer that is
// both too large and badly ended reports the error.
TEST_F(NumberReader, ErrorsComeBeforeABadTerminator) {
  expectAll({
      {"beyond binary64", "1E400x", kTooLarge},
      {"beyond the Single range", "1E39x", kStoreOverflow},
      {"% with a fraction", "2.5%x", kTypeMismatch},
      {"radix digits beyond 32 bits", "&H123456789x", kTooLarge},
  });
  expectAll({{"the first of two items, a wrong separator", "1E39;2", kStoreOverflow}}, 2);
}

// With the overflow fault masked the store gives the signed infinity, whichever way the
// number was converted: the one product, or the products. A number beyond binary64 is
// refused by the conversion itself, masked or not.
TEST_F(NumberReader, MaskedOverflowStoresAnInfinity) {
  currentFloatSettings().overflowMasked = true;
  expectAll({
      {"one product", "4E38", valueBits(0x7F800000)},
      {"one product, negative", "-4E38", valueBits(0xFF800000)},
      {"one product, past the halfway point to 2^128", "3.40282357E38", valueBits(0x7F800000)},
      {"the products (more than 18 digits), past the halfway point",
       "340282357" + std::string(30, '0'), valueBits(0x7F800000)},
      {"beyond binary64", "1E400", kTooLarge},
  });
}

TEST_F(NumberReader, ExactDecimalConversion) {
  const std::string hundredNines(100, '9');
  const std::string zeros300(300, '0');
  const std::string zeros400(400, '0');
  expectAll({
      {"only 18 digits count: the rest of the halfway point 1 + 2^-24 is dropped",
       "1.0000000596046447753906251", value(1.0f)},
      // The binary64 halfway point below 1 + 3 * 2^-24 is 1.00000017881393421514957...:
      // the truncated digits stay under it and end on the Single below; rounding the 18th
      // digit up would reach the tie at 1 + 3 * 2^-24 and then the even Single above.
      {"the dropped digits are not rounded into the 18th", "1.0000001788139342151495725374",
       valueBits(0x3F800001)},
      // 1.00000005960464478 lies 4.6e-18 above the halfway point 1 + 2^-24, so the
      // correctly rounded Single is the one after 1. The 64-bit product keeps it above,
      // but binary64 rounds it to the halfway point itself, and the tie goes to the even 1.
      {"double rounding: binary64 lands on the halfway point, the tie goes down",
       "1.00000005960464478", value(1.0f)},
      {"a little further above the halfway point survives binary64", "1.0000000596046449",
       valueBits(kNextAfterOne)},
      {"dropped digits before the point still scale the value", hundredNines + "E-99",
       value(10.0f)},
      {"a digit string longer than any line, scale clamped high", "1" + zeros400, kTooLarge},
      {"a long fraction of zeros, scale clamped low", "." + zeros400 + "1", valueBits(0)},
      {"no significant digit: +0 even with a huge exponent", "0E99999", valueBits(0)},
      {"exponent digits saturate: no wrap to a small value", "1E99999", kTooLarge},
      {"a 16-bit wrap would read 1E1", "1E65537", kTooLarge},
      {"a 16-bit wrap would read 1E-1", "1E-65537", valueBits(0)},
      {"a 32-bit wrap would read 1E1", "1E4294967297", kTooLarge},
      {"a huge exponent against a long fraction of zeros", "." + zeros300 + "1E600",
       kStoreOverflow},
      {"the clamp at the bottom gives +0", "1E-400", valueBits(0)},
      {"the largest binary64 value passes the scale test but not the store",
       "1.7976931348623157E308", kStoreOverflow},
      {"just below 2^1024 - 2^970: binary64 holds it, the Single store refuses it",
       "1.7976931348623158E308", kStoreOverflow},
      {"just above 2^1024 - 2^970: refused before binary64", "1.7976931348623159E308", kTooLarge},
      {"the same with a minus sign", "-1.7976931348623159E308", kTooLarge},
      {"the threshold's own 18 digits, truncated below it", "1.79769313486231580793E308",
       kStoreOverflow},
      {"the smallest normal Single", "1.17549435E-38", valueBits(0x00800000)},
      {"the largest subnormal Single", "1.1754942E-38", valueBits(0x007FFFFF)},
  });
}

// Every power of ten in the Single range goes through the table: a wrong entry or a wrong
// octal digit shows as a value other than the nearest Single.
TEST_F(NumberReader, PowersOfTenAreTheNearestSingle) {
  for (int k = -45; k <= 38; ++k) {
    std::string answer = "1E" + std::to_string(k);
    EXPECT_EQ(outcomeOf(answer), value(std::strtof(answer.c_str(), nullptr))) << answer;
  }
}

TEST_F(NumberReader, RadixForms) {
  expectAll({
      {"16 bits: the high bit is the sign", "&H8000", value(-32768.0f)},
      {"32 bits: all ones", "&HFFFFFFFF", value(-1.0f)},
      {"& suffix: 32-bit reading of a short form", "&H8000&", value(32768.0f)},
      {"lower-case prefix and digits", "&h1f", value(31.0f)},
      {"lower-case octal prefix with a sign", "&o-17", value(-15.0f)},
      {"a plus sign behind the prefix", "&H+10", value(16.0f)},
      {"minus: the 32-bit complement of the digits", "&H-8000", value(-32768.0f)},
      {"minus on 16 bits' worth of digits", "&H-FFFF", value(-65535.0f)},
      {"minus zero", "&H-0", valueBits(0)},
      {"beyond 2^24 low bits are lost", "&H1000001", value(16777216.0f)},
      {"the largest 32-bit integer", "&H7FFFFFFF", value(2147483648.0f)},
      {"leading zeros do not widen the digits", "&H00000000FFFF", value(-1.0f)},
      {"digits beyond 32 bits are refused", "&H123456789", kTooLarge},
      {"octal digits beyond 32 bits", "&O40000000000", kTooLarge},
      {"the largest octal 32-bit value", "&O37777777777", value(-1.0f)},
      {"a blank ends the form, then the end of the line", "&H10 ", value(16.0f)},
      {"a blank ends the form, another digit follows", "&H1 0", refused()},
      {"a letter beyond F", "&HG", refused()},
      {"8 is no octal digit", "&O8", refused()},
      {"a carriage return is no item blank", "&H10\r", refused()},
      {"! behind a radix form", "&HFFFF!", value(-1.0f)},
      {"a suffix after a blank is no suffix", "&H10 !", refused()},
      {"a sign before & is a decimal sign, and & its suffix", "-&H10", kTypeMismatch},
  });
}

TEST_F(NumberReader, IntegerSuffixes) {
  expectAll({
      {"% at the highest integer", "32767%", value(32767.0f)},
      {"% one beyond the highest integer", "32768%", kTypeMismatch},
      {"% one below the lowest integer", "-32769%", kTypeMismatch},
      {"% with an exponent", "1E2%", kTypeMismatch},
      {"% with a point and no fraction", "5.%", kTypeMismatch},
      {"% without digits", "%", kTypeMismatch},
      {"% with a sign and no digits", "-%", kTypeMismatch},
      {"% on zero", "0%", value(0.0f)},
      {"% on minus zero", "-0%", valueBits(0)},
      {"% on a number with blanks inside", "1 000 %", value(1000.0f)},
      {"% is checked before the scale overflows", "1E400%", kTypeMismatch},
      {"& on a number beyond 16 bits", "65535&", value(65535.0f)},
      {"& at the highest long integer", "2147483647&", value(2147483648.0f)},
      {"& at the lowest long integer", "-2147483648&", value(-2147483648.0f)},
      {"& one beyond the highest long integer", "2147483648&", kTypeMismatch},
      {"& far beyond, with more digits than kept", "99999999999999999999&", kTypeMismatch},
      {"& with a fraction", "1.5&", kTypeMismatch},
      {"%: a radix form's 16 bits", "&HFFFF%", value(-1.0f)},
      {"%: a radix form beyond 16 bits", "&H10000%", kTypeMismatch},
      {"%: minus on digits up to 32768", "&H-8000%", value(-32768.0f)},
      {"%: minus on digits beyond 32768", "&H-8001%", kTypeMismatch},
      {"%: digits beyond 32 bits are a type mismatch first", "&H123456789%", kTypeMismatch},
      {"&: a radix form below 2^31", "&H7FFFFFFF&", value(2147483648.0f)},
      {"&: a radix form of 2^31", "&H80000000&", kTypeMismatch},
      {"&: minus on digits of 2^31", "&H-80000000&", value(-2147483648.0f)},
      {"&: all ones are no long integer", "&HFFFFFFFF&", kTypeMismatch},
      {"a terminator behind the suffix", "5%x", refused()},
  });
}

TEST_F(NumberReader, ItemsOfALineForTwoTargets) {
  expectAll(
      {
          {"two items", "1,2", values({1.0f, 2.0f})},
          {"blanks around the items and the comma", " 1 ,\t2\n", values({1.0f, 2.0f})},
          {"one item is too few", "1", refused()},
          {"an empty line is too few", "", refused()},
          {"three items are too many", "1,2,3", refused()},
          {"empty items read as 0", ",", values({0.0f, 0.0f})},
          {"an empty second item", "1,", values({1.0f, 0.0f})},
          {"a blank inside a decimal number does not separate items", "1 2", refused()},
          {"any other separator", "1;2", refused()},
          {"radix forms as items", "&H10,&O7", values({16.0f, 7.0f})},
          {"a carriage return behind a decimal item", "1\r,2", values({1.0f, 2.0f})},
          {"an overflow in the first item", "1E400,abc", kTooLarge},
          {"a bad terminator refuses before the next item is read", "abc,1E400", refused()},
          {"a type mismatch in the second item", "1,2.5%", kTypeMismatch},
      },
      2);
  EXPECT_EQ(outcomeOf("1,2,3", 3), values({1.0f, 2.0f, 3.0f}));
  EXPECT_EQ(outcomeOf("12", 1), value(12.0f)) << "\"1 2\" is one item of one target";
  EXPECT_EQ(outcomeOf("1 2", 1), value(12.0f));
}

TEST_F(NumberReader, ReadNumberStopsBehindTheNumber) {
  struct PositionCase {
    const char* shows;
    std::string line;
    std::size_t start;
    float expected;
    std::size_t end;
  };
  const PositionCase cases[] = {
      {"the suffix belongs to the number", "5!x", 0, 5.0f, 2},
      {"a decimal number takes the blanks behind it", "12 \r ,3", 0, 12.0f, 5},
      {"a blank ends a radix form", "&H1F 9", 0, 31.0f, 4},
      {"a second point behind digits is left", "5..", 0, 5.0f, 2},
      {"a second point with no digit before it is taken", "..5", 0, 0.0f, 2},
      {"reading starts at the position given", "1,-2.5;", 2, -2.5f, 6},
      {"at the end of the line: no digits, 0", "7", 1, 0.0f, 1},
  };
  for (const PositionCase& c : cases) {
    std::size_t position = c.start;
    Single read = readNumber(c.line, position);
    EXPECT_EQ(read.bits(), bitsOf(c.expected)) << c.shows;
    EXPECT_EQ(position, c.end) << c.shows;
  }
}

// What reading one number gives: the value or the error, and where the reading stopped.
struct Reading {
  std::uint32_t bits = 0;
  std::uint16_t code = 0;
  std::size_t end = 0;
  friend bool operator==(const Reading&, const Reading&) = default;
};

std::ostream& operator<<(std::ostream& out, const Reading& reading) {
  return out << "bits 0x" << std::hex << reading.bits << std::dec << " error " << reading.code
             << " end " << reading.end;
}

template <typename Reader>
Reading readingOf(Reader reader, std::string_view line) {
  Reading reading;
  try {
    reading.bits = reader(line, reading.end).bits();
  } catch (const RunTimeError& raised) {
    reading = {0, raised.code(), 0};
  }
  return reading;
}

// A small, fixed generator: every run checks the same texts.
class Digits {
 public:
  std::uint64_t next() {
    seed_ = seed_ * 6364136223846793005u + 1442695040888963407u;
    return seed_ >> 17;
  }
  std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }
  std::string digits(std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += static_cast<char>('0' + below(10));
    return text;
  }

 private:
  std::uint64_t seed_ = 20261231;
};

// Common answers ("1645.06", "8.2", "-3.402823e+38", "25E3") are converted by short cuts:
// a whole number of up to 15 digits directly, most others by one product by a power of ten.
// Each must come out as the products convert it: the same Single or error, read to the same
// end. The texts mix signs, leading zeros, points, exponents near the edges of the Single
// and binary64 ranges, suffixes, and digit strings from 1 to 22 digits long.
TEST_F(NumberReader, ShortCutsMatchTheProducts) {
  Digits random;
  const char* const signs[] = {"", "", "-", "+"};
  const char* const letters[] = {"E", "e", "D", "E-", "e+", "E+", "d-", "E-"};
  const char* const endings[] = {"", "", "", "!", "#", ",", ",5", " ", "%", "x"};
  for (int i = 0; i < 300000; ++i) {
    std::string text = signs[random.below(4)];
    if (random.below(8) == 0) text += std::string(random.below(3) + 1, '0');
    // Mostly the lengths of typed answers and of 7-digit numbers, sometimes longer.
    const std::size_t length = random.below(4) == 0 ? random.below(23) : random.below(9);
    std::string mantissa = random.digits(length);
    if (random.below(3) != 0) mantissa.insert(random.below(mantissa.size() + 1), ".");
    text += mantissa;
    if (random.below(2) == 0) {
      text += letters[random.below(8)];
      // Around the edges: 38 and 45 for the Single, 308 and 324 for binary64.
      const std::size_t edge = random.below(4);
      const int exponent = edge == 0   ? static_cast<int>(random.below(40))
                           : edge == 1 ? 30 + static_cast<int>(random.below(20))
                           : edge == 2 ? 300 + static_cast<int>(random.below(30))
                                       : static_cast<int>(random.below(400));
      text += std::to_string(exponent);
    }
    text += endings[random.below(10)];
    const Reading byProducts = readingOf(readNumberByProducts, text);
    ASSERT_EQ(readingOf(readNumber, text), byProducts) << '"' << text << '"';
  }
}

// Next to a midpoint between two Singles the products' double rounding decides, and a
// short cut must see that it cannot: 17 and 18 digits of the midpoints themselves and of
// binary64 values a few units beside them, across the normal and subnormal range.
TEST_F(NumberReader, ShortCutsMatchTheProductsNextToMidpoints) {
  Digits random;
  for (int i = 0; i < 100000; ++i) {
    const auto bits = static_cast<std::uint32_t>(random.next() % 0x7F7FFFFFu);
    float single = 0;
    std::memcpy(&single, &bits, sizeof single);
    const double below = static_cast<double>(single);
    const double above =
        static_cast<double>(std::nextafter(single, std::numeric_limits<float>::infinity()));
    double near = below + (above - below) / 2;  // exact in binary64
    const int units = static_cast<int>(random.below(9)) - 4;
    for (int u = 0; u < (units < 0 ? -units : units); ++u)
      near = std::nextafter(near, units < 0 ? 0.0 : 1e300);
    char text[40];
    std::snprintf(text, sizeof text, "%.*e", 16 + static_cast<int>(random.below(2)), near);
    const Reading byProducts = readingOf(readNumberByProducts, text);
    ASSERT_EQ(readingOf(readNumber, text), byProducts) << '"' << text << '"';
  }
}

// Plain answers up to 15 digits with up to three places, and the same value written with
// an exponent ("16450600E-4" has the same 18-digit mantissa and scale as "1645.06"): the
// whole-number short cut or the one product for the first, the products for the second, the
// same Single.
TEST_F(NumberReader, PlainAnswersMatchTheirExponentForms) {
  Digits random;
  for (int i = 0; i < 200000; ++i) {
    const int places = static_cast<int>(random.below(4));
    std::uint64_t digits = random.next() % 1000000000000000u;
    digits >>= random.below(50);  // short and long digit strings alike
    std::string text = std::to_string(digits);
    while (static_cast<int>(text.size()) <= places) text = "0" + text;
    if (places > 0) text.insert(text.size() - static_cast<std::size_t>(places), ".");
    const std::string withExponent = std::to_string(digits) + "E-" + std::to_string(places);
    const Reading plain = readingOf(readNumber, text);
    ASSERT_EQ(plain.bits, readingOf(readNumberByProducts, withExponent).bits)
        << text << " against " << withExponent;
    ASSERT_EQ(plain, readingOf(readNumberByProducts, text)) << text;
  }
}

// Whatever a line starts with, it is read as the full scan reads it: blanks skipped, one
// number by the products, blanks skipped, then nothing more. A line whose first character
// no number can begin with is refused without the scan, and must come out the same.
TEST_F(NumberReader, EveryFirstCharacterReadsAsTheFullScanReadsIt) {
  const auto byFullScan = [](std::string_view line) {
    const auto skipBlanks = [&line](std::size_t& at) {
      while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\n')) ++at;
    };
    std::size_t at = 0;
    skipBlanks(at);
    const Reading reading = readingOf(readNumberByProducts, line.substr(at));
    if (reading.code != 0) return error(reading.code, {});
    at += reading.end;
    skipBlanks(at);
    return at == line.size() ? valueBits(reading.bits) : refused();
  };
  for (int first = 0; first < 256; ++first) {
    for (const char* tail : {"", "5", " 5", "E5", "1E400", "%", ",1", "x"}) {
      const std::string line = std::string(1, static_cast<char>(first)) + tail;
      Outcome outcome = outcomeOf(line);
      outcome.site = {};  // the full scan here does not keep the site
      ASSERT_EQ(outcome, byFullScan(line)) << "first code " << first << ", then \"" << tail << '"';
    }
  }
}

}  // namespace
}  // namespace quentale
