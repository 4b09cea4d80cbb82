// The four operations of the evaluation format: 64-bit rounding, the range, and the fault
// model that turns a live fault into run-time error 6 or 11 at the operation's own site.
#include "arithmetic/extended.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>

#include "arithmetic/float_settings.h"
#include "support/extended_values.h"
#include "support/float_unit_test.h"

namespace quentale {
namespace {

using namespace test_support;

using Operation = std::function<Extended(Extended, Extended, ErrorLocation)>;

// The site handed to each operation where only one is needed; the fault tests expect the error to
// carry it back.
constexpr ErrorLocation kSite = codeSite(0x0123);

class ExtendedTest : public FloatUnitTest {};

// The operation's name is kept beside the callable because a std::function cannot print itself in
// a failure message. Operands given as strings are values a double cannot hold, such as
// 0x1.0000000000000004p0, which needs 62 fraction bits.
struct ValueCase {
  const char* shows;
  const char* operation;
  Operation apply;
  Value a;
  Value b;
  Value expected;
};

// Near 1 the 64-bit significand steps by 2^-63. So 1 + 2^-64 lies halfway and falls back to the
// even 1, while 1 + 3*2^-64 lies halfway between 1 + 2^-63 and 1 + 2^-62 and goes up to the
// second, whose last bit is 0. In the small range, 1.5*2^-16382 minus 2^-16382 is 2^-16383, under
// the smallest normal value, so it becomes zero.
TEST_F(ExtendedTest, ResultsWithoutAFault) {
  const ValueCase cases[] = {
      {"1 + 2^-64 is a tie, kept at the even 1 (so 1 + rate/1200 can be exactly 1)", "add", add,
       1.0, 0x1p-64, 1.0},
      {"1 + 3*2^-64 is a tie, rounded up to the even neighbour", "add", add, 1.0, 0x3p-64,
       "0x1.0000000000000004p0"},
      {"the 64th significant bit is kept (more than double precision)", "add", add, 1.0, 0x1p-63,
       "0x1.0000000000000002p0"},
      {"just below half an ulp past the largest value rounds back, no overflow", "add", add, kMax,
       "0x1p16318", kMax},
      {"infinities of one sign add without a fault", "add", add, kInf, kInf, kInf},
      {"infinity minus a finite value", "subtract", subtract, kInf, 1.0, kInf},
      {"x - x is +0", "subtract", subtract, 2.5, 2.5, 0.0},
      {"a product below 2^-16382 becomes +0, not a denormal", "multiply", multiply, kMinNormal, 0.5,
       0.0},
      {"a negative product below 2^-16382 becomes -0", "multiply", multiply, -kMinNormal, 0.5,
       -0.0},
      {"the smallest normal value itself is kept", "multiply", multiply, kMinNormal, 1.0,
       kMinNormal},
      {"a sum below 2^-16382 becomes +0", "subtract", subtract, "0x1.8p-16382", kMinNormal, 0.0},
      {"zero divided by a nonzero value, combined sign", "divide", divide, 0.0, -5.0, -0.0},
      {"a finite value divided by infinity is a signed zero", "divide", divide, -5.0, kInf, -0.0},
      {"infinity divided by a finite value is a signed infinity", "divide", divide, kInf, -5.0,
       -kInf},
      {"infinity divided by zero is no zero divide", "divide", divide, kInf, 0.0, kInf},
      {"a quotient below 2^-16382 becomes +0", "divide", divide, kMinNormal, 4.0, 0.0},
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(c.shows);
    Extended result = c.apply(x(c.a), x(c.b), kSite);
    // An ordinary comparison such as compareReals takes +0 and -0 as equal and could not check the
    // rows that expect -0.0.
    EXPECT_TRUE(identical(result, c.expected))
        << c.operation << " gave " << hex(result) << ", expected " << hex(c.expected.extended);
  }
  // The operations must leave the settings as they were, with the faults still live after the
  // whole table.
  EXPECT_EQ(currentFloatSettings(), standardFloatSettings());
}

// There is no expected result, since an operation that raises returns nothing; a row gives only
// the error code.
struct FaultCase {
  const char* shows;
  Operation apply;
  Value a;
  Value b;
  std::uint16_t code;
};

// Invalid operation is decided before zero divide, so 0 / 0 and NaN / 0 give the overflow code,
// which the two faults share. In the tie row, one step at the largest value is 2^16320, so adding
// 2^16319 is exactly half a step; the odd last bit sends it up to 2^16384, out of range.
TEST_F(ExtendedTest, LiveFaultsRaiseTheirErrors) {
  const FaultCase cases[] = {
      {"a nonzero value divided by zero", divide, 1.0, 0.0, error_code::kDivisionByZero},
      {"a negative value divided by -0", divide, -3.0, -0.0, error_code::kDivisionByZero},
      {"0 / 0 is an invalid operation first, so error 6 and not 11", divide, 0.0, 0.0,
       error_code::kOverflow},
      {"-0 / +0 likewise", divide, -0.0, 0.0, error_code::kOverflow},
      {"infinity minus infinity", subtract, kInf, kInf, error_code::kOverflow},
      {"infinity plus minus infinity", add, kInf, -kInf, error_code::kOverflow},
      {"zero times infinity", multiply, 0.0, kInf, error_code::kOverflow},
      {"infinity divided by infinity", divide, -kInf, kInf, error_code::kOverflow},
      {"a NaN operand in add", add, kNaN, 1.0, error_code::kOverflow},
      {"a NaN operand in subtract", subtract, 1.0, kNaN, error_code::kOverflow},
      {"a NaN operand in multiply", multiply, kNaN, 0.0, error_code::kOverflow},
      {"a NaN divided by zero is invalid, not a zero divide", divide, kNaN, 0.0,
       error_code::kOverflow},
      {"a product beyond the range", multiply, kMax, 2.0, error_code::kOverflow},
      {"a sum beyond the range", add, kMax, kMax, error_code::kOverflow},
      {"a sum that rounds up to 2^16384 (a tie onto an odd largest value)", add, kMax, "0x1p16319",
       error_code::kOverflow},
      {"a quotient beyond the range", divide, -kMax, 0.5, error_code::kOverflow},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.shows);
    try {
      c.apply(x(c.a), x(c.b), kSite);
      // Reached only when nothing was thrown. Unlike FAIL, it does not leave the function, so the
      // remaining rows still run.
      ADD_FAILURE() << "no error raised";
    } catch (const RunTimeError& error) {
      EXPECT_EQ(error.code(), c.code);
      EXPECT_EQ(error.location(), kSite);
    }
    // Each row starts from a reset unit, so what one raised fault left behind cannot decide the
    // next row.
    resetFloatUnit();
  }
}

// The sites are used in the order first, second, first, with no reset between the two errors. An
// error that named the earliest site, or the one of the previous fault, would fail one of the
// checks.
TEST_F(ExtendedTest, EachSiteIsBlamedForItsOwnFault) {
  const ErrorLocation first = codeSite(0x0040);
  const ErrorLocation second = codeSite(0x0052);
  Extended ok = divide(x(1.0), x(2.0), first);  // no fault: nothing is blamed on `first`
  try {
    divide(ok, x(0.0), second);
    FAIL() << "no error raised";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.location(), second);
  }
  try {
    multiply(x(kMax), x(kMax), first);
    FAIL() << "no error raised";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.location(), first);
  }
}

// With a fault masked the operation completes with the IEEE 754 default result and only the
// sticky flag records the fault; the remaining live faults still decide the error.
TEST_F(ExtendedTest, MaskedFaultsOnlySetTheirFlags) {
  // A reference, so the assignments below change the settings the operations read.
  FloatSettings& settings = currentFloatSettings();
  settings.invalidOperationMasked = true;
  settings.zeroDivideMasked = true;
  settings.overflowMasked = true;
  // A fault's sticky bit stands at the position given by its enumerator's number.
  const auto flag = [](FloatFault fault) { return 1u << static_cast<unsigned>(fault); };

  Extended nan = divide(x(0.0), x(0.0), kSite);
  EXPECT_TRUE(nan.isNaN());
  // The indefinite NaN: sign set, two top significand bits set, the rest clear.
  EXPECT_TRUE(nan.signBit());
  EXPECT_EQ(nan.biasedExponent(), 0x7FFF);
  EXPECT_EQ(nan.significand(), 0xC000000000000000u);
  // A masked invalid operation does not end the division's checks: 0 / 0 goes on to count as a
  // zero divide too, so both flags are set.
  EXPECT_EQ(stickyFloatFlags(), flag(FloatFault::InvalidOperation) | flag(FloatFault::ZeroDivide));

  // The flags accumulate over operations, so they are cleared before each step to show that step's
  // faults alone.
  stickyFloatFlags() = 0;
  EXPECT_TRUE(identical(divide(x(-1.0), x(0.0), kSite), -kInf));
  EXPECT_EQ(stickyFloatFlags(), flag(FloatFault::ZeroDivide));

  stickyFloatFlags() = 0;
  EXPECT_TRUE(identical(multiply(x(kMax), x(-2.0), kSite), -kInf));
  // Overflow is inexact too.
  EXPECT_EQ(stickyFloatFlags(), flag(FloatFault::Overflow) | flag(FloatFault::Precision));

  stickyFloatFlags() = 0;
  Extended difference = subtract(x(kInf), x(kInf), kSite);
  EXPECT_TRUE(difference.isNaN());
  EXPECT_EQ(difference.significand(), 0xC000000000000000u);
  // Infinity minus infinity yields the same NaN as 0 / 0 but has no divisor, so this flag stands
  // alone.
  EXPECT_EQ(stickyFloatFlags(), flag(FloatFault::InvalidOperation));
}

// Zero divide is still live here. The invalid operation passes masked, then the zero divisor
// raises its own error, where the standard settings would have stopped at the overflow code.
TEST_F(ExtendedTest, ZeroOverZeroWithInvalidMaskedIsAZeroDivide) {
  currentFloatSettings().invalidOperationMasked = true;
  try {
    divide(x(0.0), x(0.0), kSite);
    FAIL() << "no error raised";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.code(), error_code::kDivisionByZero);
  }
}

// negate takes no error location, having no fault to report. The flags are checked once at the
// end, which covers all four calls, the NaN included.
TEST_F(ExtendedTest, NegateIsExactAndNeverFaults) {
  EXPECT_TRUE(identical(negate(x(0.0)), -0.0));
  EXPECT_TRUE(identical(negate(Single(360.0f)), -360.0));
  EXPECT_TRUE(identical(negate(x(kMax)), -kMax));
  EXPECT_TRUE(negate(x(kNaN)).isNaN());
  EXPECT_EQ(stickyFloatFlags(), 0u);
}

TEST_F(ExtendedTest, LoadingASingleIsExact) {
  // 8.2 held as a Single is 8.19999980926513671875; the load adds no digits.
  Extended rate = Single(8.2f);
  // The expected literal fits a double exactly, as it has only a Single's 24 significant bits; 8.2
  // written as a double would be a different value.
  EXPECT_TRUE(identical(rate, 8.19999980926513671875));
  // The smallest subnormal Single, 2^-149, is far above 2^-16382, so it loads as a nonzero value
  // and is not flushed to zero.
  EXPECT_TRUE(identical(Extended(Single::fromBits(0x00000001)), 0x1p-149));
}

}  // namespace
}  // namespace quentale
