// The number reader of the input statement: scans one number of an answer (decimal or
// radix form, with its type suffix) and converts it to a Single exactly as this program
// always has, including its 18-digit truncation and its double rounding.
#include "console/number_reader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "arithmetic/store_single.h"
#include "console/code_sites.h"
#include "errors/run_time_error.h"

namespace quentale {
namespace {

constexpr int kEnd = -1;  // what the scanner sees past the last character

// Blanks that separate items. Inside a decimal number a carriage return is ignored too.
bool isItemBlank(int c) {
  return c == ' ' || c == '\t' || c == '\n';
}
bool isDecimalBlank(int c) {
  return isItemBlank(c) || c == '\r';
}

bool isDecimalDigit(int c) {
  return c >= '0' && c <= '9';
}
bool isSuffix(int c) {
  return c == '!' || c == '#' || c == '%' || c == '&';
}

// The digit's value in `base` (8 or 16), or -1 when `c` is not a digit of it.
int radixDigit(int c, int base) {
  if (c >= '0' && c <= '7') return c - '0';
  if (base == 8) return -1;
  if (c >= '8' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Characters are bytes 0-255; `position` only ever moves forward.
class Cursor {
 public:
  Cursor(std::string_view line, std::size_t position) : line_(line), position_(position) {}
  std::size_t position() const { return position_; }

  int peek() const {
    return position_ < line_.size() ? static_cast<unsigned char>(line_[position_]) : kEnd;
  }
  void advance() { ++position_; }
  // Inside a decimal number blanks do not count: they are passed over, and taken with it.
  int peekDecimal() {
    while (isDecimalBlank(peek())) advance();
    return peek();
  }

 private:
  std::string_view line_;
  std::size_t position_;
};

// --- Decimal form -------------------------------------------------------------------------

constexpr int kKeptDigits = 18;
constexpr std::int32_t kExponentLimit = 32767;
constexpr std::int64_t kLowestScale = -346;
constexpr std::int64_t kHighestScale = 314;
// The largest finite binary64 value plus half a unit in its last place: from here on the
// value would round to infinity in binary64.
constexpr long double kDoubleOverflowThreshold = 0x1p1024L - 0x1p970L;

// 10^0 to 10^17, exact.
constexpr auto kIntegerPowersOfTen = [] {
  std::array<std::uint64_t, kKeptDigits> powers{};
  std::uint64_t power = 1;
  for (std::uint64_t& p : powers) {
    p = power;
    power *= 10;
  }
  return powers;
}();

// Powers of ten with the nearest 64-bit significand, as the compiler rounds the literals.
// The negative powers are constants of their own: dividing by a positive power would round
// differently. Each row is indexed by one octal digit of the scale's magnitude.
struct PowersOfTen {
  long double ones[8];        // 10^k, k = 0..7
  long double eights[8];      // 10^(8k)
  long double sixtyFours[6];  // 10^(64k)
};
constexpr PowersOfTen kTenUp = {
    {1.0L, 1e1L, 1e2L, 1e3L, 1e4L, 1e5L, 1e6L, 1e7L},
    {1.0L, 1e8L, 1e16L, 1e24L, 1e32L, 1e40L, 1e48L, 1e56L},
    {1.0L, 1e64L, 1e128L, 1e192L, 1e256L, 1e320L},
};
constexpr PowersOfTen kTenDown = {
    {1.0L, 1e-1L, 1e-2L, 1e-3L, 1e-4L, 1e-5L, 1e-6L, 1e-7L},
    {1.0L, 1e-8L, 1e-16L, 1e-24L, 1e-32L, 1e-40L, 1e-48L, 1e-56L},
    {1.0L, 1e-64L, 1e-128L, 1e-192L, 1e-256L, 1e-320L},
};

// What the scan of a decimal number found.
// Invariant: value = 0.d1d2...dn x 10^pointExponent x 10^exponent, where the first
// min(n, 18) significant digits are in `keptDigits`.
struct DecimalText {
  bool negative = false;
  bool anyDigit = false;  // leading zeros count here: "0%" is an integer
  bool hasPoint = false;
  bool hasExponentLetter = false;
  std::uint64_t keptDigits = 0;
  int keptCount = 0;
  std::size_t significantCount = 0;  // n
  std::int64_t pointExponent = 0;    // P
  std::int32_t exponent = 0;         // X, its magnitude saturated
  std::uint64_t integerValue = 0;    // the digits as an integer, saturated above 2^32
  int suffix = 0;
};

// Scans sign, mantissa, exponent and suffix; `cursor` stands on the first character.
// Returns false when a second point without a digit before it ended the number as 0.
bool scanDecimal(Cursor& cursor, DecimalText& text) {
  int c = cursor.peekDecimal();
  if (c == '+' || c == '-') {
    text.negative = c == '-';
    cursor.advance();
  }

  for (c = cursor.peekDecimal();; c = cursor.peekDecimal()) {
    if (isDecimalDigit(c)) {
      cursor.advance();
      int digit = c - '0';
      text.anyDigit = true;
      if (text.integerValue <= 0xFFFFFFFFu) text.integerValue = text.integerValue * 10 + digit;
      if (text.significantCount == 0 && digit == 0) {
        // Leading zeros are not significant; behind the point they move the scale.
        if (text.hasPoint) --text.pointExponent;
        continue;
      }
      ++text.significantCount;
      if (text.keptCount < kKeptDigits) {
        text.keptDigits = text.keptDigits * 10 + digit;
        ++text.keptCount;
      }
      // Digits dropped after the 18th still scale the value when they stand before the
      // point.
      if (!text.hasPoint) ++text.pointExponent;
    } else if (c == '.') {
      if (!text.hasPoint) {
        text.hasPoint = true;
        cursor.advance();
        continue;
      }
      // A second point: after a digit it is left to end the item (and so refuse it);
      // with no digit yet it is taken, and the number is 0.
      if (text.anyDigit) return true;
      cursor.advance();
      return false;
    } else {
      break;
    }
  }

  // The exponent letter is taken even behind a mantissa without digits ("E5" is 0).
  if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
    text.hasExponentLetter = true;
    cursor.advance();
    bool negativeExponent = false;
    c = cursor.peekDecimal();
    if (c == '+' || c == '-') {
      negativeExponent = c == '-';
      cursor.advance();
    }
    for (c = cursor.peekDecimal(); isDecimalDigit(c); c = cursor.peekDecimal()) {
      cursor.advance();
      // Saturate rather than wrap: "1E65537" must not read as 10.
      if (text.exponent < kExponentLimit)
        text.exponent = std::min(kExponentLimit, text.exponent * 10 + (c - '0'));
    }
    if (negativeExponent) text.exponent = -text.exponent;
  }

  if (isSuffix(c)) {
    text.suffix = c;
    cursor.advance();
  }
  return true;
}

[[noreturn]] void typeMismatch() {
  raiseRunTimeError(error_code::kTypeMismatch, console_site::kAnswerTypeCheck);
}

// "%" and "&" ask for an integer literal within the range of their integer type.
void checkDecimalSuffix(const DecimalText& text) {
  if (text.suffix != '%' && text.suffix != '&') return;
  std::uint64_t highest = text.suffix == '%' ? 32767 : 2147483647;
  if (text.negative) ++highest;
  if (!text.anyDigit || text.hasPoint || text.hasExponentLetter || text.integerValue > highest)
    typeMismatch();
}

Single convertDecimal(const DecimalText& text) {
  // No significant digit: +0 whatever the sign and the exponent say.
  if (text.significantCount == 0) return Single(0.0f);

  // M, with 10^17 <= M < 10^18: the kept digits padded with zeros to 18.
  std::uint64_t mantissa = text.keptDigits * kIntegerPowersOfTen[kKeptDigits - text.keptCount];

  std::int64_t scale = std::int64_t{text.exponent} + text.pointExponent - kKeptDigits;
  scale = std::clamp(scale, kLowestScale, kHighestScale);

  // M is exact in the 64-bit significand; each product by a power of ten is rounded to it.
  Extended value = Extended::fromLongDouble(static_cast<long double>(mantissa));
  auto magnitude = static_cast<unsigned>(scale < 0 ? -scale : scale);
  const PowersOfTen& powers = scale > 0 ? kTenUp : kTenDown;
  const long double factors[] = {powers.ones[magnitude & 7], powers.eights[(magnitude >> 3) & 7],
                                 powers.sixtyFours[magnitude >> 6]};
  for (long double factor : factors)
    if (factor != 1.0L)
      value = multiply(value, Extended::fromLongDouble(factor), console_site::kAnswerOverflow);

  if (std::fabs(value.value()) >= kDoubleOverflowThreshold)
    raiseRunTimeError(error_code::kOverflow, console_site::kAnswerOverflow);

  // The value passes through binary64 on its way to a Single: two roundings, not one.
  double rounded = static_cast<double>(value.value());
  if (text.negative) rounded = -rounded;
  return storeSingle(Extended::fromLongDouble(rounded), console_site::kAnswerStore);
}

Single readDecimal(Cursor& cursor) {
  DecimalText text;
  bool complete = scanDecimal(cursor, text);
  cursor.peekDecimal();  // the blanks behind the number belong to it
  if (!complete) return Single(0.0f);
  checkDecimalSuffix(text);
  return convertDecimal(text);
}

// --- Radix forms --------------------------------------------------------------------------

// `cursor` stands on the "&". No blanks inside: a blank ends the form.
Single readRadix(Cursor& cursor) {
  cursor.advance();
  int base = 8;
  int c = cursor.peek();
  if (c == 'H' || c == 'h') {
    base = 16;
    cursor.advance();
  } else if (c == 'O' || c == 'o') {
    cursor.advance();
  }
  // Otherwise the character behind "&" is already the first octal digit.

  bool negative = false;
  c = cursor.peek();
  if (c == '+' || c == '-') {
    negative = c == '-';
    cursor.advance();
  }

  std::uint64_t digits = 0;
  bool tooWide = false;  // the digits need more than 32 bits
  for (int digit = radixDigit(cursor.peek(), base); digit >= 0;
       digit = radixDigit(cursor.peek(), base)) {
    cursor.advance();
    if (tooWide) continue;
    digits = digits * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
    tooWide = digits > 0xFFFFFFFFu;
  }

  int suffix = 0;
  if (isSuffix(cursor.peek())) {
    suffix = cursor.peek();
    cursor.advance();
  }
  // The suffix ranges are checked on the digits' value, before the sign is applied.
  if (suffix == '%' && (tooWide || digits > (negative ? 32768u : 65535u))) typeMismatch();
  if (suffix == '&' && (tooWide || digits > (negative ? 0x80000000u : 0x7FFFFFFFu))) typeMismatch();
  // A wrapped value would be a different number from the one typed: refuse it.
  if (tooWide) raiseRunTimeError(error_code::kOverflow, console_site::kAnswerOverflow);

  auto bits = static_cast<std::uint32_t>(digits);
  if (negative) bits = 0u - bits;  // (2^32 - v) mod 2^32
  // Short forms are 16-bit two's complement ("&HFFFF" is -1), unless "&" asks for 32 bits.
  long double value = (suffix != '&' && bits < 65536u)
                          ? static_cast<std::int16_t>(static_cast<std::uint16_t>(bits))
                          : static_cast<std::int32_t>(bits);
  return storeSingle(Extended::fromLongDouble(value), console_site::kAnswerStore);
}

}  // namespace

Single readNumber(std::string_view line, std::size_t& position) {
  // The scan keeps its own copy of the position, which the compiler can hold in a register.
  Cursor cursor(line, position);
  Single value = cursor.peekDecimal() == '&' ? readRadix(cursor) : readDecimal(cursor);
  position = cursor.position();
  return value;
}

std::optional<std::vector<Single>> convertAnswer(std::string_view line, std::size_t count) {
  std::vector<Single> values;
  values.reserve(count);
  std::size_t position = 0;
  auto skipBlanks = [&] {
    while (position < line.size() && isItemBlank(static_cast<unsigned char>(line[position])))
      ++position;
  };
  for (std::size_t item = 0; item < count; ++item) {
    skipBlanks();
    values.push_back(readNumber(line, position));
    skipBlanks();
    if (item + 1 == count) break;
    // Every item but the last must be followed by a comma; a line that ends early has too
    // few items.
    if (position >= line.size() || line[position] != ',') return std::nullopt;
    ++position;
  }
  if (count == 0) skipBlanks();
  // After the last item only the end of the line may follow ("1,000" for one target).
  if (position != line.size()) return std::nullopt;
  return values;
}

}  // namespace quentale
