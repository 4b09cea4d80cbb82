// power: the table of finite operands, the integer test, the limits of the core, the
// accuracy of the core, outcomes turned into errors under the caller's settings, and the
// settings and flags left behind.
#include "arithmetic/power.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "arithmetic/float_settings.h"
#include "support/extended_values.h"
#include "support/float_unit_test.h"

namespace quentale {
namespace {

using namespace test_support;

// The site passed to power by tests that don't compare sites with one another.
// StandardSettingsRaiseEveryOutcomeAndNaNOperand expects to find this same value in the location
// of the error it catches.
constexpr ErrorLocation kPowerSite = codeSite(0x0311);

// Each outcome has its own word, so comparing these strings with EXPECT_STREQ compares the
// outcomes themselves, and a failed check prints a readable word.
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
  // Reached only by a value outside the enumerators above. With no default label, a compiler can
  // still warn when a new outcome is added and not named here.
  return "?";
}

class PowerTest : public FloatUnitTest {};

// Results that must come out exactly, sign of zero included, and without an error under
// the standard settings.
TEST_F(PowerTest, ExactResults) {
  // Values a double can't hold are written as hex strings: 2^16383 is far beyond a double's range,
  // and the exponent just below 32767.5 needs more than 53 bits. The limit applies to t = y *
  // log2|b|. For (-2) ^ -20001, t is -20001, inside the limit, so the result is scaled to zero and
  // then negated to -0; for (-2) ^ -40001 the limit answers first and the zero stays +0.
  const struct {
    const char* shows;
    Value base;
    Value exponent;
    Value expected;
  } cases[] = {
      {"base 1, a payment count", 1.0, -360.0, 1.0},
      {"base 1, a fraction", 1.0, 0.5, 1.0},
      {"base 1, the largest finite exponent", 1.0, kMax, 1.0},
      {"base 1, the smallest normal exponent", 1.0, -kMinNormal, 1.0},
      {"1 + 2^-64 is 1, so a tiny rate gives 1", add(x(1.0), x(0x1p-64), kPowerSite), -360.0, 1.0},
      {"0 ^ 0", 0.0, 0.0, 1.0},
      {"-0 ^ -0", -0.0, -0.0, 1.0},
      {"0 ^ 2", 0.0, 2.0, 0.0},
      {"-0 ^ 3 is +0", -0.0, 3.0, 0.0},
      {"a denormal base counts as zero", kDenormal, 2.0, 0.0},
      {"a denormal exponent counts as zero", 3.0, kDenormal, 1.0},
      {"b ^ -0 (a payment count of 0)", 1.0068333, -0.0, 1.0},
      {"a negative base ^ 0", -2.0, 0.0, 1.0},
      {"the largest value ^ 0", kMax, 0.0, 1.0},
      {"(-2) ^ 3", -2.0, 3.0, -8.0},
      {"(-2) ^ 2", -2.0, 2.0, 4.0},
      {"(-2) ^ -1", -2.0, -1.0, -0.5},
      {"2 ^ 10", 2.0, 10.0, 1024.0},
      {"4 ^ 0.5", 4.0, 0.5, 2.0},
      {"2 ^ 200 stays in Extended", 2.0, 200.0, 0x1p200},
      {"2 ^ 16383, the top binade", 2.0, 16383.0, "0x1p16383"},
      {"2 ^ -16382, the smallest normal value", 2.0, -16382.0, kMinNormal},
      {"2 ^ -16383 is below the normal range: +0", 2.0, -16383.0, 0.0},
      {"2 ^ -16382.5 is below the normal range: +0", 2.0, -16382.5, 0.0},
      {"2 ^ 16384 is beyond the range: +infinity, no error", 2.0, 16384.0, kInf},
      {"2 ^ 20000: +infinity, no error", 2.0, 20000.0, kInf},
      {"2 ^ 32767 is still inside the limit: +infinity, no error", 2.0, 32767.0, kInf},
      {"just below the 32767.5 limit: +infinity, no error", 2.0, "0x7FFF.7FFFFFFFFFFFp0", kInf},
      {"(-2) ^ 20001 scales to infinity, then takes the sign", -2.0, 20001.0, -kInf},
      {"(-2) ^ -20001 scales to zero, then takes the sign", -2.0, -20001.0, -0.0},
      {"2 ^ -20000: +0, no error", 2.0, -20000.0, 0.0},
      {"2 ^ -32767.5, at the limit: +0", 2.0, -32767.5, 0.0},
      {"2 ^ -40000: +0, no error", 2.0, -40000.0, 0.0},
      {"(-2) ^ -40001: a +0 from the limit keeps its sign", -2.0, -40001.0, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shows);
    // There is no try block, so an error raised for a row fails the test. That is how "no error"
    // is checked for the rows that give infinity.
    Extended result = power(x(c.base), x(c.exponent), kPowerSite);
    // An ordinary == would take +0 and -0 as equal and miss the sign that several rows are about.
    EXPECT_TRUE(identical(result, c.expected))
        << "got " << hex(result) << ", expected " << hex(c.expected.extended);
  }
}

// The integer test reads the exponent's fields: (-1) ^ y is -1 for an odd y, 1 for an even
// one, and a Domain outcome otherwise.
TEST_F(PowerTest, IntegerTestOnTheExponent) {
  // Which significand bit is the units bit depends on the exponent's binade. At 2^63 the 64-bit
  // significand ends at the units bit, so 2^63 + 1 has its lowest bit set and is odd. At 2^62 one
  // fraction bit remains, and in 2^62 + 0.5 it is set, so that exponent is not an integer. The 0.0
  // in the Domain rows is never compared.
  const struct {
    const char* shows;
    Value exponent;
    PowerOutcome outcome;
    Value expected;  // when the outcome is none
  } cases[] = {
      {"1 is odd", 1.0, PowerOutcome::None, -1.0},
      {"-3 is odd", -3.0, PowerOutcome::None, -1.0},
      {"2 is even", 2.0, PowerOutcome::None, 1.0},
      {"-360 is even", -360.0, PowerOutcome::None, 1.0},
      {"2^63 is even (no fraction bits left)", 0x1p63, PowerOutcome::None, 1.0},
      {"2^63 + 1 is odd (its units bit is the lowest)", "0x8000000000000001p0", PowerOutcome::None,
       -1.0},
      {"2^64 - 1 is odd", "0xFFFFFFFFFFFFFFFFp0", PowerOutcome::None, -1.0},
      {"2^64 and beyond never counts as an integer", 0x1p64, PowerOutcome::Domain, 0.0},
      {"0.5: below 1 never counts as an integer", 0.5, PowerOutcome::Domain, 0.0},
      {"-0.5", -0.5, PowerOutcome::Domain, 0.0},
      {"1.5", 1.5, PowerOutcome::Domain, 0.0},
      {"1 + 2^-63: only the lowest fraction bit set", "0x1.0000000000000002p0",
       PowerOutcome::Domain, 0.0},
      {"2^62 + 0.5: the last fraction bit of its binade", "0x4000000000000000.8p0",
       PowerOutcome::Domain, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shows);
    // A base of -1 has magnitude 1, so only the sign can vary and the parity decision shows
    // directly. computePower returns the outcome as data, where power would raise Domain under the
    // standard settings.
    PowerResult result = computePower(x(-1.0), x(c.exponent));
    EXPECT_STREQ(name(result.outcome), name(c.outcome));
    if (c.outcome == PowerOutcome::None) {
      EXPECT_TRUE(identical(result.value, c.expected)) << "got " << hex(result.value);
    } else {
      // Only NaN-ness is checked here; OutcomesAndTheirValues pins down the exact fields of the
      // Domain value.
      EXPECT_TRUE(result.value.isNaN());
    }
  }
}

// The values that come with each outcome, before anything is raised.
TEST_F(PowerTest, OutcomesAndTheirValues) {
  // There is no column for the value because each row must give +infinity, even for a negative
  // base with an odd exponent. For the largest value squared, log2 of the base rounds to 16384, so
  // t is 32768 and passes the 32767.5 limit. In ExactResults 2 ^ 32767 stays below it and gives
  // infinity with no outcome.
  const struct {
    const char* shows;
    Value base;
    Value exponent;
    PowerOutcome outcome;
  } cases[] = {
      {"zero base, negative exponent: +infinity", 0.0, -1.0, PowerOutcome::Singularity},
      {"-0 base, negative exponent: +infinity", -0.0, -360.0, PowerOutcome::Singularity},
      {"denormal base, negative exponent: +infinity", -kDenormal, -2.0, PowerOutcome::Singularity},
      {"t at the 32767.5 limit: +infinity", 2.0, 32767.5, PowerOutcome::Overflow},
      {"2 ^ 40000: +infinity", 2.0, 40000.0, PowerOutcome::Overflow},
      {"0.5 ^ -40000, t positive: +infinity", 0.5, -40000.0, PowerOutcome::Overflow},
      {"(-2) ^ 40001: the limit's +infinity keeps its sign", -2.0, 40001.0, PowerOutcome::Overflow},
      {"the largest value squared", kMax, 2.0, PowerOutcome::Overflow},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shows);
    PowerResult result = computePower(x(c.base), x(c.exponent));
    EXPECT_STREQ(name(result.outcome), name(c.outcome));
    EXPECT_TRUE(identical(result.value, kInf)) << "got " << hex(result.value);
  }

  // Checked field by field, since a NaN compares unequal even to itself.
  PowerResult domain = computePower(x(-2.0), x(0.5));
  EXPECT_EQ(domain.outcome, PowerOutcome::Domain);
  // The indefinite NaN: sign set, two top significand bits set.
  EXPECT_TRUE(domain.value.signBit());
  // The sign is not part of this field: a negative NaN still reads 0x7FFF here, not 0xFFFF.
  EXPECT_EQ(domain.value.biasedExponent(), 0x7FFF);
  EXPECT_EQ(domain.value.significand(), 0xC000000000000000u);
}

TEST_F(PowerTest, StandardSettingsRaiseEveryOutcomeAndNaNOperand) {
  // Domain and Singularity share one error code, while Overflow and the invalid operation of a NaN
  // operand share the other. The last two rows fix the order of the tests: NaN operands are dealt
  // with before the shortcuts for base 1 and exponent 0, unlike C's pow, which returns 1 for both.
  const struct {
    const char* shows;
    Value base;
    Value exponent;
    std::uint16_t code;
  } cases[] = {
      {"0 ^ -1 (a rate of -1200)", 0.0, -1.0, error_code::kIllegalFunctionCall},
      {"0 ^ -360", 0.0, -360.0, error_code::kIllegalFunctionCall},
      {"(-2) ^ 0.5", -2.0, 0.5, error_code::kIllegalFunctionCall},
      {"(-2) ^ 2^64", -2.0, 0x1p64, error_code::kIllegalFunctionCall},
      {"(-0.5) ^ -349.5", -0.5, -349.5, error_code::kIllegalFunctionCall},
      {"2 ^ 40000", 2.0, 40000.0, error_code::kOverflow},
      {"2 ^ 32767.5, exactly at the limit", 2.0, 32767.5, error_code::kOverflow},
      {"(-2) ^ 40001", -2.0, 40001.0, error_code::kOverflow},
      {"a NaN base is an invalid operation", kNaN, 2.0, error_code::kOverflow},
      {"a NaN exponent is an invalid operation", 2.0, kNaN, error_code::kOverflow},
      {"even with base 1", 1.0, kNaN, error_code::kOverflow},
      {"even with a zero exponent", kNaN, 0.0, error_code::kOverflow},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shows);
    try {
      power(x(c.base), x(c.exponent), kPowerSite);
      // ADD_FAILURE, unlike FAIL, doesn't return from the test, so the settings and flags are
      // still checked for this row and the later rows still run.
      ADD_FAILURE() << "no error raised";
    } catch (const RunTimeError& error) {
      EXPECT_EQ(error.code(), c.code);
      EXPECT_EQ(error.location(), kPowerSite);
    }
    // The settings are back before the error leaves power.
    EXPECT_EQ(currentFloatSettings(), standardFloatSettings());
    // Flags set while the error was being produced must not reach the caller either.
    EXPECT_EQ(stickyFloatFlags(), 0u);
  }
}

// Both calls use the same operands, so the reported location can only differ through the site
// argument. A location kept from the first call would pass the first check and fail the second.
TEST_F(PowerTest, EachCallIsBlamedAtItsOwnSite) {
  const ErrorLocation first = codeSite(0x0400);
  const ErrorLocation second = codeSite(0x0410);
  try {
    power(x(0.0), x(-5.0), first);
    FAIL() << "no error raised";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.location(), first);
  }
  try {
    power(x(0.0), x(-5.0), second);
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
    Value base;
    Value exponent;
    bool raises;
  };
  // Each outcome appears once with its own mask set and once with only the other one set, so
  // answering to the wrong mask fails both of its rows.
  const Case cases[] = {
      {"Domain, invalid masked: silent", true, false, -2.0, 0.5, false},
      {"Domain, only overflow masked: raised", false, true, -2.0, 0.5, true},
      {"Singularity, overflow masked: silent", false, true, 0.0, -1.0, false},
      {"Singularity, only invalid masked: raised", true, false, 0.0, -1.0, true},
      {"Overflow, overflow masked: silent", false, true, 2.0, 40000.0, false},
      {"Overflow, only invalid masked: raised", true, false, 2.0, 40000.0, true},
      {"NaN operand, invalid masked: silent", true, false, kNaN, 2.0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shows);
    // Starting again from the standard settings keeps one row's masks out of the next.
    FloatSettings callers = standardFloatSettings();
    callers.invalidOperationMasked = c.invalidMasked;
    callers.overflowMasked = c.overflowMasked;
    currentFloatSettings() = callers;
    // Rows expect either result, so the catch only records that an error came and the comparison
    // follows it.
    bool raised = false;
    try {
      power(x(c.base), x(c.exponent), kPowerSite);
    } catch (const RunTimeError&) {
      raised = true;
    }
    EXPECT_EQ(raised, c.raises);
    // Checked on both paths: the caller's masks must be back after a normal return and after an
    // error.
    EXPECT_EQ(currentFloatSettings(), callers);
  }
}

TEST_F(PowerTest, RestoresTheCallersSettingsAndClearsTheFlags) {
  FloatSettings callers = standardFloatSettings();
  callers.zeroDivideMasked = true;
  // With precision unmasked, the rounded result of the call below must still not become an error,
  // as nothing here would catch it.
  callers.precisionMasked = false;
  currentFloatSettings() = callers;
  // Flags are already set before the call, so reading 0 afterwards shows that power also clears
  // flags it did not set itself.
  stickyFloatFlags() = 0x3F;
  power(x(1.0068333), x(-360.0), kPowerSite);
  EXPECT_EQ(currentFloatSettings(), callers);
  EXPECT_EQ(stickyFloatFlags(), 0u);

  // A result beyond the range inside power sets no flag that outlives it.
  resetFloatUnit();
  // Here t is 20000, below the limit, so the infinity comes from scaling the result and not from
  // the Overflow outcome, which would raise.
  EXPECT_TRUE(identical(power(x(2.0), x(20000.0), kPowerSite), kInf));
  EXPECT_EQ(currentFloatSettings(), standardFloatSettings());
  EXPECT_EQ(stickyFloatFlags(), 0u);
}

// Away from the exact cases the core is held to a few units in the last place. Rounding t
// once to 64 bits already costs up to about |t| * 2^-64 * ln 2 in relative terms, so the
// allowance grows with |t|.
TEST_F(PowerTest, CoreIsAccurate) {
  // The rate is given by its single-precision bits because the three references that use this base
  // hold for this exact value; a rate written in decimal could round differently.
  const Extended monthly = add(x(1.0), Single::fromBits(0x3BDFEA27), kPowerSite);
  // The references are hex strings because a double would keep only 53 of their 64 bits. The
  // exponents are plain doubles because the loop also computes t from them. The first four rows
  // share one significand, that of the square root of 2, and differ only in the power of two.
  const struct {
    const char* shows;
    Value base;
    double exponent;
    Value reference;  // the exact power rounded to 64 bits
  } cases[] = {
      {"2 ^ 0.5: f = 0.5", 2.0, 0.5, "0xB504F333F9DE6484p-63"},
      {"2 ^ -0.5: f = -0.5, the reciprocal", 2.0, -0.5, "0xB504F333F9DE6484p-64"},
      {"2 ^ 1.5: n is the even 2, f = -0.5", 2.0, 1.5, "0xB504F333F9DE6484p-62"},
      {"2 ^ 2.5: n is the even 2, f = +0.5", 2.0, 2.5, "0xB504F333F9DE6484p-61"},
      {"10 ^ 3", 10.0, 3.0, 1000.0},
      {"3 ^ -2", 3.0, -2.0, "0xE38E38E38E38E38Ep-67"},
      {"(1 + monthly rate) ^ -360", monthly, -360.0, "0xB070DEFE4DBF036Dp-67"},
      {"(1 + monthly rate) ^ 12", monthly, 12.0, "0x8AE64C2101FF8594p-63"},
      {"(1 + monthly rate) ^ -349", monthly, -349.0, "0xBE2A7A4ABA54BA5Dp-67"},
      {"0.75 ^ 7.25", 0.75, 7.25, "0xFE6773514EACEC83p-67"},
      {"0.001 ^ 0.25", "0x83126E978D4FDF3Bp-73", 0.25, "0xB618871BB4F9F46Dp-66"},
      {"1.5 ^ 100", 1.5, 100.0, "0xB48CA794CE6ED0ADp-5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shows);
    const Extended result = power(c.base, x(c.exponent), kPowerSite);
    const Extended reference = c.reference;
    // Both lie in one binade here, so their distance in units of the last place is the
    // difference of the significands.
    ASSERT_EQ(result.biasedExponent(), reference.biasedExponent()) << "got " << hex(result);
    const std::uint64_t a = result.significand(), b = reference.significand();
    // The larger minus the smaller, since the unsigned difference would wrap round if the result
    // lay below the reference.
    const double units = static_cast<double>(a > b ? a - b : b - a);
    const Extended base = c.base;
    // The significand read as an integer lies in [2^63, 2^64), so its log2 less 63 is the log2 of
    // a number in [1, 2), to which the unbiased exponent is added. For 1.5 ^ 100 this gives 0.585
    // + 0, so t is about 58.5. Double precision is enough, as t only sets the allowance.
    const double t = c.exponent * (std::log2(static_cast<double>(base.significand())) - 63 +
                                   (base.biasedExponent() - Extended::kBias));
    // One unit is at least 2^-64 of the value, so rounding t costs at most about 0.69 * |t| units.
    // For t = 58.5 that is about 40.5 of the 62.5 allowed; the fixed 4 covers the other roundings
    // when t is small.
    EXPECT_LE(units, 4.0 + std::fabs(t))
        << "got " << hex(result) << ", expected " << hex(reference);
  }
}

// Infinite operands never reach power from the formulas; they must still give a defined
// value. They go through the same table and core: an infinite exponent is never an
// integer, and an infinite t meets the limits.
TEST_F(PowerTest, InfiniteOperandsGiveDefinedValues) {
  // Base 1 has to be settled before t is formed, since 0 * infinity has no value. For 0.5 ^
  // +infinity, log2 of the base is -1, so t is -infinity and the result is 0. In -infinity ^ 3 the
  // limit's +infinity keeps its sign although 3 is odd, where C's pow gives -infinity.
  const struct {
    const char* shows;
    Value base;
    Value exponent;
    Value value;
    PowerOutcome outcome;
  } cases[] = {
      {"2 ^ +infinity", 2.0, kInf, kInf, PowerOutcome::Overflow},
      {"2 ^ -infinity", 2.0, -kInf, 0.0, PowerOutcome::None},
      {"0.5 ^ +infinity", 0.5, kInf, 0.0, PowerOutcome::None},
      {"1 ^ infinity", 1.0, kInf, 1.0, PowerOutcome::None},
      {"0 ^ +infinity", 0.0, kInf, 0.0, PowerOutcome::None},
      {"0 ^ -infinity", 0.0, -kInf, kInf, PowerOutcome::Singularity},
      {"infinity ^ 0", kInf, 0.0, 1.0, PowerOutcome::None},
      {"infinity ^ 2", kInf, 2.0, kInf, PowerOutcome::Overflow},
      {"infinity ^ -2", kInf, -2.0, 0.0, PowerOutcome::None},
      {"-infinity ^ 3", -kInf, 3.0, kInf, PowerOutcome::Overflow},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shows);
    PowerResult result = computePower(x(c.base), x(c.exponent));
    EXPECT_STREQ(name(result.outcome), name(c.outcome));
    EXPECT_TRUE(identical(result.value, c.value)) << "got " << hex(result.value);
  }
  // Kept out of the table because its value is not one of the numbers compared there. C's pow
  // returns +infinity for these operands, so it can't serve as a reference here.
  PowerResult negative = computePower(x(-2.0), x(kInf));
  EXPECT_EQ(negative.outcome, PowerOutcome::Domain);
}

}  // namespace
}  // namespace quentale
