// The number reader of the input statement: one scanner for the syntax of a number
// (decimal or radix form, with its type suffix), then the conversion of a decimal number to
// a Single exactly as this program always has, with its 18-digit truncation and its double
// rounding. Common numbers are converted by short cuts (whole numbers directly, most others
// by one product by a power of ten) wherever those give the same Single as the products.
// Every number ends as an Extended handed to storeSingle, which alone rounds it to a Single.
#include "numbers/number_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

#include "arithmetic/rounding.h"
#include "arithmetic/store_single.h"
#include "arithmetic/uint128.h"
#include "numbers/code_sites.h"
#include "errors/run_time_error.h"

namespace quentale {
namespace {

constexpr int kNoCharacter = -1;  // what the scanner sees past the last character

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
bool isExponentLetter(int c) {
  return c == 'E' || c == 'e' || c == 'D' || c == 'd';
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

// The scanner's place in the line. Characters are bytes 0-255, and it only moves forward.
// Two pointers, so that a scan inlined into its caller keeps them in registers.
class Cursor {
 public:
  Cursor(std::string_view line, std::size_t position)
      : at_(line.data() + position), end_(line.data() + line.size()) {}
  Cursor(const char* at, const char* end) : at_(at), end_(end) {}
  // The position in `line`, the line it was made on.
  std::size_t positionIn(std::string_view line) const {
    return static_cast<std::size_t>(at_ - line.data());
  }
  const char* at() const { return at_; }
  const char* end() const { return end_; }
  bool atEnd() const { return at_ == end_; }

  int peek() const { return at_ != end_ ? static_cast<unsigned char>(*at_) : kNoCharacter; }
  void advance() { ++at_; }
  // Past the character `peek` gave, onto the next one.
  int next() {
    ++at_;
    return peek();
  }
  // Inside a decimal number blanks do not count: from `c`, the character the cursor stands
  // on, they are passed over (and taken with the number); gives the next other character.
  int skipDecimalBlanks(int c) {
    while (isDecimalBlank(c)) [[unlikely]] c = next();
    return c;
  }

 private:
  const char* at_;
  const char* end_;
};

// --- Decimal form: the scan ---------------------------------------------------------------

constexpr int kKeptDigits = 18;
constexpr std::int32_t kExponentLimit = 32767;

// What the scan of a decimal number found.
// Invariant: value = 0.d1d2...dn x 10^P x 10^exponent with P = n - placesAfterPoint; for
// n <= 18 `digits` is d1d2...dn, and beyond that keptDigitsOf(firstSignificant) gives the
// first 18.
struct DecimalText {
  bool negative = false;
  bool leadingZero = false;  // a digit before the significant ones: "0%" is an integer
  bool hasPoint = false;
  bool hasExponentLetter = false;
  std::uint64_t digits = 0;          // wraps beyond 19 digits
  std::size_t significantCount = 0;  // n
  // The digits behind the point, the zeros before d1 among them when d1 stands there.
  std::int64_t placesAfterPoint = 0;
  std::int32_t exponent = 0;  // X, its magnitude saturated
  int suffix = 0;
  const char* firstSignificant = nullptr;

  bool anyDigit() const { return significantCount != 0 || leadingZero; }
};

// The first 18 significant digits of a mantissa that has more, from its first significant
// digit on, passing over the blanks and the point between them.
[[gnu::noinline]] std::uint64_t keptDigitsOf(const char* firstSignificant) {
  std::uint64_t digits = 0;
  for (int kept = 0; kept < kKeptDigits; ++firstSignificant) {
    const unsigned digit = static_cast<unsigned char>(*firstSignificant) - unsigned{'0'};
    if (digit > 9) continue;
    digits = digits * 10 + digit;
    ++kept;
  }
  return digits;
}

// The digits of a mantissa as its scan finds them.
struct Mantissa {
  std::uint64_t digits = 0;  // every significant digit: beyond 19 digits this wraps
  std::size_t count = 0;     // n
  std::int64_t placesAfterPoint = 0;
  bool leadingZero = false;  // a digit before the significant ones: "0%" is an integer
  const char* firstSignificant = nullptr;
};

// The leading zero bits of a value known not to be 0, without the test of 0 that
// std::countl_zero makes.
int leadingZerosOfNonzero(std::uint64_t x) {
  return __builtin_clzll(x);
}

// The value of a decimal digit `c`; above 9 for any other character and for kNoCharacter.
unsigned digitValue(int c) {
  return static_cast<unsigned>(c) - unsigned{'0'};
}

// One run of digits without blanks, from the character `c` the cursor stands on; gives the
// character that ended it. Leading zeros are not significant, but behind the point they are
// places; every digit behind the point is one (so that P counts every digit before the
// point, dropped ones after the 18th too).
[[gnu::always_inline]] inline int scanDigitRun(Cursor& cursor, int c, Mantissa& m,
                                               bool afterPoint) {
  if (m.count == 0) {
    for (; c == '0'; c = cursor.next()) [[unlikely]] {
        m.leadingZero = true;
        if (afterPoint) ++m.placesAfterPoint;
      }
    m.firstSignificant = cursor.at();
  }
  const char* const run = cursor.at();
  for (unsigned digit = digitValue(c); digit <= 9; digit = digitValue(c = cursor.next()))
    m.digits = m.digits * 10 + digit;
  const std::ptrdiff_t length = cursor.at() - run;
  m.count += static_cast<std::size_t>(length);
  if (afterPoint) m.placesAfterPoint += length;
  return c;
}

// The digits on one side of the point and the blanks among them: runs of digits, and
// between them blanks, which are rare, so that the loop back is seldom taken.
[[gnu::always_inline]] inline int scanDigits(Cursor& cursor, int c, Mantissa& m, bool afterPoint) {
  for (c = scanDigitRun(cursor, c, m, afterPoint); isDecimalBlank(c);)
    [[unlikely]] c = scanDigitRun(cursor, cursor.skipDecimalBlanks(c), m, afterPoint);
  return c;
}

// What scanMantissa gives for a second point without a digit before it: that point is
// taken, and the number is 0.
constexpr int kSecondPoint = -2;

// Digits with at most one point among them, blanks passed over, from the character `c` the
// cursor stands on; gives the character that ended them, or kSecondPoint.
[[gnu::always_inline]] inline int scanMantissa(Cursor& cursor, int c, DecimalText& text) {
  Mantissa m;
  c = scanDigits(cursor, c, m, false);
  if (c == '.') {
    text.hasPoint = true;
    c = scanDigits(cursor, cursor.next(), m, true);
    // A second point: after a digit it is left to end the item (and so refuse it); with no
    // digit yet it is taken, and the number is 0.
    if (c == '.' && m.count == 0 && !m.leadingZero) [[unlikely]] {
      cursor.advance();
      return kSecondPoint;
    }
  }
  text.leadingZero = m.leadingZero;
  text.digits = m.digits;
  text.significantCount = m.count;
  text.placesAfterPoint = m.placesAfterPoint;
  text.firstSignificant = m.firstSignificant;
  return c;
}

// The exponent behind its letter, on which the cursor stands (the letter is taken even
// behind a mantissa without digits: "E5" is 0). Blanks may stand around the letter, around
// its sign and between its digits. Gives the character after them.
[[gnu::always_inline]] inline int scanExponent(Cursor& cursor, DecimalText& text) {
  text.hasExponentLetter = true;
  int c = cursor.skipDecimalBlanks(cursor.next());
  bool negative = false;
  if (c == '+' || c == '-') {
    negative = c == '-';
    c = cursor.skipDecimalBlanks(cursor.next());
  }
  std::int32_t exponent = 0;
  for (; isDecimalDigit(c); c = cursor.skipDecimalBlanks(cursor.next())) {
    // Saturate rather than wrap: "1E65537" must not read as 10.
    if (exponent < kExponentLimit) exponent = std::min(kExponentLimit, exponent * 10 + (c - '0'));
  }
  text.exponent = negative ? -exponent : exponent;
  return c;
}

// How the scan of a decimal number ended.
enum class DecimalEnd {
  LineEnd,     // the digits ran to the end of the line: nothing else to look at
  Number,      // on the first character behind the number and the blanks behind it
  SecondPoint  // a second point without a digit before it ended the number as 0
};

// Sign, mantissa, exponent and suffix, blanks passed over throughout; `cursor` stands on
// `c`, the first character that is not a blank.
[[gnu::always_inline]] inline DecimalEnd scanDecimal(Cursor& cursor, int c, DecimalText& text) {
  if (c == '+' || c == '-') {
    text.negative = c == '-';
    c = cursor.next();
  }
  c = scanMantissa(cursor, c, text);
  // Most answers end with their digits: what may follow them is looked at only when
  // something does.
  if (c == kNoCharacter) return DecimalEnd::LineEnd;
  if (c == kSecondPoint) [[unlikely]] {
    cursor.skipDecimalBlanks(cursor.peek());
    return DecimalEnd::SecondPoint;
  }
  if (isExponentLetter(c)) c = scanExponent(cursor, text);
  if (isSuffix(c)) [[unlikely]] {
    text.suffix = c;
    c = cursor.next();
  }
  cursor.skipDecimalBlanks(c);  // the blanks behind the number belong to it
  return DecimalEnd::Number;
}

[[noreturn]] void typeMismatch() {
  raiseRunTimeError(error_code::kTypeMismatch, answer_site::kTypeCheck);
}

// "%" and "&" ask for an integer literal within the range of their integer type. Inline,
// so that the scanned text stays in registers.
[[gnu::always_inline]] inline void checkDecimalSuffix(const DecimalText& text) {
  if (text.suffix != '%' && text.suffix != '&') return;
  std::uint64_t highest = text.suffix == '%' ? 32767 : 2147483647;
  if (text.negative) ++highest;
  // Without a point the digits' value is `digits`, or more than any range here.
  const bool tooLarge = text.significantCount > kKeptDigits || text.digits > highest;
  if (!text.anyDigit() || text.hasPoint || text.hasExponentLetter || tooLarge) typeMismatch();
}

// --- Decimal form: the conversion by products ----------------------------------------------

constexpr std::int64_t kLowestScale = -346;
constexpr std::int64_t kHighestScale = 314;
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

// A positive value of the conversion: significand * 2^(exponent - 63), bit 63 of the
// significand set. Every value the products meet lies far inside the extended range
// (10^17 * 10^-346 to 10^18 * 10^314), so no product can fault, and each is done directly
// on the fields with the format's own rounding.
struct Magnitude {
  int exponent;
  std::uint64_t significand;
};

// Powers of ten with the nearest 64-bit significand (ties to even), as biased exponent and
// significand. The negative powers are constants of their own: dividing by a positive power
// would round differently. Each row is indexed by one octal digit of the scale's magnitude.
// Each row starts with 10^0, exactly 1, so that a product by a row's first entry changes
// nothing and the products need no test of the digit.
struct PowersOfTen {
  Magnitude ones[8];        // 10^k, k = 0..7
  Magnitude eights[8];      // 10^(8k)
  Magnitude sixtyFours[6];  // 10^(64k)
};
constexpr Magnitude powerOfTen(int biasedExponent, std::uint64_t significand) {
  return {biasedExponent - Extended::kBias, significand};
}
constexpr PowersOfTen kTenUp = {
    {
        powerOfTen(16383, 0x8000000000000000),  // 1e0
        powerOfTen(16386, 0xA000000000000000),  // 1e1
        powerOfTen(16389, 0xC800000000000000),  // 1e2
        powerOfTen(16392, 0xFA00000000000000),  // 1e3
        powerOfTen(16396, 0x9C40000000000000),  // 1e4
        powerOfTen(16399, 0xC350000000000000),  // 1e5
        powerOfTen(16402, 0xF424000000000000),  // 1e6
        powerOfTen(16406, 0x9896800000000000),  // 1e7
    },
    {
        powerOfTen(16383, 0x8000000000000000),  // 1e0
        powerOfTen(16409, 0xBEBC200000000000),  // 1e8
        powerOfTen(16436, 0x8E1BC9BF04000000),  // 1e16
        powerOfTen(16462, 0xD3C21BCECCEDA100),  // 1e24
        powerOfTen(16489, 0x9DC5ADA82B70B59E),  // 1e32
        powerOfTen(16515, 0xEB194F8E1AE525FD),  // 1e40
        powerOfTen(16542, 0xAF298D050E4395D7),  // 1e48
        powerOfTen(16569, 0x82818F1281ED44A0),  // 1e56
    },
    {
        powerOfTen(16383, 0x8000000000000000),  // 1e0
        powerOfTen(16595, 0xC2781F49FFCFA6D5),  // 1e64
        powerOfTen(16808, 0x93BA47C980E98CE0),  // 1e128
        powerOfTen(17020, 0xE070F78D3927556B),  // 1e192
        powerOfTen(17233, 0xAA7EEBFB9DF9DE8E),  // 1e256
        powerOfTen(17446, 0x81842F29F2CCE376),  // 1e320
    },
};
constexpr PowersOfTen kTenDown = {
    {
        powerOfTen(16383, 0x8000000000000000),  // 1e0
        powerOfTen(16379, 0xCCCCCCCCCCCCCCCD),  // 1e-1
        powerOfTen(16376, 0xA3D70A3D70A3D70A),  // 1e-2
        powerOfTen(16373, 0x83126E978D4FDF3B),  // 1e-3
        powerOfTen(16369, 0xD1B71758E219652C),  // 1e-4
        powerOfTen(16366, 0xA7C5AC471B478423),  // 1e-5
        powerOfTen(16363, 0x8637BD05AF6C69B6),  // 1e-6
        powerOfTen(16359, 0xD6BF94D5E57A42BC),  // 1e-7
    },
    {
        powerOfTen(16383, 0x8000000000000000),  // 1e0
        powerOfTen(16356, 0xABCC77118461CEFD),  // 1e-8
        powerOfTen(16329, 0xE69594BEC44DE15B),  // 1e-16
        powerOfTen(16303, 0x9ABE14CD44753B53),  // 1e-24
        powerOfTen(16276, 0xCFB11EAD453994BA),  // 1e-32
        powerOfTen(16250, 0x8B61313BBABCE2C6),  // 1e-40
        powerOfTen(16223, 0xBB127C53B17EC159),  // 1e-48
        powerOfTen(16196, 0xFB158592BE068D2F),  // 1e-56
    },
    {
        powerOfTen(16383, 0x8000000000000000),  // 1e0
        powerOfTen(16170, 0xA87FEA27A539E9A5),  // 1e-64
        powerOfTen(15957, 0xDDD0467C64BCE4A1),  // 1e-128
        powerOfTen(15745, 0x91FF83775423CC06),  // 1e-192
        powerOfTen(15532, 0xC0314325637A193A),  // 1e-256
        powerOfTen(15319, 0xFD00B897478238D1),  // 1e-320
    },
};

// The product rounded to 64 bits by multiply()'s own rounding of two significands.
Magnitude multiplyRounded(Magnitude a, Magnitude b) {
  const RoundedSignificand product = multiplySignificands(a.significand, b.significand);
  return {a.exponent + b.exponent + product.carry, product.significand};
}

// M * 10^scale by the products: M exact, then its products by the powers of ten of the
// scale's octal digits, each rounded to 64 bits, then the rounding to binary64's 53 bits.
// Raises Overflow where binary64 would round to infinity.
[[gnu::noinline]] Magnitude productMagnitude(std::uint64_t mantissa, std::int64_t scale) {
  // A zero octal digit multiplies by the row's exact 1, which leaves the value as it is.
  const int shift = std::countl_zero(mantissa);
  Magnitude value{63 - shift, mantissa << shift};
  const auto magnitude = static_cast<unsigned>(scale < 0 ? -scale : scale);
  const PowersOfTen& powers = scale > 0 ? kTenUp : kTenDown;
  value = multiplyRounded(value, powers.ones[magnitude & 7]);
  value = multiplyRounded(value, powers.eights[(magnitude >> 3) & 7]);
  value = multiplyRounded(value, powers.sixtyFours[magnitude >> 6]);

  // From 2^1024 - 2^970 = (2 - 2^-53) * 2^1023 on, binary64 would round to infinity.
  if (value.exponent > 1023 || (value.exponent == 1023 && value.significand >= 0xFFFFFFFFFFFFFC00u))
    raiseRunTimeError(error_code::kOverflow, answer_site::kOverflow);

  // The value passes through binary64 on its way to a Single: two roundings, not one. Below
  // the normal binary64 range it is far below the Singles too, and stored as +0 whichever
  // way it is rounded here.
  if (value.exponent < -1022) return value;
  const RoundedBits binary64 = shiftRightRounded(value.significand, 11);
  if (binary64.kept == (std::uint64_t{1} << 53))
    return {value.exponent + 1, std::uint64_t{1} << 63};
  return {value.exponent, binary64.kept << 11};
}

// --- Decimal form: the short cuts ------------------------------------------------------------

// Powers of ten 10^q, q from -56 to 38, each as a 64-bit significand truncated from the
// exact value (so within one unit of its last bit below it) and the exponent of its
// leading bit: every N 10^q with 1 <= N < 10^18 in the normal Single range uses one.
constexpr int kLowestNearbyPower = -56;
constexpr int kHighestNearbyPower = 38;
struct TruncatedPower {
  int exponent;
  std::uint64_t significand;
};
constexpr int leadingZeros(Uint128 x) {
  const auto high = static_cast<std::uint64_t>(x >> 64);
  return high != 0 ? std::countl_zero(high) : 64 + std::countl_zero(static_cast<std::uint64_t>(x));
}
constexpr auto kNearbyPowers = [] {
  std::array<TruncatedPower, kHighestNearbyPower - kLowestNearbyPower + 1> powers{};
  // 10^38 < 2^127: the positive powers are exact in 128 bits.
  Uint128 exact = 1;
  for (int q = 0; q <= kHighestNearbyPower; ++q) {
    const int zeros = leadingZeros(exact);
    powers[static_cast<std::size_t>(q - kLowestNearbyPower)] = {
        127 - zeros, static_cast<std::uint64_t>((exact << zeros) >> 64)};
    if (q < kHighestNearbyPower) exact *= 10;
  }
  // The negative ones by repeated division of a 128-bit significand, each quotient
  // truncated once: after 56 divisions still within 2^-120 of 10^q, relatively.
  Uint128 x = Uint128{1} << 127;
  int exponent = 0;
  for (int q = -1; q >= kLowestNearbyPower; --q) {
    const Uint128 quotient = x / 10;
    const auto remainder = static_cast<unsigned>(x % 10);
    const int shift = leadingZeros(quotient);
    x = (quotient << shift) | ((static_cast<Uint128>(remainder) << shift) / 10);
    exponent -= shift;
    powers[static_cast<std::size_t>(q - kLowestNearbyPower)] = {
        exponent, static_cast<std::uint64_t>(x >> 64)};
  }
  return powers;
}();

// A value the products round as they round N 10^q, 1 <= N < 10^18, from one product, when
// that product shows it: false outside the normal Single range, and next to a midpoint
// between Singles.
//
// Why storeSingle gives the same Single from it: the products give w = v (1 + d),
// |d| < 6.1 * 2^-64, for v = N 10^q, and here v' = N p with p the truncated power is within
// 2^-63 of v, relatively; the 64-bit significand S of v', truncated, within 3 units of S's
// last bit of v and within 10 of w. The result, w rounded to binary64 and then to a Single,
// can only differ from w rounded straight to a Single within half a binary64 unit (2^10
// units of S) of a midpoint between Singles. So when S's 40 bits below the Single's 24 are
// more than 2^12 from that midpoint, w, v and v' all round to the Single S rounds to.
// S itself is what storeSingle is given: the same Single, though S may be inexact where the
// products' value is exact ("0.5"), which shows only in the masked precision flag.
[[gnu::always_inline]] inline bool nearbyPowerMagnitude(std::uint64_t n, std::int64_t q,
                                                        Magnitude& value) {
  if (q < kLowestNearbyPower || q > kHighestNearbyPower) return false;
  const TruncatedPower& power = kNearbyPowers[static_cast<std::size_t>(q - kLowestNearbyPower)];
  // n normalized first, so that the product's leading bit is bit 127 or 126: the same 64
  // leading bits as of n p, by a shift of one place at most.
  const int zeros = leadingZerosOfNonzero(n);
  Uint128 product = static_cast<Uint128>(n << zeros) * power.significand;
  const auto top = static_cast<int>(product >> 127);
  product <<= 1 - top;
  const auto significand = static_cast<std::uint64_t>(product >> 64);
  const int exponent = power.exponent + 63 + top - zeros;
  constexpr std::uint64_t kRest = (std::uint64_t{1} << 40) - 1;
  constexpr std::uint64_t kMidpoint = std::uint64_t{1} << 39;
  constexpr std::uint64_t kMargin = std::uint64_t{1} << 12;
  if ((significand & kRest) - (kMidpoint - kMargin) <= 2 * kMargin) return false;
  // Below 2^-126 a Single keeps fewer bits, and the midpoints lie elsewhere.
  if (exponent < -126) return false;
  value = {exponent, significand};
  return true;
}

// The short cuts for N / 10^k, N of `count` significant digits (at most 18), k the places: a
// whole number of up to 15 digits, which binary64 holds exactly, and anything else by one
// product when that settles it. False: only the products can say.
[[gnu::always_inline]] inline bool shortCutMagnitude(std::uint64_t digits, std::int64_t count,
                                                     std::int64_t places, Magnitude& value) {
  if (places <= 0 && count - places <= 15) {
    const std::uint64_t whole =
        places == 0 ? digits : digits * kIntegerPowersOfTen[static_cast<std::size_t>(-places)];
    const int zeros = leadingZerosOfNonzero(whole);  // the first digit is not 0
    value = {63 - zeros, whole << zeros};
    return true;
  }
  return nearbyPowerMagnitude(digits, -places, value);
}

// Whether a decimal number may take the short cuts, or goes by the products only (the
// reference the short cuts are checked against).
enum class ShortCuts { Try, Skip };

// A number with significant digits converted by the products and stored: out of line and
// on plain values, so that nothing of its caller has to outlive the call but the result.
[[gnu::noinline]] Single storeByProducts(bool negative, std::uint64_t digits, std::int64_t count,
                                         std::int64_t placesAfterPoint, std::int32_t exponent,
                                         const char* firstSignificant) {
  // M, with 10^17 <= M < 10^18: the first 18 digits, or all of them padded with zeros.
  const std::uint64_t mantissa =
      count > kKeptDigits
          ? keptDigitsOf(firstSignificant)
          : digits * kIntegerPowersOfTen[static_cast<std::size_t>(kKeptDigits - count)];
  // T = X + P - 18.
  const std::int64_t scale =
      std::clamp(std::int64_t{exponent} + (count - placesAfterPoint) - kKeptDigits, kLowestScale,
                 kHighestScale);
  const Magnitude magnitude = productMagnitude(mantissa, scale);
  return storeSingle(Extended::fromFields(
                         negative, static_cast<std::uint16_t>(magnitude.exponent + Extended::kBias),
                         magnitude.significand),
                     answer_site::kStore);
}

// The Single of a scanned decimal number: its value as an Extended, stored.
[[gnu::always_inline]] inline Single convertDecimal(const DecimalText& text, ShortCuts shortCuts) {
  // No significant digit: +0 whatever the sign and the exponent say.
  Extended value;
  if (text.significantCount != 0) [[likely]] {
    // The number as N / 10^k: N its significant digits, k the places after the point less
    // the exponent ("25E3" has k = -3).
    const auto count = static_cast<std::int64_t>(text.significantCount);
    const std::int64_t places = text.placesAfterPoint - text.exponent;
    Magnitude magnitude;
    if (shortCuts == ShortCuts::Skip || count > kKeptDigits ||
        !shortCutMagnitude(text.digits, count, places, magnitude)) [[unlikely]]
      return storeByProducts(text.negative, text.digits, count, text.placesAfterPoint,
                             text.exponent, text.firstSignificant);
    value = Extended::fromFields(text.negative,
                                 static_cast<std::uint16_t>(magnitude.exponent + Extended::kBias),
                                 magnitude.significand);
  }
  return storeSingle(value, answer_site::kStore);
}

// --- Radix forms --------------------------------------------------------------------------

// Small enough to come back in registers.
struct RadixReading {
  Single value;
  const char* end;  // behind the form
};

// `cursor` stands on the "&". No blanks inside: a blank ends the form. Out of line, with its
// cursor a copy, so that the decimal scan keeps its own in registers.
[[gnu::noinline]] RadixReading readRadix(Cursor cursor) {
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
  if (tooWide) raiseRunTimeError(error_code::kOverflow, answer_site::kOverflow);

  auto bits = static_cast<std::uint32_t>(digits);
  if (negative) bits = 0u - bits;  // (2^32 - v) mod 2^32
  // Short forms are 16-bit two's complement ("&HFFFF" is -1), unless "&" asks for 32 bits.
  const std::int64_t value = (suffix != '&' && bits < 65536u)
                                 ? static_cast<std::int16_t>(static_cast<std::uint16_t>(bits))
                                 : static_cast<std::int32_t>(bits);
  return {storeSingle(Extended::fromInteger(value), answer_site::kStore), cursor.at()};
}

// What the scan of one number found: a decimal number still to be converted, or the value
// of a radix form.
struct NumberText {
  DecimalText decimal;
  bool radix = false;
  Single radixValue;
};

// One number, decimal or radix form, from the cursor on, blanks before it skipped; the
// cursor ends behind it. A radix form is converted at once (its value is an integer); a
// suffix is checked here.
[[gnu::always_inline]] inline NumberText scanNumber(Cursor& cursor) {
  NumberText number;
  const int first = cursor.skipDecimalBlanks(cursor.peek());
  if (first == '&') [[unlikely]] {
    RadixReading radix = readRadix(cursor);  // not const, as in readAt
    cursor = Cursor(radix.end, cursor.end());
    number.radix = true;
    number.radixValue = radix.value;
  } else if (scanDecimal(cursor, first, number.decimal) == DecimalEnd::Number) {
    checkDecimalSuffix(number.decimal);
  }
  return number;
}

[[gnu::always_inline]] inline Single convertNumber(const NumberText& number, ShortCuts shortCuts) {
  return number.radix ? number.radixValue : convertDecimal(number.decimal, shortCuts);
}

[[gnu::always_inline]] inline Single readAt(std::string_view line, std::size_t& position,
                                            ShortCuts shortCuts) {
  Cursor cursor(line, position);
  // Not const: GCC keeps a const aggregate that a call initializes in memory.
  NumberText number = scanNumber(cursor);
  const Single value = convertNumber(number, shortCuts);
  position = cursor.positionIn(line);
  return value;
}

// The first characters of a line that a number, a blank before one, or an item separator
// can begin with. After any other the first item reads as 0 and that character stands
// where its terminator should: the line is refused.
constexpr auto kBeginsItem = [] {
  std::array<bool, 256> begins{};
  for (char c : std::string_view("0123456789+-.&,EeDd!#% \t\n\r"))
    begins[static_cast<unsigned char>(c)] = true;
  return begins;
}();

}  // namespace

Single readNumber(std::string_view line, std::size_t& position) {
  return readAt(line, position, ShortCuts::Try);
}

Single readNumberByProducts(std::string_view line, std::size_t& position) {
  return readAt(line, position, ShortCuts::Skip);
}

bool convertAnswer(std::string_view line, std::span<Single> values) {
  Cursor cursor(line, 0);
  auto skipBlanks = [&cursor] {
    while (isItemBlank(cursor.peek())) cursor.advance();
  };
  const std::size_t count = values.size();
  if (count == 0) {
    skipBlanks();
    return cursor.atEnd();
  }
  for (std::size_t item = 0;; ++item) {
    // The number skips the blanks before it itself, and a decimal one those behind it too.
    NumberText number = scanNumber(cursor);  // not const, as in readAt
    // Refused at once, as the reading would go on to refuse it: a letter, say, where the
    // answer begins, which no number takes. Looked at only when the scan took nothing.
    if (cursor.at() == line.data() && !cursor.atEnd() &&
        !kBeginsItem[static_cast<unsigned char>(line[0])]) [[unlikely]]
      return false;
    // A decimal number has taken the blanks behind it; a radix form leaves them.
    if (number.radix) skipBlanks();
    // After the last item only the end of the line may follow ("1,000" for one target),
    // after any other a comma; a line that ends early has too few items. The terminator is
    // looked at before the number is converted, and acted on after: an error of the
    // conversion comes first.
    const bool last = item + 1 == count;
    const bool terminated = last ? cursor.atEnd() : cursor.peek() == ',';
    values[item] = convertNumber(number, ShortCuts::Try);
    if (!terminated) return false;
    if (last) return true;
    cursor.advance();
  }
}

}  // namespace quentale
