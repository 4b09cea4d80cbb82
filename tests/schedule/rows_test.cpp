// The schedule's rows: the worked values of the three examples, the dialogue's facts for
// every J, every payment once and in order, and where a fault ends the rows.
#include "schedule/rows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "loan/loan_formulas.h"
#include "support/float_unit_test.h"

namespace quentale {
namespace {

class ScheduleRows : public test_support::FloatUnitTest {};

// Keeps what the schedule hands on, in the order it comes.
class RecordingSink final : public RowSink {
 public:
  void payment(Single monthlyPayment) override {
    EXPECT_TRUE(rows.empty()) << "the payment after a row";
    payments.push_back(monthlyPayment);
  }
  void row(const ScheduleRow& row) override { rows.push_back(row); }

  std::vector<Single> payments;
  std::vector<ScheduleRow> rows;
};

LoanAnswers answers(float capital, float rate, float count) {
  return {Single(capital), Single(rate), Single(count)};
}

TEST_F(ScheduleRows, TheWorkedExamplesGiveTheirStoredBits) {
  struct Example {
    const char* name;
    float capital, rate, count;
    std::uint32_t j, payment;
    // the three facts as the dialogue shows them; the payment's three amounts.
    std::uint32_t capitalPercent, repaidPercent, interestPaid, capitalPart, interestPart,
        capitalOwed;
  };
  const Example examples[] = {
      {"A: 220000 at 8.2% over 360, J = 12", 220000, 8.2f, 360, 12, 0x44CDA1E9, 0x4114912F,
       0x3F4D82F5, 0x468C6D34, 0x4318C049, 0x44BA89E0, 0x48551E79},
      {"B: 100000 at 6% over 120, J = 60", 100000, 6, 120, 60, 0x448AC68F, 0x42938969, 0x422A4BCD,
       0x46BBCC8C, 0x444CBEBB, 0x43919CC6, 0x476051FA},
      {"C: as A, the last payment", 220000, 8.2f, 360, 360, 0x44CDA1E9, 0x42C6A482, 0x42C80000,
       0x48B5BFB0, 0x44CC3CA2, 0x4132A380, 0x00000000},
  };
  for (const Example& e : examples) {
    RecordingSink sink;
    EXPECT_FALSE(computeSchedule(answers(e.capital, e.rate, e.count), sink)) << e.name;
    ASSERT_EQ(sink.payments.size(), 1u) << e.name;
    EXPECT_EQ(sink.payments[0].bits(), e.payment) << e.name;
    ASSERT_GE(sink.rows.size(), e.j) << e.name;
    const ScheduleRow& row = sink.rows[e.j - 1];
    EXPECT_EQ(row.paymentNumber, e.j) << e.name;
    EXPECT_EQ(row.capitalPercent.bits(), e.capitalPercent) << e.name;
    EXPECT_EQ(row.repaidPercent.bits(), e.repaidPercent) << e.name;
    EXPECT_EQ(row.interestPaid.bits(), e.interestPaid) << e.name;
    EXPECT_EQ(row.capitalPart.bits(), e.capitalPart) << e.name;
    EXPECT_EQ(row.interestPart.bits(), e.interestPart) << e.name;
    EXPECT_EQ(row.capitalOwed.bits(), e.capitalOwed) << e.name;
  }
}

// The facts of row J are the dialogue's for the answer J, whatever the loan: a negative
// rate, a base below zero (whole exponents only), a fractional capital.
TEST_F(ScheduleRows, EveryPaymentOnceInOrderWithTheDialoguesFacts) {
  const LoanAnswers loans[] = {answers(220000, 8.2f, 360), answers(1234.5f, -6, 240),
                               answers(5000, -3600, 7), answers(0.25f, 99, 50)};
  for (const LoanAnswers& loan : loans) {
    RecordingSink sink;
    ASSERT_FALSE(computeSchedule(loan, sink));
    const auto count = static_cast<std::uint32_t>(loan.paymentCount.value());
    ASSERT_EQ(sink.rows.size(), count);
    for (std::uint32_t j = 1; j <= count; ++j) {
      const ScheduleRow& row = sink.rows[j - 1];
      ASSERT_EQ(row.paymentNumber, j);
      LoanVariables dialogue{};
      dialogue.capital = loan.capital;
      dialogue.rate = loan.rate;
      dialogue.paymentCount = loan.paymentCount;
      dialogue.paymentNumber = Single(static_cast<float>(j));
      computeMonthlyRate(dialogue);
      computeMonthlyPayment(dialogue);
      computeCapitalShare(dialogue);
      EXPECT_EQ(row.capitalPercent.bits(), capitalPercentage(dialogue).bits()) << "J = " << j;
      computeRepaidShare(dialogue);
      EXPECT_EQ(row.repaidPercent.bits(), repaidPercentage(dialogue).bits()) << "J = " << j;
      computeInterestPaid(dialogue);
      EXPECT_EQ(row.interestPaid.bits(), dialogue.interestPaid.bits()) << "J = " << j;
    }
  }
}

TEST_F(ScheduleRows, TheFirstFaultEndsTheRowsBeforeItsOwn) {
  struct Case {
    const char* name;
    float capital, rate, count;
    std::uint16_t code;
    std::uint32_t faultAt;  // 0: the monthly payment, and no payment handed on
  };
  const Case cases[] = {
      {"rate 0: the monthly payment divides 0 by 0", 220000, 0, 360, 6, 0},
      {"rate -1200: the monthly payment raises a zero base to a negative power", 220000, -1200, 360,
       5, 0},
      {"a payment too large for a Single", 3e38f, 1200, 1, 6, 0},
      {"(1 + r)^n beyond the range: the repaid share faults for the first payment", 220000, 1200,
       40000, 6, 1},
      {"(1 + r)^J infinite as well from J = 16384: infinity / infinity in the repaid share", 10,
       1200, 20000, 6, 16384},
      {"(1 + r)^(J - n - 1) infinite, the payment 0: 0 x infinity in the capital part", 220000,
       -600, 20000, 6, 1},
  };
  for (const Case& c : cases) {
    RecordingSink sink;
    const std::optional<ScheduleFault> fault =
        computeSchedule(answers(c.capital, c.rate, c.count), sink);
    ASSERT_TRUE(fault) << c.name;
    EXPECT_EQ(fault->code, c.code) << c.name;
    EXPECT_EQ(fault->paymentNumber, c.faultAt) << c.name;
    EXPECT_EQ(sink.payments.size(), c.faultAt == 0 ? 0u : 1u) << c.name;
    EXPECT_EQ(sink.rows.size(), c.faultAt == 0 ? 0u : c.faultAt - 1) << c.name;
    if (!sink.rows.empty()) {
      EXPECT_EQ(sink.rows.back().paymentNumber, c.faultAt - 1) << c.name;
    }
    // The fault's flags are gone and the standard settings back, as after the dialogue's.
    EXPECT_EQ(stickyFloatFlags(), 0) << c.name;
    EXPECT_EQ(currentFloatSettings(), standardFloatSettings()) << c.name;
  }
}

}  // namespace
}  // namespace quentale
