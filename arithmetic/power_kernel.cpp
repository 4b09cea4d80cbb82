// y * log2(b) and 2^f - 1, correctly rounded: each pass computes the value in fixed point
// with F = 64 * limbs fraction bits and a proven bound on its error; when the bound leaves
// the rounding to 64 bits in doubt, the next pass repeats it with twice the limbs.
//
// Why a pass is never wrong: every step below states its error in units of 2^-F (an
// "ulp"), the bounds are summed into the error of the final integer, and roundTo64 refuses
// to round when the value could lie on either side of a midpoint between two 64-bit
// neighbours. Why the passes end: apart from the exact cases handled first (b a power of
// two, f = 0), the value is irrational (log2 of a rational that is not a power of two,
// 2^f for a rational f in (0, 1)), so it is at some positive distance from every midpoint,
// and a finite precision resolves it.
#include "arithmetic/power_kernel.h"

#include "arithmetic/multiword.h"

namespace quentale {
namespace {

using Wide = MultiwordWide;

constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;
// A significand just above sqrt(2) * 2^63: from here on the base's significand is read
// as m = significand / 2^64 with the exponent one higher, so that m lies in about
// [sqrt(1/2), sqrt(2)) and |(m - 1) / (m + 1)| stays at most 0.1716. Any nearby value
// would do; it only bounds the series below.
constexpr std::uint64_t kSqrtTwoSignificand = 0xB504F333F9DE6485u;

// Fraction limbs of each pass. The first gives 192 bits, at least 126 of them significant
// in the final value (a logarithm as small as 2^-64 loses up to 65 to the fixed point),
// so that it decides all but about one case in 2^60; the others are for those.
constexpr int kPassLimbs[] = {3, 6, 12, 24, 48};
constexpr int kPasses = sizeof kPassLimbs / sizeof kPassLimbs[0];

// The smallest k with 2^k >= value.
int ceilLog2(std::uint64_t value) {
  int k = 0;
  while (k < 64 && (std::uint64_t{1} << k) < value) ++k;
  return k;
}

Multiword fixedProduct(const Multiword& a, const Multiword& b, int fractionBits) {
  return shiftRight(multiply(a, b), fractionBits);
}

struct Constants {
  Multiword ln2;         // ln 2 * 2^F, within 2 ulps
  Multiword inverseLn2;  // 2^F / ln 2, within 2 ulps
};

// Both constants at F + 64 bits, then cut to F bits: the guard limb absorbs the few
// thousand ulps the series and the iteration may gather, so that each cut value is within
// one ulp (plus a vanishing fraction) of the true one.
Constants computeConstants(int limbs) {
  const int fraction = 64 * limbs;
  const int guarded = fraction + 64;

  // ln 2 = 2 atanh(1/3) = 2 sum 3^-(2k+1) / (2k+1). Each term is truncated twice (1 ulp
  // each, the power's error shrinking by 9 per step), so after K terms the sum is within
  // 2K + 2 ulps, and ln 2 within 4K + 4 (K < 1100 at the longest pass: below 2^13).
  Multiword power = divideSmall(Multiword::powerOfTwo(guarded), 3);
  Multiword sum = power;
  for (std::uint64_t k = 1;; ++k) {
    power = divideSmall(power, 9);
    if (power.isZero()) break;
    sum = add(sum, divideSmall(power, 2 * k + 1));
  }
  Multiword ln2 = shiftLeft(sum, 1);

  // 1/ln 2 by Newton's iteration x += x (1 - x ln 2), from 23/16 (within 2^-7.6). Once a
  // correction is below 2^(G/2 - 4) the next error is below 2^-8 ulp: what remains is
  // rounding (a few ulps) and the error of ln 2 times x^2 (under 2^14 ulps), both far
  // inside the guard limb.
  const Multiword one = Multiword::powerOfTwo(guarded);
  Multiword x = multiplySmall(Multiword::powerOfTwo(guarded - 4), 23);
  for (;;) {
    Multiword p = fixedProduct(x, ln2, guarded);
    bool below = compare(p, one) <= 0;
    Multiword gap = below ? subtract(one, p) : subtract(p, one);
    Multiword correction = fixedProduct(x, gap, guarded);
    x = below ? add(x, correction) : subtract(x, correction);
    if (correction.bitLength() < guarded / 2 - 4) break;
  }
  return {shiftRight(ln2, 64), shiftRight(x, 64)};
}

// Each pass's constants are made the first time the pass runs.
template <int Pass>
const Constants& constantsOfPass() {
  static const Constants constants = computeConstants(kPassLimbs[Pass]);
  return constants;
}

const Constants& constantsFor(int pass) {
  static_assert(kPasses == 5);
  switch (pass) {
    case 0:
      return constantsOfPass<0>();
    case 1:
      return constantsOfPass<1>();
    case 2:
      return constantsOfPass<2>();
    case 3:
      return constantsOfPass<3>();
    default:
      return constantsOfPass<4>();
  }
}

// Rounds a * 2^scale to 64 bits, nearest with ties to even, into `out`. The true value is
// within 2^errorBits * 2^scale of it, or exactly it when errorBits is negative. Returns
// false when that interval holds a midpoint between two 64-bit neighbours, so that the
// rounding of the true value is not certain; `out` is then the rounding of a itself.
bool roundTo64(const Multiword& a, std::int64_t scale, int errorBits, bool negative,
               ExtendedFields& out) {
  out = {};
  int length = a.bitLength();
  if (length == 0) return errorBits < 0;
  out.negative = negative;
  int tailBits = length - 64;
  if (tailBits <= 0) {
    out.significand = a.limb(0) << -tailBits;
    out.exponent = static_cast<std::int32_t>(length - 1 + scale);
    return errorBits < 0;
  }
  std::uint64_t significand = shiftRight(a, tailBits).limb(0);
  Multiword tail = lowBits(a, tailBits);
  Multiword half = Multiword::powerOfTwo(tailBits - 1);
  bool certain = true;
  if (errorBits >= 0) {
    if (errorBits >= tailBits - 1) {
      certain = false;
    } else {
      Multiword error = Multiword::powerOfTwo(errorBits);
      certain = compare(tail, subtract(half, error)) < 0 || compare(tail, add(half, error)) > 0;
    }
  }
  int side = compare(tail, half);
  if (side > 0 || (side == 0 && (significand & 1) != 0)) {
    ++significand;
    if (significand == 0) {
      significand = kIntegerBit;
      ++length;
    }
  }
  out.significand = significand;
  out.exponent = static_cast<std::int32_t>(length - 1 + scale);
  return certain;
}

// One pass of y * log2(b) for b = significand * 2^(exponent - 63) not a power of two.
bool log2ProductPass(int pass, ExtendedFields y, ExtendedFields b, ExtendedFields& out) {
  const int fraction = 64 * kPassLimbs[pass];
  const Constants& constants = constantsFor(pass);

  // b = m * 2^e, m = significand / 2^63 or, above sqrt(2), significand / 2^64.
  bool upper = b.significand >= kSqrtTwoSignificand;
  std::int64_t e = std::int64_t{b.exponent} + (upper ? 1 : 0);
  Wide one = Wide{1} << (upper ? 64 : 63);
  Wide m = b.significand;
  bool logNegative = m < one;

  // ln m = 2 atanh(z), z = (m - 1) / (m + 1), |z| <= 0.1716, from exact integers: zf is
  // within 1 ulp, z^2 within 2, each odd power within 1.2 (the multiplier z^2 < 0.03
  // shrinks the inherited error), each term within 1.4; the terms dropped once a power
  // truncates to zero add under 1. With K terms |ln m| is within 4 + 2.8K ulps. The
  // error is absolute, but relative accuracy holds: |m - 1| >= 2^-64, so |ln m| > 2^-65
  // has at least F - 65 significant bits.
  Wide numerator = logNegative ? one - m : m - one;
  Multiword z = divideWide(shiftLeft(Multiword::fromWide(numerator), fraction), m + one);
  Multiword zSquared = fixedProduct(z, z, fraction);
  Multiword power = z;
  Multiword sum = z;
  std::uint64_t terms = 1;
  for (std::uint64_t k = 1;; ++k) {
    power = fixedProduct(power, zSquared, fraction);
    if (power.isZero()) break;
    sum = add(sum, divideSmall(power, 2 * k + 1));
    ++terms;
  }
  Multiword lnM = shiftLeft(sum, 1);
  std::uint64_t lnError = 4 + 3 * terms;

  // log2 m = ln m / ln 2: within 1.443 lnError + 0.35 * 2 + 1 <= 2 lnError + 2 ulps.
  Multiword log2M = fixedProduct(lnM, constants.inverseLn2, fraction);
  std::uint64_t log2Error = 2 * lnError + 2;

  // log2 b = e + log2 m, |log2 m| <= 1/2: the integer part is exact, and when e is not 0
  // the magnitude is at least 1/2.
  Multiword magnitude;
  bool negative = logNegative;
  if (e == 0) {
    magnitude = log2M;
  } else {
    negative = e < 0;
    Multiword whole =
        shiftLeft(Multiword(static_cast<std::uint64_t>(e < 0 ? -e : e)), fraction);
    magnitude = negative == logNegative ? add(whole, log2M) : subtract(whole, log2M);
  }

  // The product with y's 64-bit significand is exact; the error grows by the same factor,
  // below 2^64.
  Multiword product = multiplySmall(magnitude, y.significand);
  int errorBits = 64 + ceilLog2(log2Error);
  return roundTo64(product, std::int64_t{y.exponent} - 63 - fraction, errorBits,
                   negative != y.negative, out);
}

// One pass of 2^f - 1 = expm1(f ln 2) for f = significand * 2^-s, s = 63 - exponent >= 64.
bool exp2MinusOnePass(int pass, ExtendedFields f, ExtendedFields& out) {
  const int fraction = 64 * kPassLimbs[pass];
  const Constants& constants = constantsFor(pass);
  const std::int64_t s = 63 - std::int64_t{f.exponent};

  // x = f ln 2 = X * 2^-(F + s), X exact from ln 2's F bits: relative error below
  // 2 / (0.69 * 2^F) < 3 ulps, kept however small f is.
  Multiword x = multiplySmall(constants.ln2, f.significand);
  // x in plain F-bit fixed point for the series (zero once f is below 2^-F): within 3 ulps.
  Multiword xFixed = s < 64 * Multiword::kCapacity ? shiftRight(x, static_cast<int>(s))
                                                  : Multiword();

  // S = expm1(x) / x = sum x^k / (k + 1)!, S >= 1. Term k = term k-1 * x / (k + 1), two
  // truncations: with x <= 0.35 and term k-1 <= 1 each term stays within 3 ulps, and once a
  // term truncates to zero the rest add under 4. With K terms S is within 3K + 4 ulps,
  // which, S being at least 1, is also its relative error in units of 2^-F.
  Multiword sum = Multiword::powerOfTwo(fraction);
  Multiword term = sum;
  std::uint64_t terms = 0;
  for (std::uint64_t k = 1;; ++k) {
    term = divideSmall(fixedProduct(term, xFixed, fraction), k + 1);
    if (term.isZero()) break;
    sum = add(sum, term);
    ++terms;
  }

  // 2^f - 1 = X * S * 2^-(2F + s), relative error below (3K + 4 + 3 + 1) * 2^-F, so below
  // 2^(length - F) * (3K + 8) in units of the product's last bit.
  Multiword product = multiply(x, sum);
  int errorBits = product.bitLength() - fraction + ceilLog2(3 * terms + 8);
  return roundTo64(product, -(2 * std::int64_t{fraction} + s), errorBits, false, out);
}

int passesOfLastCall = 0;

}  // namespace

int lastKernelPasses() { return passesOfLastCall; }

ExtendedFields log2Product(ExtendedFields y, ExtendedFields b) {
  ExtendedFields out;
  passesOfLastCall = 0;
  if (y.significand == 0) return out;
  if (b.significand == kIntegerBit) {
    // b = 2^e: log2 b = e exactly, and y * e needs up to 79 bits, rounded once here.
    if (b.exponent == 0) return out;
    std::uint64_t e = b.exponent < 0 ? 0 - static_cast<std::uint64_t>(b.exponent)
                                     : static_cast<std::uint64_t>(b.exponent);
    Multiword product = Multiword::fromWide(Wide{y.significand} * e);
    roundTo64(product, std::int64_t{y.exponent} - 63, -1, y.negative != (b.exponent < 0), out);
    return out;
  }
  for (int pass = 0; pass < kPasses; ++pass) {
    passesOfLastCall = pass + 1;
    if (log2ProductPass(pass, y, b, out)) return out;
  }
  // Past 3072 bits still undecided: no operand pair comes anywhere near; keep the last
  // pass's rounding.
  return out;
}

ExtendedFields exp2MinusOne(ExtendedFields f) {
  ExtendedFields out;
  passesOfLastCall = 0;
  if (f.significand == 0) return out;
  for (int pass = 0; pass < kPasses; ++pass) {
    passesOfLastCall = pass + 1;
    if (exp2MinusOnePass(pass, f, out)) return out;
  }
  return out;
}

}  // namespace quentale
