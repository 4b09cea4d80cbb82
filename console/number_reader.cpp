// The number reader of the input statement: scans one number of an answer (decimal or
// radix form, with its type suffix) and converts it to a Single exactly as this program
// always has, including its 18-digit truncation and its double rounding. Common answers
// take shorter roads (a tight scan, whole numbers directly, one product by a power of ten)
// wherever those give the same Single as the products.
#include "console/number_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <optional>

#include "arithmetic/store_single.h"
#include "console/code_sites.h"
#include "errors/run_time_error.h"

namespace quentale {
namespace {

__extension__ typedef unsigned __int128 Uint128;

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

// The conversion works on positive values unpacked from the 64-bit format:
// significand * 2^(exponent - 63), bit 63 of the significand set. Every value it meets lies
// far inside the extended range (10^17 * 10^-346 to 10^18 * 10^314), so no operation here
// can fault, and each is done directly on the fields with the format's own rounding.
struct Unpacked {
  int exponent;
  std::uint64_t significand;
};

// Powers of ten with the nearest 64-bit significand (ties to even), as biased exponent and
// significand. The negative powers are constants of their own: dividing by a positive power
// would round differently. Each row is indexed by one octal digit of the scale's magnitude.
// Each row starts with 10^0, exactly 1, so that a product by a row's first entry changes
// nothing and the products need no test of the digit.
struct PowersOfTen {
  Unpacked ones[8];        // 10^k, k = 0..7
  Unpacked eights[8];      // 10^(8k)
  Unpacked sixtyFours[6];  // 10^(64k)
};
constexpr Unpacked power(int biasedExponent, std::uint64_t significand) {
  return {biasedExponent - Extended::kBias, significand};
}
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

  // Runs of digits are taken in tight loops; blanks between them are passed over.
  for (c = cursor.peek();; c = cursor.peek()) {
    if (isDecimalDigit(c)) {
      text.anyDigit = true;
      if (text.significantCount == 0) {
        // Leading zeros are not significant; behind the point they move the scale.
        for (; c == '0'; c = cursor.peek()) {
          cursor.advance();
          if (text.hasPoint) --text.pointExponent;
        }
        if (!isDecimalDigit(c)) continue;
      }
      std::uint64_t kept = text.keptDigits;
      int keptCount = text.keptCount;
      std::size_t count = 0;
      for (; isDecimalDigit(c); c = cursor.peek()) {
        cursor.advance();
        if (keptCount < kKeptDigits) {
          kept = kept * 10 + static_cast<unsigned>(c - '0');
          ++keptCount;
        }
        ++count;
      }
      text.keptDigits = kept;
      text.keptCount = keptCount;
      text.significantCount += count;
      // Digits dropped after the 18th still scale the value when they stand before the
      // point.
      if (!text.hasPoint) text.pointExponent += static_cast<std::int64_t>(count);
    } else if (isDecimalBlank(c)) {
      cursor.advance();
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
  // Without a point the digits' value is the kept digits, or more than any range here.
  const bool tooLarge = text.significantCount > kKeptDigits || text.keptDigits > highest;
  if (!text.anyDigit || text.hasPoint || text.hasExponentLetter || tooLarge) typeMismatch();
}

// The product rounded to 64 bits, to nearest with ties to even, exactly as multiply()
// rounds it. Without branches on the bits: they are as good as random.
inline Unpacked multiplyRounded(Unpacked a, Unpacked b) {
  Uint128 product = static_cast<Uint128>(a.significand) * b.significand;
  // The product of two significands in [2^63, 2^64) has its leading bit at 127 or 126.
  const auto top = static_cast<int>(product >> 127);
  product <<= 1 - top;
  const int exponent = a.exponent + b.exponent + top;
  const auto kept = static_cast<std::uint64_t>(product >> 64);
  const auto rest = static_cast<std::uint64_t>(product);
  constexpr std::uint64_t kHalf = std::uint64_t{1} << 63;
  const std::uint64_t up = (rest > kHalf) | ((rest == kHalf) & kept);
  const std::uint64_t rounded = kept + (up & 1);
  // All ones rounded up: 2^64, the next binade.
  if (rounded == 0) return {exponent + 1, kHalf};
  return {exponent, rounded};
}

// Rounds significand >> dropped to nearest with ties to even (dropped in 1..63).
inline std::uint64_t roundedShift(std::uint64_t significand, int dropped) {
  const std::uint64_t kept = significand >> dropped;
  const std::uint64_t rest = significand & ((std::uint64_t{1} << dropped) - 1);
  const std::uint64_t half = std::uint64_t{1} << (dropped - 1);
  const auto up = static_cast<std::uint64_t>(rest > half) |
                  (static_cast<std::uint64_t>(rest == half) & kept);
  return kept + (up & 1);
}

// The Single of a positive value, rounded once from its 64 bits as storeSingle rounds
// (gradual underflow, +0 below half the smallest subnormal); empty when it overflows.
inline std::optional<std::uint32_t> singleBits(Unpacked x) {
  if (x.exponent >= -126) {
    std::uint64_t kept = roundedShift(x.significand, 40);
    int exponent = x.exponent;
    if (kept == (std::uint64_t{1} << 24)) {
      kept >>= 1;
      ++exponent;
    }
    if (exponent >= 128) return std::nullopt;
    return (static_cast<std::uint32_t>(exponent + 127) << 23) |
           static_cast<std::uint32_t>(kept & 0x7FFFFFu);
  }
  const int dropped = 40 + (-126 - x.exponent);
  if (dropped > 64) return 0u;
  if (dropped == 64) return x.significand > (std::uint64_t{1} << 63) ? 1u : 0u;
  // A carry into 2^23 makes the smallest normal Single by itself.
  return static_cast<std::uint32_t>(roundedShift(x.significand, dropped));
}

// The Single of a whole number 0 < n < 10^15: binary64 holds it exactly, so only the
// rounding to 24 bits is left, and below 2^24 not even that.
inline std::uint32_t wholeNumberBits(std::uint64_t n) {
  const int zeros = std::countl_zero(n | 1);  // as for n, without a test for 0
  int exponent = 63 - zeros;
  std::uint64_t single = 0;
  if (n < (std::uint64_t{1} << 24)) {
    single = n << (23 - exponent);
  } else {
    single = roundedShift(n << zeros, 40);
    if (single == (std::uint64_t{1} << 24)) {
      single >>= 1;
      ++exponent;
    }
  }
  return (static_cast<std::uint32_t>(exponent + 127) << 23) |
         static_cast<std::uint32_t>(single & 0x7FFFFFu);
}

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

// The Single the products give for N 10^q, 1 <= N < 10^18, from one product, when that
// product shows it; false when it cannot (outside the normal Single range, or too near a
// midpoint between Singles).
//
// Why it is the same: the products give w = v (1 + d), |d| < 6.1 * 2^-64, for v = N 10^q,
// and here v' = N p with p the truncated power is within 2^-63 of v, relatively; the
// 64-bit significand S of v', truncated, within 3 units of S's last bit of v and within 10
// of w. The result, w rounded to binary64 and then to a Single, can only differ from w
// rounded straight to a Single within half a binary64 unit (2^10 units of S) of a
// midpoint between Singles. So when S's 40 bits below the Single's 24 are more than 2^12
// from that midpoint, w, v and v' all round to the Single S rounds to.
inline bool nearbyPowerBits(std::uint64_t n, std::int64_t q, std::uint32_t& bits) {
  if (q < kLowestNearbyPower || q > kHighestNearbyPower) return false;
  const TruncatedPower& power = kNearbyPowers[static_cast<std::size_t>(q - kLowestNearbyPower)];
  Uint128 product = static_cast<Uint128>(n) * power.significand;
  const int zeros = leadingZeros(product);  // at most 64: n >= 1, p >= 2^63
  product <<= zeros;
  const auto significand = static_cast<std::uint64_t>(product >> 64);
  int exponent = power.exponent + 64 - zeros;
  constexpr std::uint64_t kRest = (std::uint64_t{1} << 40) - 1;
  constexpr std::uint64_t kMidpoint = std::uint64_t{1} << 39;
  constexpr std::uint64_t kMargin = std::uint64_t{1} << 12;
  const std::uint64_t rest = significand & kRest;
  if (rest - (kMidpoint - kMargin) <= 2 * kMargin) return false;
  std::uint64_t kept = (significand >> 40) + (rest > kMidpoint ? 1 : 0);
  if (kept == (std::uint64_t{1} << 24)) {
    kept >>= 1;
    ++exponent;
  }
  if (exponent < -126 || exponent > 127) return false;
  bits = (static_cast<std::uint32_t>(exponent + 127) << 23) |
         static_cast<std::uint32_t>(kept & 0x7FFFFFu);
  return true;
}

// The shorter roads for N / 10^k, N of `count` significant digits (at most 18), k the
// places: a whole number of up to 15 digits exactly, anything else by one product when
// that settles it. False: only the products can say.
inline bool shortRoadBits(std::uint64_t digits, std::int64_t count, std::int64_t places,
                          std::uint32_t& bits) {
  if (places <= 0 && count - places <= 15) {
    const auto zeros = static_cast<std::size_t>(-places);
    bits = wholeNumberBits(places == 0 ? digits : digits * kIntegerPowersOfTen[zeros]);
    return true;
  }
  return nearbyPowerBits(digits, -places, bits);
}

// The magnitude's Single bits by the exact conversion: M times the powers of ten, each
// product rounded to 64 bits, then binary64, then the Single. Empty when the Single
// overflows; raises Overflow beyond binary64.
std::optional<std::uint32_t> productBits(const DecimalText& text) {
  // M, with 10^17 <= M < 10^18: the kept digits padded with zeros to 18.
  const std::uint64_t mantissa =
      text.keptDigits * kIntegerPowersOfTen[static_cast<std::size_t>(kKeptDigits - text.keptCount)];
  std::int64_t scale = std::int64_t{text.exponent} + text.pointExponent - kKeptDigits;
  scale = std::clamp(scale, kLowestScale, kHighestScale);

  // M is exact in the 64-bit significand; each product by a power of ten is rounded to it.
  // A zero octal digit multiplies by the row's exact 1, which leaves the value as it is.
  const int shift = std::countl_zero(mantissa);
  Unpacked value{63 - shift, mantissa << shift};
  const auto magnitude = static_cast<unsigned>(scale < 0 ? -scale : scale);
  const PowersOfTen& powers = scale > 0 ? kTenUp : kTenDown;
  value = multiplyRounded(value, powers.ones[magnitude & 7]);
  value = multiplyRounded(value, powers.eights[(magnitude >> 3) & 7]);
  value = multiplyRounded(value, powers.sixtyFours[magnitude >> 6]);

  // From 2^1024 - 2^970 = (2 - 2^-53) * 2^1023 on, binary64 would round to infinity.
  if (value.exponent > 1023 ||
      (value.exponent == 1023 && value.significand >= 0xFFFFFFFFFFFFFC00u))
    raiseRunTimeError(error_code::kOverflow, console_site::kAnswerOverflow);

  // The value passes through binary64 on its way to a Single: two roundings, not one.
  // Below the normal binary64 range the result is +0 in any case.
  if (value.exponent < -1022) return 0u;
  std::uint64_t kept = roundedShift(value.significand, 11);
  if (kept == (std::uint64_t{1} << 53)) {
    kept >>= 1;
    ++value.exponent;
  }
  return singleBits({value.exponent, kept << 11});
}

// Which way a decimal number is converted: by the shortcut where it gives the same Single,
// or always by the products (the reference the shortcut is checked against).
enum class Road { Shortest, Products };

[[gnu::noinline]] Single convertDecimal(const DecimalText& text, Road road) {
  // No significant digit: +0 whatever the sign and the exponent say.
  if (text.significantCount == 0) return Single(0.0f);

  std::optional<std::uint32_t> bits;
  // The number as N / 10^k: N its significant digits, k the places they reach after the
  // point less the exponent ("25E3" has k = -3).
  const auto count = static_cast<std::int64_t>(text.significantCount);
  const std::int64_t places = count - text.pointExponent - text.exponent;
  std::uint32_t shortBits = 0;
  if (road == Road::Shortest && count <= kKeptDigits &&
      shortRoadBits(text.keptDigits, count, places, shortBits)) {
    bits = shortBits;
  } else {
    bits = productBits(text);
  }
  // A Single overflow is storeSingle's own fault, raised at the store.
  if (!bits) {
    constexpr Extended kBeyondSingles =
        Extended::fromFields(false, Extended::kBias + 128, Extended::kIntegerBit);
    return storeSingle(text.negative ? negate(kBeyondSingles) : kBeyondSingles,
                       console_site::kAnswerStore);
  }
  // Both zeros are stored as +0.
  return Single::fromBits(*bits | (text.negative && *bits != 0 ? 0x80000000u : 0u));
}

// The common answer, scanned in tight loops: a sign, digits with at most one point and at
// most 18 significant digits, an exponent, a "!" or "#" suffix, ended by the end of the
// line or a comma. Anything else (a blank, a "%" or "&" suffix, a second point, more
// digits) is left to the full scan: false, with `position` as it was. The scan's state
// stays in locals, so that the compiler can keep it all in registers.
[[gnu::always_inline]] inline bool readCommonDecimal(std::string_view line, std::size_t& position,
                                                     Single& value) {
  const char* p = line.data() + position;
  const char* const end = line.data() + line.size();
  // The digit's value, or above 9 for any other character and for the end.
  auto digitAt = [end](const char* at) {
    return at != end ? static_cast<unsigned>(static_cast<unsigned char>(*at)) - '0' : 10u;
  };
  bool negative = false;
  if (p != end && (*p == '-' || *p == '+')) {
    negative = *p == '-';
    ++p;
  }
  // Leading zeros are not significant; behind the point they move the scale.
  while (p != end && *p == '0') ++p;
  // Digits beyond the 19th wrap `digits` around, but then the count refuses them.
  std::uint64_t digits = 0;
  const char* const first = p;
  for (unsigned d = digitAt(p); d <= 9; d = digitAt(++p)) digits = digits * 10 + d;
  const std::ptrdiff_t whole = p - first;
  std::ptrdiff_t zerosAfterPoint = 0;
  std::ptrdiff_t fraction = 0;
  bool hasPoint = false;
  if (p != end && *p == '.') {
    hasPoint = true;
    ++p;
    if (whole == 0) {
      const char* const point = p;
      while (p != end && *p == '0') ++p;
      zerosAfterPoint = p - point;
    }
    const char* const fractionStart = p;
    for (unsigned d = digitAt(p); d <= 9; d = digitAt(++p)) digits = digits * 10 + d;
    fraction = p - fractionStart;
  }
  const std::ptrdiff_t count = whole + fraction;
  if (count > kKeptDigits) return false;

  std::int32_t exponent = 0;
  bool hasExponentLetter = false;
  // Most answers end with their digits: the rest is looked at only when something follows.
  if (p != end) {
    if (*p == 'E' || *p == 'e' || *p == 'D' || *p == 'd') {
      hasExponentLetter = true;
      ++p;
      bool negativeExponent = false;
      if (p != end && (*p == '+' || *p == '-')) {
        negativeExponent = *p == '-';
        ++p;
      }
      for (unsigned d = digitAt(p); d <= 9; d = digitAt(++p)) {
        // Saturate rather than wrap, as the full scan does.
        if (exponent < kExponentLimit)
          exponent = std::min(kExponentLimit, exponent * 10 + static_cast<std::int32_t>(d));
      }
      if (negativeExponent) exponent = -exponent;
    }
    if (p != end && (*p == '!' || *p == '#')) ++p;
    if (p != end && *p != ',') return false;
  }
  position = static_cast<std::size_t>(p - line.data());

  // No significant digit: +0 whatever the sign and the exponent say.
  if (count == 0) {
    value = Single(0.0f);
    return true;
  }
  // The places N / 10^k reaches after the point, as in convertDecimal.
  const std::int64_t places = std::int64_t{zerosAfterPoint} + fraction - exponent;
  std::uint32_t bits = 0;
  if (shortRoadBits(digits, count, places, bits)) {
    value = Single::fromBits(bits | (negative ? 0x80000000u : 0u));
    return true;
  }
  DecimalText text;
  text.negative = negative;
  text.anyDigit = true;
  text.hasPoint = hasPoint;
  text.hasExponentLetter = hasExponentLetter;
  text.keptDigits = digits;
  text.keptCount = static_cast<int>(count);
  text.significantCount = static_cast<std::size_t>(count);
  // P: the digits from the first significant one up to the point, or minus the zeros
  // between the point and it.
  text.pointExponent = whole > 0 ? whole : -zerosAfterPoint;
  text.exponent = exponent;
  value = convertDecimal(text, Road::Products);  // the shorter roads are already tried
  return true;
}

Single readDecimal(Cursor& cursor, Road road) {
  DecimalText text;
  bool complete = scanDecimal(cursor, text);
  cursor.peekDecimal();  // the blanks behind the number belong to it
  if (!complete) return Single(0.0f);
  checkDecimalSuffix(text);
  return convertDecimal(text, road);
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

// Every number the common scan leaves, by the full scan.
[[gnu::noinline]] Single readNumberFully(std::string_view line, std::size_t& position, Road road) {
  Cursor cursor(line, position);
  Single value = cursor.peekDecimal() == '&' ? readRadix(cursor) : readDecimal(cursor, road);
  position = cursor.position();
  return value;
}

}  // namespace

Single readNumber(std::string_view line, std::size_t& position) {
  // The scan keeps its own copy of the position, which the compiler can hold in a register.
  Single value;
  std::size_t end = position;
  if (readCommonDecimal(line, end, value)) {
    position = end;
    return value;
  }
  return readNumberFully(line, position, Road::Shortest);
}

Single readNumberByProducts(std::string_view line, std::size_t& position) {
  return readNumberFully(line, position, Road::Products);
}

namespace {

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

bool convertAnswer(std::string_view line, std::span<Single> values) {
  const std::size_t count = values.size();
  // The common line: one number for one target, with nothing around it.
  if (count == 1) {
    std::size_t end = 0;
    if (readCommonDecimal(line, end, values[0])) return end == line.size();
  }
  // Refused at once, as the full reading would: a letter, say, where the answer begins.
  if (!line.empty() && !kBeginsItem[static_cast<unsigned char>(line[0])]) return false;
  std::size_t position = 0;
  auto skipBlanks = [&] {
    while (position < line.size() && isItemBlank(static_cast<unsigned char>(line[position])))
      ++position;
  };
  for (std::size_t item = 0; item < count; ++item) {
    skipBlanks();
    values[item] = readNumber(line, position);
    skipBlanks();
    if (item + 1 == count) break;
    // Every item but the last must be followed by a comma; a line that ends early has too
    // few items.
    if (position >= line.size() || line[position] != ',') return false;
    ++position;
  }
  if (count == 0) skipBlanks();
  // After the last item only the end of the line may follow ("1,000" for one target).
  return position == line.size();
}

}  // namespace quentale
