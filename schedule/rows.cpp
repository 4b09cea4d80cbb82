// The rows, formula by formula: for each J, the dialogue's formulas for payment J in the
// order the dialogue evaluates them, then the payment's three amounts.
#include "schedule/rows.h"

#include "arithmetic/float_settings.h"
#include "loan/loan_formulas.h"
#include "loan/payment_parts.h"

namespace quentale {
namespace {

ScheduleRow computeRow(LoanVariables& loan, std::uint32_t j) {
  ScheduleRow row{};
  row.paymentNumber = j;
  setPaymentNumber(loan, j);
  computeCapitalShare(loan);
  row.capitalPercent = capitalPercentage(loan);
  computeRepaidShare(loan);
  row.repaidPercent = repaidPercentage(loan);
  computeInterestPaid(loan);
  row.interestPaid = loan.interestPaid;
  PaymentParts parts;
  computeCapitalPart(loan, parts);
  computeInterestPart(loan, parts);
  computeCapitalOwed(loan, parts);
  row.capitalPart = parts.capitalPart;
  row.interestPart = parts.interestPart;
  row.capitalOwed = parts.capitalOwed;
  return row;
}

}  // namespace

std::optional<ScheduleFault> computeSchedule(const LoanAnswers& answers, RowSink& sink) {
  LoanVariables loan{};
  loan.capital = answers.capital;
  loan.rate = answers.rate;
  loan.paymentCount = answers.paymentCount;
  const auto count = static_cast<std::uint32_t>(answers.paymentCount.value());
  std::uint32_t j = 0;
  try {
    computeMonthlyRate(loan);
    computeMonthlyPayment(loan);
    sink.payment(loan.monthlyPayment);
    for (j = 1; j <= count; ++j) sink.row(computeRow(loan, j));
  } catch (const RunTimeError& error) {
    // As after the dialogue's report: the fault's flags cleared, the standard settings back.
    resetFloatUnit();
    return ScheduleFault{error.code(), j};
  }
  return std::nullopt;
}

}  // namespace quentale
