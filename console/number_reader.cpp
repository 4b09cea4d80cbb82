// The number reader of the input statement: scans one number of an answer (decimal or
// radix form, with its type suffix) and converts it to a Single exactly as this program
// always has, including its 18-digit truncation and its double rounding.
#include "console/number_reader.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "arithmetic/compare.h"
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
// The largest finite binary64 value plus half a unit in its last place, (2 - 2^-53) * 2^1023:
// from here on the value would round to infinity in binary64.
constexpr Extended kDoubleOverflowThreshold =
    Extended::fromFields(false, Extended::kBias + 1023, 0xFFFFFFFFFFFFFC00u);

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

// Powers of ten with the nearest 64-bit significand (ties to even), as biased exponent and
// significand. The negative powers are constants of their own: dividing by a positive power
// would round differently. Each row is indexed by one octal digit of the scale's magnitude.
struct PowersOfTen {
  Extended ones[8];        // 10^k, k = 0..7
  Extended eights[8];      // 10^(8k)
  Extended sixtyFours[6];  // 10^(64k)
};
constexpr Extended power(std::uint16_t biasedExponent, std::uint64_t significand) {
  return Extended::fromFields(false, biasedExponent, significand);
}
constexpr Extended kOne = power(Extended::kBias, Extended::kIntegerBit);
constexpr PowersOfTen kTenUp = {
    {
        power(16383, 0x8000000000000000),  // 1e0
        power(16386, 0xA000000000000000),  // 1e1
        power(16389, 0xC800000000000000),  // 1e2
        power(16392, 0xFA00000000000000),  // 1e3
        power(16396, 0x9C40000000000000),  // 1e4
        power(16399, 0xC350000000000000),  // 1e5
        power(16402, 0xF424000000000000),  // 1e6
        power(16406, 0x9896800000000000),  // 1e7
    },
    {
        power(16383, 0x8000000000000000),  // 1e0
        power(16409, 0xBEBC200000000000),  // 1e8
        power(16436, 0x8E1BC9BF04000000),  // 1e16
        power(16462, 0xD3C21BCECCEDA100),  // 1e24
        power(16489, 0x9DC5ADA82B70B59E),  // 1e32
        power(16515, 0xEB194F8E1AE525FD),  // 1e40
        power(16542, 0xAF298D050E4395D7),  // 1e48
        power(16569, 0x82818F1281ED44A0),  // 1e56
    },
    {
        power(16383, 0x8000000000000000),  // 1e0
        power(16595, 0xC2781F49FFCFA6D5),  // 1e64
        power(16808, 0x93BA47C980E98CE0),  // 1e128
        power(17020, 0xE070F78D3927556B),  // 1e192
        power(17233, 0xAA7EEBFB9DF9DE8E),  // 1e256
        power(17446, 0x81842F29F2CCE376),  // 1e320
    },
};
constexpr PowersOfTen kTenDown = {
    {
        power(16383, 0x8000000000000000),  // 1e0
        power(16379, 0xCCCCCCCCCCCCCCCD),  // 1e-1
        power(16376, 0xA3D70A3D70A3D70A),  // 1e-2
        power(16373, 0x83126E978D4FDF3B),  // 1e-3
        power(16369, 0xD1B71758E219652C),  // 1e-4
        power(16366, 0xA7C5AC471B478423),  // 1e-5
        power(16363, 0x8637BD05AF6C69B6),  // 1e-6
        power(16359, 0xD6BF94D5E57A42BC),  // 1e-7
    },
    {
        power(16383, 0x8000000000000000),  // 1e0
        power(16356, 0xABCC77118461CEFD),  // 1e-8
        power(16329, 0xE69594BEC44DE15B),  // 1e-16
        power(16303, 0x9ABE14CD44753B53),  // 1e-24
        power(16276, 0xCFB11EAD453994BA),  // 1e-32
        power(16250, 0x8B61313BBABCE2C6),  // 1e-40
        power(16223, 0xBB127C53B17EC159),  // 1e-48
        power(16196, 0xFB158592BE068D2F),  // 1e-56
    },
    {
        power(16383, 0x8000000000000000),  // 1e0
        power(16170, 0xA87FEA27A539E9A5),  // 1e-64
        power(15957, 0xDDD0467C64BCE4A1),  // 1e-128
        power(15745, 0x91FF83775423CC06),  // 1e-192
        power(15532, 0xC0314325637A193A),  // 1e-256
        power(15319, 0xFD00B897478238D1),  // 1e-320
    },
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
  Extended value = Extended::fromInteger(static_cast<std::int64_t>(mantissa));
  auto magnitude = static_cast<unsigned>(scale < 0 ? -scale : scale);
  const PowersOfTen& powers = scale > 0 ? kTenUp : kTenDown;
  const Extended factors[] = {powers.ones[magnitude & 7], powers.eights[(magnitude >> 3) & 7],
                              powers.sixtyFours[magnitude >> 6]};
  for (Extended factor : factors)
    if (factor != kOne) value = multiply(value, factor, console_site::kAnswerOverflow);

  // The product is positive: the sign is given after the binary64 rounding.
  if (compareReals(value, kDoubleOverflowThreshold) != Comparison::Less)
    raiseRunTimeError(error_code::kOverflow, console_site::kAnswerOverflow);

  // The value passes through binary64 on its way to a Single: two roundings, not one.
  Extended rounded = Extended::fromDouble(value.toDouble());
  if (text.negative) rounded = negate(rounded);
  return storeSingle(rounded, console_site::kAnswerStore);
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
  const std::int64_t value = (suffix != '&' && bits < 65536u)
                                 ? static_cast<std::int16_t>(static_cast<std::uint16_t>(bits))
                                 : static_cast<std::int32_t>(bits);
  return storeSingle(Extended::fromInteger(value), console_site::kAnswerStore);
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
