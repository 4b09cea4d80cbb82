// power: the table of finite operands, the integer test, the limits of the core, the
// accuracy of the core, outcomes turned into errors under the caller's settings, and the
// settings and flags left behind.
#include "arithmetic/power.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "arithmetic/extended_values.h"
#include "arithmetic/float_settings.h"

namespace quentale {
namespace {

using namespace test_values;

constexpr ErrorLocation kPowerSite = codeSite(0x0311);

const char* name(PowerOutcome outcome) {
  switch (outcome) {
    case PowerOutcome::None:
      return "none";
    case PowerOutcome::Domain:
      return "Domain";
    case PowerOutcome::Singularity:
      return "Singularity";
    case PowerOutcome::Overflow:
      return "Overflow";
  }
  return "?";
}

class PowerTest : public ::testing::Test {
 protected:
  void SetUp() override { resetFloatUnit(); }
  void TearDown() override { resetFloatUnit(); }
};

// Results that must come out exactly, sign of zero included, and without an error under
// the standard settings.
TEST_F(PowerTest, ExactResults) {
  const struct {
    const char* shows;
    long double base;
    long double exponent;
    long double expected;
  } cases[] = {
      {"base 1, a payment count", 1.0L, -360.0L, 1.0L},
      {"base 1, a fraction", 1.0L, 0.5L, 1.0L},
      {"base 1, the largest finite exponent", 1.0L, kMax, 1.0L},
      {"base 1, the smallest normal exponent", 1.0L, -kMinNormal, 1.0L},
      {"1 + 2^-64 is 1, so a tiny rate gives 1", 1.0L + 0x1p-64L, -360.0L, 1.0L},
      {"0 ^ 0", 0.0L, 0.0L, 1.0L},
      {"-0 ^ -0", -0.0L, -0.0L, 1.0L},
      {"0 ^ 2", 0.0L, 2.0L, 0.0L},
      {"-0 ^ 3 is +0", -0.0L, 3.0L, 0.0L},
      {"a denormal base counts as zero", kDenormal, 2.0L, 0.0L},
      {"a denormal exponent counts as zero", 3.0L, kDenormal, 1.0L},
      {"b ^ -0 (a payment count of 0)", 1.0068333L, -0.0L, 1.0L},
      {"a negative base ^ 0", -2.0L, 0.0L, 1.0L},
      {"the largest value ^ 0", kMax, 0.0L, 1.0L},
      {"(-2) ^ 3", -2.0L, 3.0L, -8.0L},
      {"(-2) ^ 2", -2.0L, 2.0L, 4.0L},
      {"(-2) ^ -1", -2.0L, -1.0L, -0.5L},
      {"2 ^ 10", 2.0L, 10.0L, 1024.0L},
      {"4 ^ 0.5", 4.0L, 0.5L, 2.0L},
      {"2 ^ 200 stays in Extended", 2.0L, 200.0L, 0x1p200L},
      {"2 ^ 16383, the top binade", 2.0L, 16383.0L, 0x1p16383L},
      {"2 ^ -16382, the smallest normal value", 2.0L, -16382.0L, kMinNormal},
      {"2 ^ -16383 is below the normal range: +0", 2.0L, -16383.0L, 0.0L},
      {"2 ^ -16382.5 is below the normal range: +0", 2.0L, -16382.5L, 0.0L},
      {"2 ^ 16384 is beyond the range: +infinity, no error", 2.0L, 16384.0L, kInf},
      {"2 ^ 20000: +infinity, no error", 2.0L, 20000.0L, kInf},
      {"2 ^ 32767 is still inside the limit: +infinity, no error", 2.0L, 32767.0L, kInf},
      {"just below the 32767.5 limit: +infinity, no error", 2.0L, 32767.5L - 0x1p-48L, kInf},
      {"(-2) ^ 20001 scales to infinity, then takes the sign", -2.0L, 20001.0L, -kInf},
      {"(-2) ^ -20001 scales to zero, then takes the sign", -2.0L, -20001.0L, -0.0L},
      {"2 ^ -20000: +0, no error", 2.0L, -20000.0L, 0.0L},
      {"2 ^ -32767.5, at the limit: +0", 2.0L, -32767.5L, 0.0L},
      {"2 ^ -40000: +0, no error", 2.0L, -40000.0L, 0.0L},
      {"(-2) ^ -40001: a +0 from the limit keeps its sign", -2.0L, -40001.0L, 0.0L},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shows);
    Extended result = power(x(c.base), x(c.exponent), kPowerSite);
    EXPECT_TRUE(identical(result, c.expected))
        << "got " << hex(result.value()) << ", expected " << hex(c.expected);
  }
}

// The integer test reads the exponent's fields: (-1) ^ y is -1 for an odd y, 1 for an even
// one, and a Domain outcome otherwise.
TEST_F(PowerTest, IntegerTestOnTheExponent) {
  const struct {
    const char* shows;
    long double exponent;
    PowerOutcome outcome;
    long double expected;  // when the outcome is none
  } cases[] = {
      {"1 is odd", 1.0L, PowerOutcome::None, -1.0L},
      {"-3 is odd", -3.0L, PowerOutcome::None, -1.0L},
      {"2 is even", 2.0L, PowerOutcome::None, 1.0L},
      {"-360 is even", -360.0L, PowerOutcome::None, 1.0L},
      {"2^63 is even (no fraction bits left)", 0x1p63L, PowerOutcome::None, 1.0L},
      {"2^63 + 1 is odd (its units bit is the lowest)", 0x1p63L + 1.0L, PowerOutcome::None, -1.0L},
      {"2^64 - 1 is odd", 0x1p64L - 1.0L, PowerOutcome::None, -1.0L},
      {"2^64 and beyond never counts as an integer", 0x1p64L, PowerOutcome::Domain, 0},
      {"0.5: below 1 never counts as an integer", 0.5L, PowerOutcome::Domain, 0},
      {"-0.5", -0.5L, PowerOutcome::Domain, 0},
      {"1.5", 1.5L, PowerOutcome::Domain, 0},
      {"1 + 2^-63: only the lowest fraction bit set", 1.0L + 0x1p-63L, PowerOutcome::Domain, 0},
      {"2^62 + 0.5: the last fraction bit of its binade", 0x1p62L + 0.5L, PowerOutcome::Domain, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shows);
    PowerResult result = computePower(x(-1.0L), x(c.exponent));
    EXPECT_STREQ(name(result.outcome), name(c.outcome));
    if (c.outcome == PowerOutcome::None) {
      EXPECT_TRUE(identical(result.value, c.expected)) << "got " << hex(result.value.value());
    } else {
      EXPECT_TRUE(result.value.isNaN());
    }
  }
}

// The values that come with each outcome, before anything is raised.
TEST_F(PowerTest, OutcomesAndTheirValues) {
  const struct {
    const char* shows;
    long double base;
    long double exponent;
    PowerOutcome outcome;
  } cases[] = {
      {"zero base, negative exponent: +infinity", 0.0L, -1.0L, PowerOutcome::Singularity},
      {"-0 base, negative exponent: +infinity", -0.0L, -360.0L, PowerOutcome::Singularity},
      {"denormal base, negative exponent: +infinity", -kDenormal, -2.0L, PowerOutcome::Singularity},
      {"t at the 32767.5 limit: +infinity", 2.0L, 32767.5L, PowerOutcome::Overflow},
      {"2 ^ 40000: +infinity", 2.0L, 40000.0L, PowerOutcome::Overflow},
      {"0.5 ^ -40000, t positive: +infinity", 0.5L, -40000.0L, PowerOutcome::Overflow},
      {"(-2) ^ 40001: the limit's +infinity keeps its sign", -2.0L, 40001.0L,
       PowerOutcome::Overflow},
      {"the largest value squared", kMax, 2.0L, PowerOutcome::Overflow},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shows);
    PowerResult result = computePower(x(c.base), x(c.exponent));
    EXPECT_STREQ(name(result.outcome), name(c.outcome));
    EXPECT_TRUE(identical(result.value, kInf)) << "got " << hex(result.value.value());
  }

  PowerResult domain = computePower(x(-2.0L), x(0.5L));
  EXPECT_EQ(domain.outcome, PowerOutcome::Domain);
  // The indefinite NaN: sign set, two top significand bits set.
  EXPECT_TRUE(domain.value.signBit());
  EXPECT_EQ(domain.value.biasedExponent(), 0x7FFF);
  EXPECT_EQ(domain.value.significand(), 0xC000000000000000u);
}

TEST_F(PowerTest, StandardSettingsRaiseEveryOutcomeAndNaNOperand) {
  const struct {
    const char* shows;
    long double base;
    long double exponent;
    std::uint16_t code;
  } cases[] = {
      {"0 ^ -1 (a rate of -1200)", 0.0L, -1.0L, error_code::kIllegalFunctionCall},
      {"0 ^ -360", 0.0L, -360.0L, error_code::kIllegalFunctionCall},
      {"(-2) ^ 0.5", -2.0L, 0.5L, error_code::kIllegalFunctionCall},
      {"(-2) ^ 2^64", -2.0L, 0x1p64L, error_code::kIllegalFunctionCall},
      {"(-0.5) ^ -349.5", -0.5L, -349.5L, error_code::kIllegalFunctionCall},
      {"2 ^ 40000", 2.0L, 40000.0L, error_code::kOverflow},
      {"2 ^ 32767.5, exactly at the limit", 2.0L, 32767.5L, error_code::kOverflow},
      {"(-2) ^ 40001", -2.0L, 40001.0L, error_code::kOverflow},
      {"a NaN base is an invalid operation", kNaN, 2.0L, error_code::kOverflow},
      {"a NaN exponent is an invalid operation", 2.0L, kNaN, error_code::kOverflow},
      {"even with base 1", 1.0L, kNaN, error_code::kOverflow},
      {"even with a zero exponent", kNaN, 0.0L, error_code::kOverflow},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shows);
    try {
      power(x(c.base), x(c.exponent), kPowerSite);
      ADD_FAILURE() << "no error raised";
    } catch (const RunTimeError& error) {
      EXPECT_EQ(error.code(), c.code);
      EXPECT_EQ(error.location(), kPowerSite);
    }
    // The settings are back before the error leaves power.
    EXPECT_EQ(currentFloatSettings(), standardFloatSettings());
    EXPECT_EQ(stickyFloatFlags(), 0u);
  }
}

TEST_F(PowerTest, EachCallIsBlamedAtItsOwnSite) {
  const ErrorLocation first = codeSite(0x0400);
  const ErrorLocation second = codeSite(0x0410);
  try {
    power(x(0.0L), x(-5.0L), first);
    FAIL() << "no error raised";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.location(), first);
  }
  try {
    power(x(0.0L), x(-5.0L), second);
    FAIL() << "no error raised";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.location(), second);
  }
}

// Domain answers to the caller's invalid-operation mask; Singularity and Overflow to its
// overflow mask. With the relevant mask set the table's value comes back silently.
TEST_F(PowerTest, OutcomesFollowTheCallersMasks) {
  struct Case {
    const char* shows;
    bool invalidMasked;
    bool overflowMasked;
    long double base;
    long double exponent;
    bool raises;
  };
  const Case cases[] = {
      {"Domain, invalid masked: silent", true, false, -2.0L, 0.5L, false},
      {"Domain, only overflow masked: raised", false, true, -2.0L, 0.5L, true},
      {"Singularity, overflow masked: silent", false, true, 0.0L, -1.0L, false},
      {"Singularity, only invalid masked: raised", true, false, 0.0L, -1.0L, true},
      {"Overflow, overflow masked: silent", false, true, 2.0L, 40000.0L, false},
      {"Overflow, only invalid masked: raised", true, false, 2.0L, 40000.0L, true},
      {"NaN operand, invalid masked: silent", true, false, kNaN, 2.0L, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    FloatSettings callers = standardFloatSettings();
    callers.invalidOperationMasked = c.invalidMasked;
    callers.overflowMasked = c.overflowMasked;
    currentFloatSettings() = callers;
    bool raised = false;
    try {
      power(x(c.base), x(c.exponent), kPowerSite);
    } catch (const RunTimeError&) {
      raised = true;
    }
    EXPECT_EQ(raised, c.raises);
    EXPECT_EQ(currentFloatSettings(), callers);
  }
}

TEST_F(PowerTest, RestoresTheCallersSettingsAndClearsTheFlags) {
  FloatSettings callers = standardFloatSettings();
  callers.zeroDivideMasked = true;
  callers.precisionMasked = false;
  currentFloatSettings() = callers;
  stickyFloatFlags() = 0x3F;
  power(x(1.0068333L), x(-360.0L), kPowerSite);
  EXPECT_EQ(currentFloatSettings(), callers);
  EXPECT_EQ(stickyFloatFlags(), 0u);

  // A result beyond the range inside power sets no flag that outlives it.
  resetFloatUnit();
  EXPECT_TRUE(identical(power(x(2.0L), x(20000.0L), kPowerSite), kInf));
  EXPECT_EQ(currentFloatSettings(), standardFloatSettings());
  EXPECT_EQ(stickyFloatFlags(), 0u);
}

// Away from the exact cases the core is held to a few units in the last place. Rounding t
// once to 64 bits already costs up to about |t| * 2^-64 * ln 2 in relative terms, so the
// allowance grows with |t|.
TEST_F(PowerTest, CoreIsAccurate) {
  if (std::numeric_limits<long double>::digits != 64) GTEST_SKIP() << "needs the 80-bit format";
  const long double monthly = 1.0L + static_cast<long double>(Single::fromBits(0x3BDFEA27).value());
  const struct {
    const char* shows;
    long double base;
    long double exponent;
    long double reference;  // the exact power rounded to 64 bits
  } cases[] = {
      {"2 ^ 0.5: f = 0.5", 2.0L, 0.5L, 0xB504F333F9DE6484p-63L},
      {"2 ^ -0.5: f = -0.5, the reciprocal", 2.0L, -0.5L, 0xB504F333F9DE6484p-64L},
      {"2 ^ 1.5: n is the even 2, f = -0.5", 2.0L, 1.5L, 0xB504F333F9DE6484p-62L},
      {"2 ^ 2.5: n is the even 2, f = +0.5", 2.0L, 2.5L, 0xB504F333F9DE6484p-61L},
      {"10 ^ 3", 10.0L, 3.0L, 1000.0L},
      {"3 ^ -2", 3.0L, -2.0L, 0xE38E38E38E38E38Ep-67L},
      {"(1 + monthly rate) ^ -360", monthly, -360.0L, 0xB070DEFE4DBF036Dp-67L},
      {"(1 + monthly rate) ^ 12", monthly, 12.0L, 0x8AE64C2101FF8594p-63L},
      {"(1 + monthly rate) ^ -349", monthly, -349.0L, 0xBE2A7A4ABA54BA5Dp-67L},
      {"0.75 ^ 7.25", 0.75L, 7.25L, 0xFE6773514EACEC83p-67L},
      {"0.001 ^ 0.25", 0x83126E978D4FDF3Bp-73L, 0.25L, 0xB618871BB4F9F46Dp-66L},
      {"1.5 ^ 100", 1.5L, 100.0L, 0xB48CA794CE6ED0ADp-5L},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shows);
    long double result = power(x(c.base), x(c.exponent), kPowerSite).value();
    long double ulp = std::ldexp(1.0L, std::ilogb(c.reference) - 63);
    long double t = c.exponent * std::log2(c.base);
    EXPECT_LE(std::fabs(result - c.reference) / ulp, 4.0L + std::fabs(t))
        << "got " << hex(result) << ", expected " << hex(c.reference);
  }
}

// Infinite operands never reach power from the formulas; they must still give a defined
// value. They go through the same table and core: an infinite exponent is never an
// integer, and an infinite t meets the limits.
TEST_F(PowerTest, InfiniteOperandsGiveDefinedValues) {
  const struct {
    const char* shows;
    long double base;
    long double exponent;
    long double value;
    PowerOutcome outcome;
  } cases[] = {
      {"2 ^ +infinity", 2.0L, kInf, kInf, PowerOutcome::Overflow},
      {"2 ^ -infinity", 2.0L, -kInf, 0.0L, PowerOutcome::None},
      {"0.5 ^ +infinity", 0.5L, kInf, 0.0L, PowerOutcome::None},
      {"1 ^ infinity", 1.0L, kInf, 1.0L, PowerOutcome::None},
      {"0 ^ +infinity", 0.0L, kInf, 0.0L, PowerOutcome::None},
      {"0 ^ -infinity", 0.0L, -kInf, kInf, PowerOutcome::Singularity},
      {"infinity ^ 0", kInf, 0.0L, 1.0L, PowerOutcome::None},
      {"infinity ^ 2", kInf, 2.0L, kInf, PowerOutcome::Overflow},
      {"infinity ^ -2", kInf, -2.0L, 0.0L, PowerOutcome::None},
      {"-infinity ^ 3", -kInf, 3.0L, kInf, PowerOutcome::Overflow},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shows);
    PowerResult result = computePower(x(c.base), x(c.exponent));
    EXPECT_STREQ(name(result.outcome), name(c.outcome));
    EXPECT_TRUE(identical(result.value, c.value)) << "got " << hex(result.value.value());
  }
  PowerResult negative = computePower(x(-2.0L), x(kInf));
  EXPECT_EQ(negative.outcome, PowerOutcome::Domain);
}

}  // namespace
}  // namespace quentale
