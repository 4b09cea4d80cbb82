// The loan formulas worked through the arithmetic layer alone (divide, add, subtract,
// multiply, power, storeSingle in the formulas' own order): the stored bits of the worked
// loans, and the faults that unusual answers run into, each at its own site.
#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>

#include "arithmetic/extended.h"
#include "arithmetic/float_settings.h"
#include "arithmetic/power.h"
#include "arithmetic/store_single.h"

namespace quentale {
namespace {

namespace at {
constexpr ErrorLocation kRateDivide = codeSite(0x0010);
constexpr ErrorLocation kRateStore = codeSite(0x0014);
constexpr ErrorLocation kBase = codeSite(0x0020);
constexpr ErrorLocation kPower = codeSite(0x0024);
constexpr ErrorLocation kDenominator = codeSite(0x0028);
constexpr ErrorLocation kQuotient = codeSite(0x002C);
constexpr ErrorLocation kProduct = codeSite(0x0030);
constexpr ErrorLocation kPaymentStore = codeSite(0x0034);
constexpr ErrorLocation kOther = codeSite(0x0040);
}  // namespace at

const Single k1200(1200.0f);
const Single kOne(1.0f);
const Single kMinusOne(-1.0f);

std::string bits(Single value) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", value.bits());
  return text;
}

// rate <- Single(rate / 1200)
Single monthlyRate(Single typedRate) {
  return storeSingle(divide(typedRate, k1200, at::kRateDivide), at::kRateStore);
}

// monthlyPayment <- Single((rate / (1 - (1 + rate) ^ -paymentCount)) * capital)
Single monthlyPayment(Single rate, Single paymentCount, Single capital) {
  Extended e = negate(paymentCount);
  Extended b = add(kOne, rate, at::kBase);
  Extended p = power(b, e, at::kPower);
  Extended d = subtract(kOne, p, at::kDenominator);
  Extended q = divide(rate, d, at::kQuotient);
  Extended m = multiply(q, capital, at::kProduct);
  return storeSingle(m, at::kPaymentStore);
}

// capitalShare <- Single((1 + rate) ^ (paymentNumber - (1 + paymentCount)))
Single capitalShare(Single rate, Single paymentCount, Single paymentNumber) {
  Extended s = add(kOne, paymentCount, at::kOther);
  Extended e = subtract(paymentNumber, s, at::kOther);
  return storeSingle(power(add(kOne, rate, at::kOther), e, at::kOther), at::kOther);
}

// repaidShare <- Single(((1 + rate) ^ paymentNumber + -1) / ((1 + rate) ^ paymentCount + -1))
Single repaidShare(Single rate, Single paymentCount, Single paymentNumber) {
  Extended u =
      add(power(add(kOne, rate, at::kOther), paymentNumber, at::kOther), kMinusOne, at::kOther);
  Extended v =
      add(power(add(kOne, rate, at::kOther), paymentCount, at::kOther), kMinusOne, at::kOther);
  return storeSingle(divide(u, v, at::kOther), at::kOther);
}

class LoanExampleTest : public ::testing::Test {
 protected:
  void SetUp() override { resetFloatUnit(); }
  void TearDown() override { resetFloatUnit(); }
};

TEST_F(LoanExampleTest, WorkedLoansStoreTheirBits) {
  const struct {
    const char* shows;
    float capital;
    float typedRate;
    float paymentCount;
    float paymentNumber;
    const char* rate;
    const char* payment;
    const char* capitalShare;
    const char* repaidShare;
  } cases[] = {
      {"220000 at 8.2% over 360, payment 12", 220000.0f, 8.2f, 360.0f, 12.0f, "3BDFEA27",
       "44CDA1E9", "3DBE2A7A", "3C038703"},
      {"100000 at 6% over 120, payment 60", 100000.0f, 6.0f, 120.0f, 60.0f, "3BA3D70A", "448AC68F",
       "3F3CD8D8", "3ED9FAA0"},
      {"the last payment: the whole capital repaid", 220000.0f, 8.2f, 360.0f, 360.0f, "3BDFEA27",
       "44CDA1E9", "3F7E4336", "3F800000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shows);
    Single rate = monthlyRate(Single(c.typedRate));
    EXPECT_EQ(bits(rate), c.rate);
    Single count(c.paymentCount);
    Single number(c.paymentNumber);
    EXPECT_EQ(bits(monthlyPayment(rate, count, Single(c.capital))), c.payment);
    EXPECT_EQ(bits(capitalShare(rate, count, number)), c.capitalShare);
    EXPECT_EQ(bits(repaidShare(rate, count, number)), c.repaidShare);
  }
}

TEST_F(LoanExampleTest, UnusualAnswersFaultAtTheRightOperation) {
  const struct {
    const char* shows;
    float typedRate;
    float paymentCount;
    std::uint16_t code;
    ErrorLocation site;
  } cases[] = {
      {"rate 0: power(1, -n) is exactly 1, then 0 / 0", 0.0f, 360.0f, error_code::kOverflow,
       at::kQuotient},
      {"no payments: power(b, -0) is 1, then a rate divided by 0", 8.2f, 0.0f,
       error_code::kDivisionByZero, at::kQuotient},
      {"a rate so small that 1 + rate is exactly 1", 1e-17f, 360.0f, error_code::kDivisionByZero,
       at::kQuotient},
      {"rate -1200 makes the base 0: power(0, -n)", -1200.0f, 360.0f,
       error_code::kIllegalFunctionCall, at::kPower},
      {"a rate below -1200 with a fractional count: negative base", -2400.0f, 360.5f,
       error_code::kIllegalFunctionCall, at::kPower},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shows);
    Single rate = monthlyRate(Single(c.typedRate));
    try {
      monthlyPayment(rate, Single(c.paymentCount), Single(220000.0f));
      ADD_FAILURE() << "no error raised";
    } catch (const RunTimeError& error) {
      EXPECT_EQ(error.code(), c.code);
      EXPECT_EQ(error.location(), c.site);
    }
    resetFloatUnit();
  }
}

// Very long loans push t = n * log2(1 + r) past the limits of power. In the payment,
// (1 + r)^-n becomes +0 without an error, and the payment is the interest r * P.
TEST_F(LoanExampleTest, VeryLongLoanPaysOnlyInterest) {
  Single rate = monthlyRate(Single(8.2f));  // log2(1 + rate) is about 0.00982
  Single capital(220000.0f);
  EXPECT_EQ(bits(monthlyPayment(rate, Single(3.4e6f), capital)),
            bits(storeSingle(multiply(rate, capital, at::kOther), at::kOther)));
}

// In the repaid share (1 + r)^n becomes infinite in the denominator: within the 16384 band
// silently, from 32767.5 on as error 6 at that power.
TEST_F(LoanExampleTest, VeryLongLoansInTheRepaidShare) {
  Single rate = monthlyRate(Single(8.2f));
  // t = 2e6 * 0.00982, about 19640: +infinity without an error, so the share is 0.
  EXPECT_EQ(bits(repaidShare(rate, Single(2e6f), Single(12.0f))), "00000000");
  // t about 39280: error 6.
  try {
    repaidShare(rate, Single(4e6f), Single(12.0f));
    FAIL() << "no error raised";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.code(), error_code::kOverflow);
  }
  resetFloatUnit();
  // Both numerator and denominator infinite: infinity / infinity, error 6 at the division.
  try {
    repaidShare(rate, Single(2e6f), Single(2e6f));
    FAIL() << "no error raised";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.code(), error_code::kOverflow);
  }
}

}  // namespace
}  // namespace quentale
