// The correctly rounded power kernels against MPFR: random operands over the whole range,
// bases next to 1, powers of two whose products need rounding, the extremes of y and f, and
// operands built to land next to a midpoint between two 64-bit neighbours, and the fixed
// cases every machine must reproduce. The long run (disabled by default) does the same
// with millions of operands:
//   arithmetic_tests --gtest_also_run_disabled_tests --gtest_filter='*LongRun*'
#include "arithmetic/power_kernel.h"

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

// MPFR declares its functions on intmax_t only when asked.
#define MPFR_USE_INTMAX_T 1
#include <gmp.h>
#include <gtest/gtest.h>
#include <mpfr.h>

#include "arithmetic/power_kernel_cases.h"

namespace quentale {
namespace {

constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;

class MpfrNumber {
 public:
  explicit MpfrNumber(mpfr_prec_t precision) { mpfr_init2(value_, precision); }
  ~MpfrNumber() { mpfr_clear(value_); }
  MpfrNumber(const MpfrNumber&) = delete;
  MpfrNumber& operator=(const MpfrNumber&) = delete;
  mpfr_ptr get() { return value_; }

 private:
  mpfr_t value_;
};

class Integer {
 public:
  Integer() { mpz_init(value_); }
  ~Integer() { mpz_clear(value_); }
  Integer(const Integer&) = delete;
  Integer& operator=(const Integer&) = delete;
  mpz_ptr get() { return value_; }

 private:
  mpz_t value_;
};

void setFields(mpfr_ptr x, ExtendedFields v) {
  mpfr_set_uj_2exp(x, v.significand, v.exponent - 63, MPFR_RNDN);
  if (v.negative) mpfr_neg(x, x, MPFR_RNDN);
}

// x must hold at most 64 significant bits.
ExtendedFields fieldsOf(mpfr_ptr x) {
  ExtendedFields v;
  if (mpfr_zero_p(x)) return v;
  MpfrNumber scaled(64);
  mpfr_exp_t e = mpfr_get_exp(x);
  mpfr_mul_2si(scaled.get(), x, 64 - e, MPFR_RNDN);
  v.negative = mpfr_sgn(x) < 0;
  mpfr_abs(scaled.get(), scaled.get(), MPFR_RNDN);
  v.significand = mpfr_get_uj(scaled.get(), MPFR_RNDN);
  v.exponent = static_cast<std::int32_t>(e - 1);
  return v;
}

// y * log2(b) rounded once: an exact product for a power of two, otherwise rounded at a
// precision that MPFR shows to be enough (the error of two roundings at p bits is below
// 2^(E - p + 1)).
ExtendedFields referenceLog2Product(ExtendedFields y, ExtendedFields b) {
  MpfrNumber result(64);
  if (b.significand == kIntegerBit) {
    MpfrNumber exact(128);
    setFields(exact.get(), y);
    mpfr_mul_si(exact.get(), exact.get(), b.exponent, MPFR_RNDN);
    mpfr_set(result.get(), exact.get(), MPFR_RNDN);
    return fieldsOf(result.get());
  }
  for (mpfr_prec_t precision = 256;; precision *= 2) {
    MpfrNumber yValue(64), bValue(64), t(precision);
    setFields(yValue.get(), y);
    setFields(bValue.get(), b);
    mpfr_log2(t.get(), bValue.get(), MPFR_RNDN);
    mpfr_mul(t.get(), t.get(), yValue.get(), MPFR_RNDN);
    if (mpfr_can_round(t.get(), precision - 1, MPFR_RNDN, MPFR_RNDZ, 65)) {
      mpfr_set(result.get(), t.get(), MPFR_RNDN);
      return fieldsOf(result.get());
    }
  }
}

// MPFR's 2^x - 1 is itself correctly rounded.
ExtendedFields referenceExp2MinusOne(ExtendedFields f) {
  MpfrNumber fValue(64), result(64);
  setFields(fValue.get(), f);
  mpfr_exp2m1(result.get(), fValue.get(), MPFR_RNDN);
  return fieldsOf(result.get());
}

std::string text(ExtendedFields v) {
  char buffer[80];
  std::snprintf(buffer, sizeof buffer, "%c0x%016llX*2^(%d-63)", v.negative ? '-' : '+',
                static_cast<unsigned long long>(v.significand), static_cast<int>(v.exponent));
  return buffer;
}

class PowerKernelTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    mpfr_set_emin(mpfr_get_emin_min());
    mpfr_set_emax(mpfr_get_emax_max());
  }

  static void expectLog2Product(ExtendedFields y, ExtendedFields b) {
    ExtendedFields expected = referenceLog2Product(y, b);
    EXPECT_EQ(log2Product(y, b), expected)
        << "y " << text(y) << ", b " << text(b) << ": got " << text(log2Product(y, b))
        << ", expected " << text(expected);
  }

  static void expectExp2MinusOne(ExtendedFields f) {
    ExtendedFields expected = referenceExp2MinusOne(f);
    EXPECT_EQ(exp2MinusOne(f), expected)
        << "f " << text(f) << ": got " << text(exp2MinusOne(f)) << ", expected " << text(expected);
  }
};

ExtendedFields value(std::uint64_t significand, std::int32_t exponent, bool negative = false) {
  return {negative, exponent, significand};
}

struct RandomOperands {
  explicit RandomOperands(std::uint64_t seed) : engine(seed) {}

  std::uint64_t significand() { return engine() | kIntegerBit; }
  ExtendedFields normal(std::int32_t lowest, std::int32_t highest, bool anySign) {
    std::uniform_int_distribution<std::int32_t> exponent(lowest, highest);
    return {anySign && (engine() & 1) != 0, exponent(engine), significand()};
  }
  // A base spread over the whole range, with a share next to 1 and a share of powers of two.
  ExtendedFields base() {
    switch (engine() % 8) {
      case 0:
        return value(kIntegerBit + (engine() >> (1 + engine() % 63)), 0);
      case 1:
        return value(~std::uint64_t{0} - (engine() >> (1 + engine() % 63)), -1);
      case 2:
        return value(kIntegerBit, exponentOf());
      default:
        return normal(-16382, 16383, false);
    }
  }
  std::int32_t exponentOf() {
    return std::uniform_int_distribution<std::int32_t>(-16382, 16383)(engine);
  }
  // f in (0, 1/2], most with exponents near the top but some down to 2^-16382.
  ExtendedFields fraction() {
    std::int32_t lowest = engine() % 4 == 0 ? -16382 : -70;
    ExtendedFields f = normal(lowest, -1, false);
    if (f.exponent == -1) f.significand = kIntegerBit;  // 1/2 is the only value of that binade
    return f;
  }

  std::mt19937_64 engine;
};

TEST_F(PowerKernelTest, ExactCases) {
  EXPECT_EQ(log2Product(value(kIntegerBit, 5), value(kIntegerBit, 0)), ExtendedFields{});
  EXPECT_EQ(log2Product(value(0xABCDEF0123456789u, -300, true), value(kIntegerBit, 0)),
            ExtendedFields{});
  EXPECT_EQ(exp2MinusOne(ExtendedFields{}), ExtendedFields{});
  EXPECT_EQ(lastKernelPasses(), 0);
  // 3 * log2(2^-4) = -12; 0.5 * log2(2^16383) = 8191.5; 2^16383 * log2(2^-16382).
  EXPECT_EQ(log2Product(value(0xC000000000000000u, 1), value(kIntegerBit, -4)),
            value(0xC000000000000000u, 3, true));
  EXPECT_EQ(log2Product(value(kIntegerBit, -1), value(kIntegerBit, 16383)),
            value(0xFFFC000000000000u, 12));
  EXPECT_EQ(log2Product(value(kIntegerBit, 16383), value(kIntegerBit, -16382)),
            value(0xFFF8000000000000u, 16383 + 13, true));
}

// y * e for b = 2^e needs up to 79 bits: ties go to even, carries reach the next binade.
TEST_F(PowerKernelTest, PowersOfTwoRoundTheExactProduct) {
  // 3 * (2^64 - 1) = 2^65 + 2^64 - 3: two bits dropped, 01 below half, rounds down.
  EXPECT_EQ(log2Product(value(~std::uint64_t{0}, 0), value(kIntegerBit, 3)),
            value(0xBFFFFFFFFFFFFFFFu, 2));
  // 3 * (2^63 + 1) = 3 * 2^63 + 3: one bit dropped, a tie, to even (up).
  EXPECT_EQ(log2Product(value(kIntegerBit + 1, 0), value(kIntegerBit, 3)),
            value(0xC000000000000002u, 1));
  // 3 * (2^63 + 3) = 3 * 2^63 + 9: a tie to even (down).
  EXPECT_EQ(log2Product(value(kIntegerBit + 3, 0), value(kIntegerBit, 3)),
            value(0xC000000000000004u, 1));
  for (std::int32_t e : {3, 5, 7, 255, 16383, -16381, -16382, -3})
    for (std::uint64_t s : {~std::uint64_t{0}, kIntegerBit + 1, kIntegerBit + 3,
                            0xAAAAAAAAAAAAAAABu, 0xFFFFFFFFFFFFFFF5u})
      expectLog2Product(value(s, 20, true), value(kIntegerBit, e));
  RandomOperands random(7);
  for (int i = 0; i < 20000; ++i)
    expectLog2Product(random.normal(-16382, 16383, true), value(kIntegerBit, random.exponentOf()));
}

TEST_F(PowerKernelTest, BasesNextToOneKeepTheirRelativeAccuracy) {
  for (std::uint64_t k : {std::uint64_t{1}, std::uint64_t{2}, std::uint64_t{3},
                          std::uint64_t{1} << 20, std::uint64_t{1} << 40})
    for (ExtendedFields y : {value(kIntegerBit, 0), value(~std::uint64_t{0}, 16383, true),
                             value(0xB17217F7D1CF79ABu, -16382), value(0x8000000000000001u, 63)}) {
      expectLog2Product(y, value(kIntegerBit + k, 0));             // 1 + k 2^-63
      expectLog2Product(y, value(~std::uint64_t{0} - k + 1, -1));  // 1 - k 2^-64
    }
  // The smallest logarithms: log2(1 + 2^-63) and log2(1 - 2^-64).
  EXPECT_EQ(log2Product(value(kIntegerBit, 0), value(kIntegerBit + 1, 0)),
            referenceLog2Product(value(kIntegerBit, 0), value(kIntegerBit + 1, 0)));
  EXPECT_EQ(log2Product(value(kIntegerBit, 0), value(kIntegerBit + 1, 0)).exponent, -63);
  EXPECT_TRUE(log2Product(value(kIntegerBit, 0), value(~std::uint64_t{0}, -1)).negative);
}

TEST_F(PowerKernelTest, ExtremeOperands) {
  const std::uint64_t top = ~std::uint64_t{0};
  for (ExtendedFields y : {value(kIntegerBit, -16382), value(top, 16383), value(top, -16382, true)})
    for (ExtendedFields b :
         {value(kIntegerBit, -16382 + 0) /* power of two */, value(top, 16383),
          value(kIntegerBit + 1, -16382), value(0xB504F333F9DE6484u, 0),
          value(0xB504F333F9DE6485u, 0), value(0xB504F333F9DE6485u, -1), value(top, 0)})
      expectLog2Product(y, b);
  // f: the smallest normal, 1/2, the largest below 1/2, just above 2^-64 and 2^-192.
  for (ExtendedFields f : {value(kIntegerBit, -16382), value(top, -16382), value(kIntegerBit, -1),
                           value(top, -2), value(kIntegerBit + 1, -64), value(top, -193),
                           value(kIntegerBit, -128), value(0xC000000000000000u, -3)})
    expectExp2MinusOne(f);
}

TEST_F(PowerKernelTest, RandomOperandsOverTheWholeRange) {
  RandomOperands random(20261231);
  for (int i = 0; i < 100000; ++i)
    expectLog2Product(random.normal(-16382, 16383, true), random.base());
  for (int i = 0; i < 100000; ++i) expectLog2Product(random.normal(-70, 20, true), random.base());
  for (int i = 0; i < 200000; ++i) expectExp2MinusOne(random.fraction());
}

// Every pass on its own gives the same roundings: the longer ones, with their own
// constants and tables, are otherwise reached only by the rare operand.
TEST_F(PowerKernelTest, EveryPassRoundsCorrectly) {
  RandomOperands random(31);
  for (int pass = 1; pass < 5; ++pass) {
    setFirstKernelPass(pass);
    int count = 4000 >> pass;
    for (int i = 0; i < count; ++i) {
      expectLog2Product(random.normal(-16382, 16383, true), random.base());
      expectExp2MinusOne(random.fraction());
    }
    expectLog2Product(value(kIntegerBit, 0), value(kIntegerBit + 1, 0));
    expectExp2MinusOne(value(kIntegerBit, -1));
    expectExp2MinusOne(value(kIntegerBit, -16382));
    EXPECT_EQ(lastKernelPasses(), pass + 1);
  }
  setFirstKernelPass(0);
}

// The y in [lowest, highest] whose y * alpha has its fraction nearest 1/2: the lattice of
// (y W, y A - p 2^256), A = alpha 2^256, reduced by Lagrange's algorithm; the lattice point
// nearest (centre W, 2^255) by rounding its coordinates, then its neighbours in the range.
std::uint64_t nearestToMidpoint(mpfr_ptr alpha, std::uint64_t lowest, std::uint64_t highest) {
  constexpr int kScale = 256;
  int rangeBits = 0;
  while (rangeBits < 64 && ((highest - lowest) >> rangeBits) > 1) ++rangeBits;
  Integer a, w, b1x, b1y, b2x, b2y;
  MpfrNumber scaled(mpfr_get_prec(alpha));
  mpfr_mul_2si(scaled.get(), alpha, kScale, MPFR_RNDN);
  mpfr_get_z(a.get(), scaled.get(), MPFR_RNDN);
  mpz_ui_pow_ui(w.get(), 2, static_cast<unsigned long>(kScale - 2 * (rangeBits - 3)));
  mpz_set(b1x.get(), w.get());
  mpz_set(b1y.get(), a.get());
  mpz_set_ui(b2x.get(), 0);
  mpz_ui_pow_ui(b2y.get(), 2, kScale);
  auto norm = [&](mpz_ptr out, mpz_ptr x, mpz_ptr y) {
    Integer s;
    mpz_mul(out, x, x);
    mpz_mul(s.get(), y, y);
    mpz_add(out, out, s.get());
  };
  for (;;) {
    Integer n1, n2, dot, s, mu;
    norm(n1.get(), b1x.get(), b1y.get());
    norm(n2.get(), b2x.get(), b2y.get());
    if (mpz_cmp(n1.get(), n2.get()) > 0) {
      mpz_swap(b1x.get(), b2x.get());
      mpz_swap(b1y.get(), b2y.get());
      mpz_swap(n1.get(), n2.get());
    }
    mpz_mul(dot.get(), b1x.get(), b2x.get());
    mpz_mul(s.get(), b1y.get(), b2y.get());
    mpz_add(dot.get(), dot.get(), s.get());
    // mu = round(dot / n1)
    mpz_mul_2exp(dot.get(), dot.get(), 1);
    mpz_add(dot.get(), dot.get(), n1.get());
    mpz_mul_2exp(s.get(), n1.get(), 1);
    mpz_fdiv_q(mu.get(), dot.get(), s.get());
    if (mpz_sgn(mu.get()) == 0) break;
    mpz_submul(b2x.get(), mu.get(), b1x.get());
    mpz_submul(b2y.get(), mu.get(), b1y.get());
  }
  // Coordinates of the target in the reduced basis, rounded.
  Integer tx, ty, det, c1, c2, s;
  mpz_set_ui(tx.get(), lowest / 2 + highest / 2);
  mpz_mul(tx.get(), tx.get(), w.get());
  mpz_ui_pow_ui(ty.get(), 2, kScale - 1);
  mpz_mul(det.get(), b1x.get(), b2y.get());
  mpz_submul(det.get(), b1y.get(), b2x.get());
  mpz_mul(c1.get(), tx.get(), b2y.get());
  mpz_submul(c1.get(), ty.get(), b2x.get());
  mpz_mul(c2.get(), b1x.get(), ty.get());
  mpz_submul(c2.get(), b1y.get(), tx.get());
  if (mpz_sgn(det.get()) < 0) {
    mpz_neg(det.get(), det.get());
    mpz_neg(c1.get(), c1.get());
    mpz_neg(c2.get(), c2.get());
  }
  for (mpz_ptr c : {c1.get(), c2.get()}) {
    mpz_mul_2exp(c, c, 1);
    mpz_add(c, c, det.get());
    mpz_mul_2exp(s.get(), det.get(), 1);
    mpz_fdiv_q(c, c, s.get());
  }
  // The best y among the neighbouring lattice points inside the range.
  std::uint64_t best = lowest;
  Integer bestDistance;
  mpz_set_si(bestDistance.get(), -1);
  for (int i = -3; i <= 3; ++i)
    for (int j = -3; j <= 3; ++j) {
      Integer k1, k2, x, y, d;
      mpz_add_ui(k1.get(), c1.get(), 3);
      mpz_sub_ui(k1.get(), k1.get(), static_cast<unsigned long>(3 - i));
      mpz_add_ui(k2.get(), c2.get(), 3);
      mpz_sub_ui(k2.get(), k2.get(), static_cast<unsigned long>(3 - j));
      mpz_mul(x.get(), k1.get(), b1x.get());
      mpz_addmul(x.get(), k2.get(), b2x.get());
      mpz_mul(y.get(), k1.get(), b1y.get());
      mpz_addmul(y.get(), k2.get(), b2y.get());
      mpz_fdiv_q(x.get(), x.get(), w.get());
      if (mpz_sgn(x.get()) < 0 || mpz_sizeinbase(x.get(), 2) > 64) continue;
      std::uint64_t candidate = mpz_getlimbn(x.get(), 0);
      if (candidate < lowest || candidate > highest) continue;
      mpz_sub(d.get(), y.get(), ty.get());
      mpz_abs(d.get(), d.get());
      if (mpz_sgn(bestDistance.get()) < 0 || mpz_cmp(d.get(), bestDistance.get()) < 0) {
        mpz_set(bestDistance.get(), d.get());
        best = candidate;
      }
    }
  return best;
}

// log2 of the distance, in units of the 64th bit, from the exact value to the nearest
// midpoint between two 64-bit neighbours.
double midpointDistanceBits(mpfr_ptr exact) {
  MpfrNumber scaled(mpfr_get_prec(exact));
  mpfr_abs(scaled.get(), exact, MPFR_RNDN);
  mpfr_mul_2si(scaled.get(), scaled.get(), 64 - mpfr_get_exp(exact), MPFR_RNDN);
  mpfr_frac(scaled.get(), scaled.get(), MPFR_RNDN);
  mpfr_sub_d(scaled.get(), scaled.get(), 0.5, MPFR_RNDN);
  mpfr_abs(scaled.get(), scaled.get(), MPFR_RNDN);
  if (mpfr_zero_p(scaled.get())) return -1e9;
  mpfr_log2(scaled.get(), scaled.get(), MPFR_RNDN);
  return mpfr_get_d(scaled.get(), MPFR_RNDN);
}

// The significand y that puts y * c (c > 0) nearest a midpoint of the 64-bit grid, the
// product staying in one binade.
std::uint64_t hardSignificand(mpfr_ptr c, int part = 0, int parts = 1) {
  MpfrNumber alpha(mpfr_get_prec(c));
  mpfr_mul_2si(alpha.get(), c, 1 - mpfr_get_exp(c), MPFR_RNDN);  // in [1, 2)
  MpfrNumber bound(mpfr_get_prec(c));
  std::uint64_t lowest = kIntegerBit, highest = ~std::uint64_t{0};
  if (mpfr_cmp_d(alpha.get(), 1.5) > 0) {
    mpfr_div_2ui(alpha.get(), alpha.get(), 1, MPFR_RNDN);
    mpfr_ui_div(bound.get(), 1, alpha.get(), MPFR_RNDU);
    mpfr_mul_2ui(bound.get(), bound.get(), 63, MPFR_RNDU);
    lowest = mpfr_get_uj(bound.get(), MPFR_RNDU) + 1;
  } else {
    mpfr_ui_div(bound.get(), 1, alpha.get(), MPFR_RNDD);
    mpfr_mul_2ui(bound.get(), bound.get(), 64, MPFR_RNDD);
    highest = mpfr_get_uj(bound.get(), MPFR_RNDD) - 1;
  }
  std::uint64_t width = (highest - lowest) / static_cast<std::uint64_t>(parts);
  lowest += width * static_cast<std::uint64_t>(part);
  return nearestToMidpoint(alpha.get(), lowest, lowest + width);
}

struct HardCaseSummary {
  double closest = 0;  // log2 of the smallest midpoint distance, in units of the 64th bit
  int retried = 0;     // cases that needed a second pass
};

HardCaseSummary checkHardLog2Products(const std::vector<ExtendedFields>& bases, bool verbose) {
  HardCaseSummary summary;
  std::mt19937_64 engine(99);
  for (ExtendedFields b : bases) {
    MpfrNumber bValue(64), l(512), t(512);
    setFields(bValue.get(), b);
    mpfr_log2(l.get(), bValue.get(), MPFR_RNDN);
    mpfr_abs(t.get(), l.get(), MPFR_RNDN);
    ExtendedFields y = value(hardSignificand(t.get()),
                             static_cast<std::int32_t>(engine() % 200) - 100, (engine() & 1) != 0);
    MpfrNumber yValue(64);
    setFields(yValue.get(), y);
    mpfr_mul(t.get(), l.get(), yValue.get(), MPFR_RNDN);
    double distance = midpointDistanceBits(t.get());
    ExtendedFields got = log2Product(y, b);
    int passes = lastKernelPasses();
    ExtendedFields expected = referenceLog2Product(y, b);
    EXPECT_EQ(got, expected) << "y " << text(y) << ", b " << text(b);
    if (distance < summary.closest) summary.closest = distance;
    if (passes > 1) ++summary.retried;
    if (verbose)
      std::printf("  y %s  b %s  midpoint distance 2^%.1f  passes %d\n", text(y).c_str(),
                  text(b).c_str(), distance, passes);
  }
  return summary;
}

HardCaseSummary checkHardExp2MinusOnes(int count, bool verbose) {
  // For f below 2^-300, 2^f - 1 = f ln 2 (1 + 2^-300 or less): a significand that puts
  // f ln 2 next to a midpoint puts 2^f - 1 there too.
  HardCaseSummary summary;
  std::mt19937_64 engine(77);
  MpfrNumber ln2(512);
  mpfr_const_log2(ln2.get(), MPFR_RNDN);
  for (int i = 0; i < count; ++i) {
    ExtendedFields f = value(hardSignificand(ln2.get(), i, count),
                             -300 - static_cast<std::int32_t>(engine() % 16000));
    MpfrNumber fValue(64), exact(512);
    setFields(fValue.get(), f);
    mpfr_exp2m1(exact.get(), fValue.get(), MPFR_RNDN);
    double distance = midpointDistanceBits(exact.get());
    ExtendedFields got = exp2MinusOne(f);
    int passes = lastKernelPasses();
    EXPECT_EQ(got, referenceExp2MinusOne(f)) << "f " << text(f);
    if (distance < summary.closest) summary.closest = distance;
    if (passes > 1) ++summary.retried;
    if (verbose)
      std::printf("  f %s  midpoint distance 2^%.1f  passes %d\n", text(f).c_str(), distance,
                  passes);
  }
  return summary;
}

ExtendedFields nextToOne(std::uint64_t k, bool below) {
  return below ? value(~std::uint64_t{0} - k + 1, -1) : value(kIntegerBit + k, 0);
}

TEST_F(PowerKernelTest, OperandsNextToAMidpoint) {
  // Bases next to 1 (where the first pass has the fewest bits to spare, so that some of
  // these need the second), then bases anywhere.
  std::vector<ExtendedFields> bases;
  for (std::uint64_t k = 1; k <= 12; ++k) {
    bases.push_back(nextToOne(k, false));
    bases.push_back(nextToOne(k, true));
  }
  RandomOperands random(5);
  for (int i = 0; i < 24; ++i) bases.push_back(random.normal(-16382, 16383, false));
  HardCaseSummary products = checkHardLog2Products(bases, false);
  EXPECT_LT(products.closest, -55.0);
  EXPECT_GT(products.retried, 0);
  HardCaseSummary exponentials = checkHardExp2MinusOnes(24, false);
  EXPECT_LT(exponentials.closest, -55.0);
}

// The fixed cases' expected results are MPFR's, operand by operand.
TEST_F(PowerKernelTest, FixedCasesAgreeWithMpfr) {
  using namespace power_kernel_cases;
  for (const Log2ProductCase& c : kLog2ProductCases)
    EXPECT_EQ(referenceLog2Product(c.y, c.b), c.expected) << c.what;
  for (const Exp2MinusOneCase& c : kExp2MinusOneCases)
    EXPECT_EQ(referenceExp2MinusOne(c.f), c.expected) << c.what;
  SpreadOperands operands;
  for (int pass = 0; pass < 5; ++pass) {
    setFirstKernelPass(pass);
    for (int i = 0; i < kSpreadCounts[pass]; ++i) {
      ExtendedFields y = operands.y();
      ExtendedFields b = operands.b();
      expectLog2Product(y, b);
      expectExp2MinusOne(operands.f());
    }
  }
  setFirstKernelPass(0);
}

TEST_F(PowerKernelTest, DISABLED_LongRun) {
  std::uint64_t seed = std::random_device{}();
  std::printf("seed %llu\n", static_cast<unsigned long long>(seed));
  RandomOperands random(seed);
  for (int i = 0; i < 3000000; ++i)
    expectLog2Product(random.normal(-16382, 16383, true), random.base());
  for (int i = 0; i < 2000000; ++i) expectLog2Product(random.normal(-70, 20, true), random.base());
  for (int i = 0; i < 5000000; ++i) expectExp2MinusOne(random.fraction());
  std::vector<ExtendedFields> bases;
  for (std::uint64_t k = 1; k <= 100; ++k) {
    bases.push_back(nextToOne(k, false));
    bases.push_back(nextToOne(k, true));
    bases.push_back(nextToOne(k << (k % 50), random.engine() & 1));
  }
  for (int i = 0; i < 300; ++i) bases.push_back(random.normal(-16382, 16383, false));
  std::printf("Hard cases of y * log2(b):\n");
  HardCaseSummary products = checkHardLog2Products(bases, true);
  std::printf("Hard cases of 2^f - 1:\n");
  HardCaseSummary exponentials = checkHardExp2MinusOnes(300, true);
  std::printf("closest y * log2(b): 2^%.1f, %d retried; closest 2^f - 1: 2^%.1f, %d retried\n",
              products.closest, products.retried, exponentials.closest, exponentials.retried);
}

}  // namespace
}  // namespace quentale
