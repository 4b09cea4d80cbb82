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
// and a finite precision resolves it. The passes stop at 3072 bits (see log2Product).
#include "arithmetic/power_kernel.h"

#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include "arithmetic/multiword.h"
#include "arithmetic/power_kernel_tables.h"
#include "arithmetic/rounding.h"
#include "arithmetic/uint128.h"

namespace quentale {
namespace {

constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;
// A significand just above sqrt(2) * 2^63: from here on the base's significand is read
// as m = significand / 2^64 with the exponent one higher, so that m lies in about
// [sqrt(1/2), sqrt(2)) and |log2 m| <= 1/2. A base next to 1, on either side, so keeps
// m next to 1 and its logarithm is not the difference of two nearly equal numbers.
constexpr std::uint64_t kSqrtTwoSignificand = 0xB504F333F9DE6485u;

// Fraction limbs of each pass. The first gives 192 bits: a relative error below 2^-175
// for y * log2(b) when b's exponent is not 0 and for 2^f - 1, and below 2^-123 even for
// the smallest logarithms (|log2 b| >= 2^-64.5 loses 65 bits to the fixed point). So the
// first pass leaves undecided about one operand in 2^110, and at worst, for bases next to
// 1, one in 2^58; the longer passes are for those.
constexpr int kPassLimbs[] = {3, 6, 12, 24, 48};
constexpr int kPasses = sizeof kPassLimbs / sizeof kPassLimbs[0];

// The smallest k with 2^k >= value.
int ceilLog2(std::uint64_t value) {
  int k = 0;
  while (k < 64 && (std::uint64_t{1} << k) < value) ++k;
  return k;
}

// (a * b) / 2^fraction, rounded down, for a fraction of whole limbs.
Multiword fixedProduct(const Multiword& a, const Multiword& b, int fraction) {
  return multiply(a, b, fraction / 64);
}

struct SignedValue {
  Multiword magnitude;
  bool negative = false;
};

SignedValue addSigned(const SignedValue& a, const SignedValue& b) {
  if (a.negative == b.negative) return {add(a.magnitude, b.magnitude), a.negative};
  if (compare(a.magnitude, b.magnitude) >= 0)
    return {subtract(a.magnitude, b.magnitude), a.negative};
  return {subtract(b.magnitude, a.magnitude), b.negative};
}

// 2 atanh(z) = ln((1 + z) / (1 - z)) scaled by 2^F, for z = numerator / denominator in
// [0, 0.1716] (denominator below 2^96), from the odd series 2 sum z^(2k+1) / (2k+1). The
// quotient z is within 1 ulp, z^2 within 2, each odd power within 1.2 (the multiplier
// z^2 < 0.03 shrinks the inherited error), each term within 1.4; once a power truncates to
// zero the terms left out add under 1. So after K terms (counted in `terms`) the result
// is within 4 + 2.8K ulps.
Multiword twiceAtanh(Uint128 numerator, Uint128 denominator, int fraction, std::uint64_t& terms) {
  Multiword z = divideWide(shiftLeft(Multiword::fromWide(numerator), fraction), denominator);
  Multiword zSquared = fixedProduct(z, z, fraction);
  Multiword power = z;
  Multiword sum = z;
  terms = 1;
  for (std::uint64_t k = 1;; ++k) {
    power = fixedProduct(power, zSquared, fraction);
    if (power.isZero()) break;
    sum = add(sum, divideSmall(power, 2 * k + 1));
    ++terms;
  }
  return shiftLeft(sum, 1);
}

// expm1(x) / x = sum x^k / (k+1)! scaled by 2^F, for x = xFixed / 2^F in [0, 0.35] with
// xFixed within 3 ulps. Term k is term k-1 times x / (k + 1), two truncations; with term
// k-1 at most 1 each term stays within 3 ulps, and once a term truncates to zero the rest
// add under 4. After K terms the sum is within 3K + 4 ulps; being at least 1, that is also
// its relative error in units of 2^-F.
Multiword expm1Quotient(const Multiword& xFixed, int fraction, std::uint64_t& terms) {
  Multiword sum = Multiword::powerOfTwo(fraction);
  Multiword term = sum;
  terms = 0;
  for (std::uint64_t k = 1;; ++k) {
    term = divideSmall(fixedProduct(term, xFixed, fraction), k + 1);
    if (term.isZero()) break;
    sum = add(sum, term);
    ++terms;
  }
  return sum;
}

// The logarithm's first reduction: m in [sqrt(1/2), sqrt(2)) is multiplied by
// R_j / 2^16 = 1 / (1 + j/128) to 16 bits, j = round(128 (m - 1)), which leaves
// m R_j / 2^16 within 2^-7.5 of 1 and an exact 81-bit integer; the table holds
// ln(2^16 / R_j). j = 0 has R_j = 2^16, so a base next to 1 is not touched.
constexpr int kLogTableLowest = -38;
constexpr int kLogTableSize = 93;  // j from -38 to 54; m's range needs -37 to 53

std::uint64_t logReductionFactor(int j) {
  std::uint64_t quotient = (std::uint64_t{1} << 24) / static_cast<std::uint64_t>(128 + j);
  return (quotient + 1) / 2;
}

// The exponential's reduction: f = j/64 + i/4096 + r, 0 <= r < 1/4096, and two tables
// hold 2^(j/64) - 1 for j from 0 to 32 and 2^(i/4096) - 1 for i from 0 to 63.
constexpr int kCoarseStepBits = 6;
constexpr int kFineStepBits = 12;
constexpr int kCoarseTableSize = 33;
constexpr int kFineTableSize = 64;

struct Constants {
  Multiword ln2;         // ln 2 * 2^F, within 2 ulps
  Multiword inverseLn2;  // 2^F / ln 2, within 2 ulps
  Multiword guardedLn2;  // ln 2 * 2^G, G = F + 64, within 2^12 ulps of 2^-G
  // The series' coefficients, 2^F / (2k + 1) and 2^F / (k + 1)!, each within 1 ulp, as
  // many as the reduced arguments need for F bits (counted for z^2 < 2^-16 and x < 2^-12,
  // with a little to spare).
  std::vector<Multiword> inverseOdd;
  std::vector<Multiword> inverseFactorial;
};

// Everything at G = F + 64 bits, then cut to F bits: the guard limb absorbs the few
// thousand ulps the series and the iteration may gather (each bound below is under 2^15
// ulps of 2^-G), so that each cut value is within one ulp (plus a vanishing fraction).
Constants computeConstants(int limbs) {
  const int fraction = 64 * limbs;
  const int guarded = fraction + 64;
  Constants constants;
  std::uint64_t terms = 0;

  // ln 2 = 2 atanh(1/3): within 4 + 2.8K ulps of 2^-G, K < 1000 at the longest pass.
  Multiword ln2 = twiceAtanh(1, 3, guarded, terms);
  constants.ln2 = shiftRight(ln2, 64);
  constants.guardedLn2 = ln2;

  // 1/ln 2 by Newton's iteration x += x (1 - x ln 2), from 23/16 (within 2^-7.6). Once a
  // correction is below 2^(G/2 - 4) the next error is below 2^-8 ulp: what remains is
  // rounding (a few ulps) and the error of ln 2 times x^2 (under 2^14 ulps).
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
  constants.inverseLn2 = shiftRight(x, 64);

  // Terms k = 0..K of the atanh series leave out less than 2^-16(K+1) <= 2^-(F+1).
  const Multiword guardedOne = Multiword::powerOfTwo(guarded);
  for (std::uint64_t k = 0; 16 * k < static_cast<std::uint64_t>(fraction) + 1; ++k)
    constants.inverseOdd.push_back(shiftRight(divideSmall(guardedOne, 2 * k + 1), 64));
  // Terms k = 0..K of the exponential's leave out less than x^(K+1) / (K+2)!, below
  // 2^-(F+1) once 12 (K+1) + log2 (K+2)! reaches F + 1 (the logarithm counted by its
  // whole part, from below).
  Multiword coefficient = guardedOne;
  int covered = 0;  // 12 (K+1) + floor parts of log2 of 2..K+2, for the last K pushed
  for (std::uint64_t k = 0;; ++k) {
    coefficient = divideSmall(coefficient, k + 1);  // 1 / (k + 1)!, truncated k + 1 times
    constants.inverseFactorial.push_back(shiftRight(coefficient, 64));
    covered += kFineStepBits + Multiword(k + 2).bitLength() - 1;
    if (covered >= fraction + 1) break;
  }
  return constants;
}

// The first pass's values, in the order of the committed limbs.
struct FirstPassLayout {
  std::size_t oddCount;
  std::size_t factorialCount;
  static constexpr std::size_t kLn2 = 0;
  static constexpr std::size_t kInverseLn2 = 1;
  static constexpr std::size_t kGuardedLn2 = 2;
  static constexpr std::size_t kFirstOdd = 3;
  std::size_t firstFactorial() const { return kFirstOdd + oddCount; }
  std::size_t firstLog() const { return firstFactorial() + factorialCount; }
  std::size_t firstCoarseExp() const { return firstLog() + kLogTableSize; }
  std::size_t firstFineExp() const { return firstCoarseExp() + kCoarseTableSize; }
};
constexpr std::size_t kLayoutLimbs = 2;  // the two counts before the values

FirstPassLayout layoutOf(std::span<const std::uint64_t> limbs) {
  return {static_cast<std::size_t>(limbs[0]), static_cast<std::size_t>(limbs[1])};
}
const std::uint64_t* committedValueLimbs(std::size_t index) {
  return first_kernel_pass::committedLimbs().data() + kLayoutLimbs +
         index * first_kernel_pass::kStride;
}
Multiword committedValue(std::size_t index) {
  return Multiword::fromLimbs(committedValueLimbs(index), first_kernel_pass::kStride - 1);
}
bool committedSign(std::size_t index) {
  return committedValueLimbs(index)[first_kernel_pass::kStride - 1] != 0;
}

Constants committedConstants() {
  const FirstPassLayout layout = layoutOf(first_kernel_pass::committedLimbs());
  Constants constants;
  constants.ln2 = committedValue(FirstPassLayout::kLn2);
  constants.inverseLn2 = committedValue(FirstPassLayout::kInverseLn2);
  constants.guardedLn2 = committedValue(FirstPassLayout::kGuardedLn2);
  constants.inverseOdd.reserve(layout.oddCount);
  for (std::size_t k = 0; k < layout.oddCount; ++k)
    constants.inverseOdd.push_back(committedValue(FirstPassLayout::kFirstOdd + k));
  constants.inverseFactorial.reserve(layout.factorialCount);
  for (std::size_t k = 0; k < layout.factorialCount; ++k)
    constants.inverseFactorial.push_back(committedValue(layout.firstFactorial() + k));
  return constants;
}

// The first pass's constants come from the committed limbs; each longer pass's are made
// the first time it runs.
template <int Pass>
const Constants& constantsOfPass() {
  static const Constants constants =
      Pass == 0 ? committedConstants() : computeConstants(kPassLimbs[Pass]);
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

// ln(2^16 / R_j) = 2 atanh((2^16 - R_j) / (2^16 + R_j)), |z| <= 0.1716.
SignedValue computeLogEntry(int limbs, int j) {
  const int guarded = 64 * limbs + 64;
  const std::uint64_t unit = std::uint64_t{1} << 16;
  std::uint64_t r = logReductionFactor(j);
  std::uint64_t terms = 0;
  Multiword value = twiceAtanh(r < unit ? unit - r : r - unit, Uint128{unit + r}, guarded, terms);
  return {shiftRight(value, 64), r > unit};
}

// 2^(j / 2^step) - 1 = x S with x = (j / 2^step) ln 2 <= 0.35: xFixed is within 2^11 + 1
// ulps of 2^-G (ln 2's error times j / 2^step <= 1/2, plus the truncation), which carries
// through the series' terms (each multiplied by x / (k + 1) < 0.18) into S within 2^12
// ulps, and into the product within 2^13: far inside the guard limb.
Multiword computeExpEntry(int limbs, const Constants& constants, int j, int stepBits) {
  const int guarded = 64 * limbs + 64;
  Multiword xFixed =
      shiftRight(multiplySmall(constants.guardedLn2, static_cast<std::uint64_t>(j)), stepBits);
  std::uint64_t terms = 0;
  Multiword quotient = expm1Quotient(xFixed, guarded, terms);
  return shiftRight(fixedProduct(xFixed, quotient, guarded), 64);
}

// The longer passes' table entries take some microseconds each, and a run needs only a
// few of them (its bases and exponents repeat): each is made, and allocated, the first
// time it is needed, at G bits and cut to F like the constants. The first pass's are
// committed.
template <typename Value>
struct LazyEntry {
  std::once_flag made;
  std::unique_ptr<Value> value;
};

struct Tables {
  LazyEntry<SignedValue> log[kLogTableSize];         // ln(2^16 / R_j) * 2^F, within 2 ulps
  LazyEntry<Multiword> coarseExp[kCoarseTableSize];  // (2^(j/64) - 1) * 2^F, within 2 ulps
  LazyEntry<Multiword> fineExp[kFineTableSize];      // (2^(i/4096) - 1) * 2^F, within 2
};

template <int Pass>
Tables& tablesOfPass() {
  static Tables tables;
  return tables;
}

Tables& tablesFor(int pass) {
  switch (pass) {
    case 1:
      return tablesOfPass<1>();
    case 2:
      return tablesOfPass<2>();
    case 3:
      return tablesOfPass<3>();
    default:
      return tablesOfPass<4>();
  }
}

SignedValue logTableEntry(int pass, int j) {
  const std::size_t index = static_cast<std::size_t>(j - kLogTableLowest);
  if (pass == 0) {
    const std::size_t at = layoutOf(first_kernel_pass::committedLimbs()).firstLog() + index;
    return {committedValue(at), committedSign(at)};
  }
  LazyEntry<SignedValue>& entry = tablesFor(pass).log[index];
  std::call_once(entry.made, [&] {
    entry.value = std::make_unique<SignedValue>(computeLogEntry(kPassLimbs[pass], j));
  });
  return *entry.value;
}

Multiword expTableEntry(int pass, const Constants& constants, int j, int stepBits) {
  const bool coarse = stepBits == kCoarseStepBits;
  if (pass == 0) {
    const FirstPassLayout layout = layoutOf(first_kernel_pass::committedLimbs());
    return committedValue((coarse ? layout.firstCoarseExp() : layout.firstFineExp()) +
                          static_cast<std::size_t>(j));
  }
  Tables& tables = tablesFor(pass);
  LazyEntry<Multiword>& entry = coarse ? tables.coarseExp[j] : tables.fineExp[j];
  std::call_once(entry.made, [&] {
    entry.value =
        std::make_unique<Multiword>(computeExpEntry(kPassLimbs[pass], constants, j, stepBits));
  });
  return *entry.value;
}

// The same two series for the passes, on reduced arguments and by Horner's rule with the
// coefficients of the pass, so without divisions. `drop` is the number of bits by which
// one term at least falls below the one before (from the argument's length), which gives
// the number of terms needed for F bits.
std::size_t termsFor(int fraction, int drop, std::size_t available) {
  std::size_t needed = static_cast<std::size_t>((fraction + 1 + drop - 1) / drop);
  return needed < available ? needed : available;
}

// sum c_k x^k for k < terms, each product truncated: the partial sums alternate between
// two buffers.
Multiword horner(const std::vector<Multiword>& coefficients, std::size_t terms, const Multiword& x,
                 int fraction) {
  Multiword buffers[2];
  int current = 0;
  buffers[0] = coefficients[terms - 1];
  for (std::size_t k = terms - 1; k-- > 0;) {
    Multiword& next = buffers[1 - current];
    multiplyInto(next, buffers[current], x, fraction / 64);
    addInPlace(next, coefficients[k]);
    current = 1 - current;
  }
  return buffers[current];
}

// 2 atanh(z) * 2^F for z = numerator / denominator < 2^-8.5 (the reduction leaves
// |m' - 1| <= 2^-8 / 0.711 + 1.42 * 2^-17 < 2^-7.5, at j = -37). z is within 1 ulp and
// w = z^2 within 2; Horner's rule T = sum w^k / (2k+1) keeps each partial sum within
// 1 + w e + 2 + 1, so T is within 4.1 ulps, 5.1 with the terms left out; z T is then
// within 2.1 and the result within 4.2.
Multiword reducedTwiceAtanh(Uint128 numerator, Uint128 denominator, int fraction,
                            const Constants& constants) {
  Multiword z = divideWide(shiftLeft(Multiword::fromWide(numerator), fraction), denominator);
  Multiword w = fixedProduct(z, z, fraction);
  if (w.isZero()) return shiftLeft(z, 1);
  std::size_t terms = termsFor(fraction, fraction - w.bitLength(), constants.inverseOdd.size());
  return shiftLeft(fixedProduct(z, horner(constants.inverseOdd, terms, w, fraction), fraction), 1);
}

// expm1(x) / x * 2^F = sum x^k / (k+1)! for x = xFixed / 2^F < 2^-12.5, xFixed within
// 3 ulps. Horner's rule keeps each partial sum (at most 1.0001) within 1 + x e + 3 * 0.51
// + 1 <= 3.6 ulps; with the terms left out the result is within 5, and, being at least
// 1, that is also its relative error in units of 2^-F.
Multiword reducedExpm1Quotient(const Multiword& xFixed, int fraction, const Constants& constants) {
  if (xFixed.isZero()) return Multiword::powerOfTwo(fraction);
  std::size_t terms =
      termsFor(fraction, fraction - xFixed.bitLength(), constants.inverseFactorial.size());
  return horner(constants.inverseFactorial, terms, xFixed, fraction);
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
  const std::uint64_t significand = shiftRight(a, tailBits).limb(0);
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
  // The tail, of any length, rounds as its half bit followed by one sticky bit for all the
  // bits below it: the 128-bit rounding of the format then applies unchanged.
  const std::uint64_t jammedTail = (a.bit(tailBits - 1) ? std::uint64_t{1} << 63 : 0) |
                                   (lowBits(a, tailBits - 1).isZero() ? 0 : 1);
  const RoundedSignificand rounded = roundSignificand((Uint128{significand} << 64) | jammedTail);
  out.significand = rounded.significand;
  out.exponent = static_cast<std::int32_t>(length + rounded.carry - 1 + scale);
  return certain;
}

// One pass of y * log2(b) for b = significand * 2^(exponent - 63) not a power of two.
bool log2ProductPass(int pass, ExtendedFields y, ExtendedFields b, ExtendedFields& out) {
  const int fraction = 64 * kPassLimbs[pass];
  const Constants& constants = constantsFor(pass);

  // b = m * 2^e, m = significand / 2^63 or, from sqrt(2) on, significand / 2^64; then
  // j = round(128 (m - 1)) from d = (m - 1) * 2^64.
  bool upper = b.significand >= kSqrtTwoSignificand;
  std::int64_t e = std::int64_t{b.exponent} + (upper ? 1 : 0);
  constexpr std::uint64_t kHalfStep = std::uint64_t{1} << 56;
  int j = upper ? -static_cast<int>(((0 - b.significand) + kHalfStep) >> 57)
                : static_cast<int>((((b.significand - kIntegerBit) << 1) + kHalfStep) >> 57);
  const SignedValue tableLog = logTableEntry(pass, j);

  // m' = m R_j / 2^16 = reduced / 2^(79 or 80), exactly; ln m = ln m' + ln(2^16 / R_j).
  // ln m' by the series (|z| < 2^-8.5, a dozen terms at the first pass) within 4.2 ulps,
  // the table within 2. The error is absolute, but relative accuracy holds: with
  // j = 0 the table adds nothing and |m - 1| >= 2^-64, so |ln m| > 2^-65 keeps at least
  // F - 65 significant bits; with j other than 0, |ln m| > 2^-9.
  Uint128 reduced = Uint128{b.significand} * logReductionFactor(j);
  Uint128 one = Uint128{1} << (upper ? 80 : 79);
  bool reducedBelowOne = reduced < one;
  SignedValue lnReduced{reducedTwiceAtanh(reducedBelowOne ? one - reduced : reduced - one,
                                          reduced + one, fraction, constants),
                        reducedBelowOne};
  SignedValue lnM = addSigned(lnReduced, tableLog);
  const std::uint64_t lnError = 7;

  // log2 m = ln m / ln 2: within 1.443 lnError + 0.35 * 2 + 1 <= 2 lnError + 2 ulps.
  Multiword log2M = fixedProduct(lnM.magnitude, constants.inverseLn2, fraction);
  std::uint64_t log2Error = 2 * lnError + 2;

  // log2 b = e + log2 m, |log2 m| <= 1/2: the integer part is exact, and when e is not 0
  // the magnitude is at least 1/2.
  Multiword magnitude;
  bool negative = lnM.negative;
  if (e == 0) {
    magnitude = log2M;
  } else {
    negative = e < 0;
    Multiword whole = shiftLeft(Multiword(static_cast<std::uint64_t>(e < 0 ? -e : e)), fraction);
    magnitude = negative == lnM.negative ? add(whole, log2M) : subtract(whole, log2M);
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
  if (s >= 64 + kFineStepBits) {
    // f < 2^-12: x = f ln 2 = X * 2^-(F + s), X exact from ln 2's F bits, so its relative
    // error is below 2 / (0.69 * 2^F) < 3 ulps however small f is. The series takes x in
    // plain fixed point (zero once f is below 2^-F), within 3 ulps.
    Multiword x = multiplySmall(constants.ln2, f.significand);
    Multiword xFixed =
        s < 64 * Multiword::kCapacity ? shiftRight(x, static_cast<int>(s)) : Multiword();
    Multiword quotient = reducedExpm1Quotient(xFixed, fraction, constants);
    // 2^f - 1 = X * S * 2^-(2F + s), relative error below (5 + 3 + 1) * 2^-F, so below
    // 2^(length - F + 4) in units of the product's last bit.
    Multiword product = multiply(x, quotient);
    int errorBits = product.bitLength() - fraction + 4;
    return roundTo64(product, -(2 * std::int64_t{fraction} + s), errorBits, false, out);
  }

  // f >= 2^-12, exact in F-bit fixed point: f = j/64 + i/4096 + r, and with
  // A = 2^(j/64 + i/4096) - 1 = T + U + T U from the tables' T and U, and
  // E = expm1(r ln 2), 2^f - 1 = A + E + A E, every term positive. T and U are within 2
  // ulps, T U within 1.9, so A within 6; x = r ln 2 < 2^-12.5 within 1.1, S within 5,
  // E = x S within 2.2, A E within 2: the sum is within 11 ulps, and being at least
  // 2^(1/4096) - 1 > 2^-13 it keeps F - 13 significant bits.
  Multiword fFixed = shiftLeft(Multiword(f.significand), fraction - static_cast<int>(s));
  int j = static_cast<int>(shiftRight(fFixed, fraction - kCoarseStepBits).limb(0));
  int i = static_cast<int>(
      lowBits(shiftRight(fFixed, fraction - kFineStepBits), kFineStepBits - kCoarseStepBits)
          .limb(0));
  Multiword x = fixedProduct(lowBits(fFixed, fraction - kFineStepBits), constants.ln2, fraction);
  Multiword quotient = reducedExpm1Quotient(x, fraction, constants);
  Multiword e = fixedProduct(x, quotient, fraction);
  const Multiword t = expTableEntry(pass, constants, j, kCoarseStepBits);
  const Multiword u = expTableEntry(pass, constants, i, kFineStepBits);
  Multiword a = add(add(t, u), fixedProduct(t, u, fraction));
  Multiword sum = add(add(a, e), fixedProduct(a, e, fraction));
  return roundTo64(sum, -std::int64_t{fraction}, 4, false, out);
}

int passesOfLastCall = 0;
int firstPass = 0;

}  // namespace

namespace first_kernel_pass {

std::vector<std::uint64_t> computedLimbs() {
  const Constants constants = computeConstants(kPassLimbs[0]);
  std::vector<std::uint64_t> limbs = {constants.inverseOdd.size(),
                                      constants.inverseFactorial.size()};
  auto put = [&limbs](const Multiword& value, bool negative) {
    // Every value is below 2^(F + 64), F = 192: four limbs.
    if (value.size() > kStride - 1) std::abort();
    for (int i = 0; i < kStride - 1; ++i) limbs.push_back(value.limb(i));
    limbs.push_back(negative ? 1 : 0);
  };
  put(constants.ln2, false);
  put(constants.inverseLn2, false);
  put(constants.guardedLn2, false);
  for (const Multiword& c : constants.inverseOdd) put(c, false);
  for (const Multiword& c : constants.inverseFactorial) put(c, false);
  for (int j = kLogTableLowest; j < kLogTableLowest + kLogTableSize; ++j) {
    const SignedValue entry = computeLogEntry(kPassLimbs[0], j);
    put(entry.magnitude, entry.negative);
  }
  for (int j = 0; j < kCoarseTableSize; ++j)
    put(computeExpEntry(kPassLimbs[0], constants, j, kCoarseStepBits), false);
  for (int i = 0; i < kFineTableSize; ++i)
    put(computeExpEntry(kPassLimbs[0], constants, i, kFineStepBits), false);
  return limbs;
}

}  // namespace first_kernel_pass

int lastKernelPasses() {
  return passesOfLastCall;
}

void setFirstKernelPass(int pass) {
  firstPass = pass < 0 ? 0 : pass < kPasses ? pass : kPasses - 1;
}

ExtendedFields log2Product(ExtendedFields y, ExtendedFields b) {
  ExtendedFields out;
  passesOfLastCall = 0;
  if (y.significand == 0) return out;
  if (b.significand == kIntegerBit) {
    // b = 2^e: log2 b = e exactly, and y * e needs up to 79 bits, rounded once here.
    if (b.exponent == 0) return out;
    std::uint64_t e = b.exponent < 0 ? 0 - static_cast<std::uint64_t>(b.exponent)
                                     : static_cast<std::uint64_t>(b.exponent);
    Multiword product = Multiword::fromWide(Uint128{y.significand} * e);
    roundTo64(product, std::int64_t{y.exponent} - 63, -1, y.negative != (b.exponent < 0), out);
    return out;
  }
  for (int pass = firstPass; pass < kPasses; ++pass) {
    passesOfLastCall = pass + 1;
    if (log2ProductPass(pass, y, b, out)) return out;
  }
  // Still undecided after 3072 bits means a value within about 2^-3000 (relative) of a
  // midpoint. There are some 2^141 distinct values (y's exponent only scales them), so
  // the closest any should come is about 2^-141 of a unit in the last place, 2^-205
  // relative; no proof bounds it, but should one ever get here it keeps the last
  // pass's rounding.
  return out;
}

ExtendedFields exp2MinusOne(ExtendedFields f) {
  ExtendedFields out;
  passesOfLastCall = 0;
  if (f.significand == 0) return out;
  for (int pass = firstPass; pass < kPasses; ++pass) {
    passesOfLastCall = pass + 1;
    if (exp2MinusOnePass(pass, f, out)) return out;
  }
  return out;  // as for log2Product
}

}  // namespace quentale
