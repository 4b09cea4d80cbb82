// The loan formulas on the worked examples, and what they do with unusual answers.
#include "loan/loan_formulas.h"

#include <gtest/gtest.h>

#include <cmath>

#include "arithmetic/float_settings.h"
#include "arithmetic/store_single.h"
#include "loan/code_sites.h"
#include "errors/run_time_error.h"
#include "support/float_unit_test.h"

namespace quentale {
namespace {

// Runs the loan formulas on sets of answers and compares stored results bit for bit, or checks the
// code and site of the error they raise. The formulas share one LoanVariables, built here from the
// answers. computeMonthlyRate has to run first and once, because it replaces the yearly percentage
// in rate with the monthly fraction the others work on: 8.2 becomes about 0.0068333. The interest
// needs both the payment and the repaid share in place.
LoanVariables answers(float capital, float rate, float count, float j = 0) {
  LoanVariables loan;
  loan.capital = Single(capital);
  loan.rate = Single(rate);
  loan.paymentCount = Single(count);
  loan.paymentNumber = Single(j);
  return loan;
}

class LoanFormulas : public test_support::FloatUnitTest {};

// Answers are floats but results are Single bit patterns, so a difference in the last binary place
// fails the test.
struct Example {
  const char* name;
  float capital, rate, count, j;
  std::uint32_t monthlyRate, payment, capitalShare, capitalPercent, repaidShare, repaidPercent,
      interest;
};

TEST_F(LoanFormulas, WorkedExamplesGiveTheirStoredBits) {
  const Example examples[] = {
      {"A: 220000 at 8.2% over 360, J = 12", 220000, 8.2f, 360, 12, 0x3BDFEA27, 0x44CDA1E9,
       0x3DBE2A7A, 0x4114912F, 0x3C038703, 0x3F4D82F5, 0x468C6D34},
      {"B: 100000 at 6% over 120, J = 60", 100000, 6, 120, 60, 0x3BA3D70A, 0x448AC68F, 0x3F3CD8D8,
       0x42938969, 0x3ED9FAA0, 0x422A4BCD, 0x46BBCC8C},
      {"C: as A, the last payment", 220000, 8.2f, 360, 360, 0x3BDFEA27, 0x44CDA1E9, 0x3F7E4336,
       0x42C6A482, 0x3F800000, 0x42C80000, 0x48B5BFB0},
  };
  for (const Example& e : examples) {
    LoanVariables loan = answers(e.capital, e.rate, e.count, e.j);
    computeMonthlyRate(loan);
    EXPECT_EQ(loan.rate.bits(), e.monthlyRate) << e.name;
    computeMonthlyPayment(loan);
    EXPECT_EQ(loan.monthlyPayment.bits(), e.payment) << e.name;
    computeCapitalShare(loan);
    EXPECT_EQ(loan.capitalShare.bits(), e.capitalShare) << e.name;
    EXPECT_EQ(capitalPercentage(loan).bits(), e.capitalPercent) << e.name;
    computeRepaidShare(loan);
    EXPECT_EQ(loan.repaidShare.bits(), e.repaidShare) << e.name;
    EXPECT_EQ(repaidPercentage(loan).bits(), e.repaidPercent) << e.name;
    // Interest is the sum paid so far less the capital repaid. In example A that is 12 * 1645.06 -
    // 0.0080272 * 220000, about 17974.6.
    computeInterestPaid(loan);
    EXPECT_EQ(loan.interestPaid.bits(), e.interest) << e.name;
  }
}

struct Failure {
  const char* name;
  float capital, rate, count;
  std::uint16_t code;
  ErrorLocation at;
};

TEST_F(LoanFormulas, ThePaymentFormulaFailsWithTheRightErrorAtTheRightSite) {
  // The payment is r * P / (1 - (1 + r)^-n). At rate 0 both sides of the division are 0; with no
  // payments only the divisor is. Rate -1200 gives r = -1 and so a base of 0. In the last row r is
  // 1, and 3e38 / (1 - 1/2) = 6e38 exceeds the Single range only when it is stored.
  const Failure failures[] = {
      {"rate 0: 0 / 0 is an invalid operation", 220000, 0, 360, 6, site::kPaymentDivide},
      {"no payments: a rate divided by 0", 220000, 8.2f, 0, 11, site::kPaymentDivide},
      {"a rate so small that 1 + rate is 1", 220000, 1e-17f, 360, 11, site::kPaymentDivide},
      {"rate -1200: power of a zero base", 220000, -1200, 360, 5, site::kPaymentPower},
      {"rate below -1200 with a fractional count", 220000, -1300, 2.5f, 5, site::kPaymentPower},
      {"a long loan at a rate below -1200, a fractional count", 220000, -2400, 360.5f, 5,
       site::kPaymentPower},
      {"a payment too large for a Single", 3e38f, 1200, 1, 6, site::kPaymentStore},
  };
  for (const Failure& f : failures) {
    LoanVariables loan = answers(f.capital, f.rate, f.count);
    try {
      computeMonthlyRate(loan);
      computeMonthlyPayment(loan);
      // Reached only when both calls return; without it a row that raised nothing would pass.
      ADD_FAILURE() << f.name << ": no error";
    } catch (const RunTimeError& error) {
      EXPECT_EQ(error.code(), f.code) << f.name;
      EXPECT_EQ(error.location(), f.at) << f.name;
    }
  }
}

TEST_F(LoanFormulas, AMonthlyRateOfOneGivesInfinitiesWithoutAnError) {
  // A yearly 1200 is a monthly rate of 1, so the payment is 1000 / (1 - 1/2) = 2000. Payment
  // number 20000 puts 2^20000 in the band above 16384 where power gives infinity silently.
  LoanVariables loan = answers(1000, 1200, 1, 20000);
  computeMonthlyRate(loan);
  computeMonthlyPayment(loan);
  EXPECT_EQ(loan.monthlyPayment.value(), 2000.0f);
  computeCapitalShare(loan);
  EXPECT_TRUE(std::isinf(capitalPercentage(loan).value()));
  computeRepaidShare(loan);
  EXPECT_TRUE(std::isinf(repaidPercentage(loan).value()));
  computeInterestPaid(loan);
  // 20000 * 2000 is finite, and the infinite repaid share is subtracted from it, hence the minus
  // sign.
  EXPECT_EQ(loan.interestPaid.value(), -INFINITY);
}

// Very long loans push n * log2(1 + r) past the limits of power. In the payment,
// (1 + r)^-n becomes +0 without an error, and the payment is the interest r * P.
TEST_F(LoanFormulas, AVeryLongLoanPaysOnlyInterest) {
  // 3.4e6 * 0.00982 is about 33400, beyond the 32767.5 at which a positive exponent would raise
  // error 6.
  LoanVariables loan = answers(220000, 8.2f, 3.4e6f);  // log2(1 + rate) is about 0.00982
  computeMonthlyRate(loan);
  computeMonthlyPayment(loan);
  constexpr ErrorLocation kAnywhere = codeSite(0x0040);
  EXPECT_EQ(loan.monthlyPayment.bits(),
            storeSingle(multiply(loan.rate, loan.capital, kAnywhere), kAnywhere).bits());
}

// In the repaid share (1 + r)^n becomes infinite in the denominator: within the 16384 band
// silently, from 32767.5 on as error 6 at that power; both powers infinite are error 6 at
// the division.
TEST_F(LoanFormulas, VeryLongLoansInTheRepaidShare) {
  struct Case {
    const char* name;
    float count, j;
    std::uint32_t repaidShare;  // when there is no error
    ErrorLocation overflowAt;   // or where error 6 is raised
  };
  const Case cases[] = {
      {"n * log2(1 + r) about 19640: an infinite denominator, a share of 0", 2e6f, 12, 0, {}},
      {"n * log2(1 + r) about 39280: error 6", 4e6f, 12, 0, site::kRepaidDenominatorPower},
      {"both powers infinite: infinity / infinity", 2e6f, 2e6f, 0, site::kRepaidDivide},
  };
  for (const Case& c : cases) {
    LoanVariables loan = answers(220000, 8.2f, c.count, c.j);
    computeMonthlyRate(loan);
    try {
      computeRepaidShare(loan);
      // A default ErrorLocation in the table means that no error is expected, so returning
      // normally is right only for such a row.
      EXPECT_EQ(c.overflowAt, ErrorLocation{}) << c.name << ": no error";
      EXPECT_EQ(loan.repaidShare.bits(), c.repaidShare) << c.name;
    } catch (const RunTimeError& error) {
      EXPECT_NE(c.overflowAt, ErrorLocation{}) << c.name << ": error " << error.code();
      EXPECT_EQ(error.code(), error_code::kOverflow) << c.name;
      EXPECT_EQ(error.location(), c.overflowAt) << c.name;
    }
    // The rows share one test body, so the float unit is reset before the next row runs.
    resetFloatUnit();
  }
}

TEST_F(LoanFormulas, PaymentOneCapitalZeroAndANegativeRate) {
  LoanVariables first = answers(220000, 8.2f, 360, 1);
  computeMonthlyRate(first);
  computeMonthlyPayment(first);
  computeRepaidShare(first);
  computeInterestPaid(first);
  // The first month's interest is r * P, up to rounding.
  EXPECT_NEAR(first.interestPaid.value(), first.rate.value() * 220000.0f, 0.01f);

  LoanVariables nothing = answers(0, 8.2f, 360, 12);
  computeMonthlyRate(nothing);
  computeMonthlyPayment(nothing);
  computeRepaidShare(nothing);
  computeInterestPaid(nothing);
  EXPECT_EQ(nothing.monthlyPayment.value(), 0.0f);
  EXPECT_EQ(nothing.interestPaid.value(), 0.0f);

  // Here r is -0.005, so numerator and divisor are both negative: -600 / (1 - 1.825) is about 727.
  // That is less than 120000 / 120 = 1000, the payment without interest.
  LoanVariables negative = answers(120000, -6, 120, 12);
  computeMonthlyRate(negative);
  computeMonthlyPayment(negative);
  EXPECT_LT(negative.monthlyPayment.value(), 1000.0f);
  EXPECT_GT(negative.monthlyPayment.value(), 0.0f);
}

}  // namespace
}  // namespace quentale
