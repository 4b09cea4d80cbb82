// The loan formulas: a fully amortised loan with a fixed monthly payment, monthly
// compounding and payments at the end of each month. The order of every operation is
// fixed, because it decides the last digit the user sees.
#pragma once

#include "arithmetic/extended.h"

namespace quentale {

// The program's variables; each is assigned before it is first read.
struct LoanVariables {
  Single capital;         // amount borrowed
  Single rate;            // annual percentage as typed; then the monthly rate as a fraction
  Single paymentCount;    // number of monthly payments
  Single monthlyPayment;  // the fixed payment
  Single paymentNumber;   // payment J
  Single capitalShare;    // fraction of payment J that repays capital
  Single repaidShare;     // fraction of the capital repaid once payment J is made
  Single interestPaid;    // interest paid up to and including payment J
};

// In the order the dialogue evaluates them.
// The monthly rate: rate <- rate / 1200 (the annual percentage is not kept).
void computeMonthlyRate(LoanVariables& loan);
// The monthly payment: monthlyPayment <- (rate / (1 - (1 + rate)^-paymentCount)) * capital
void computeMonthlyPayment(LoanVariables& loan);
// The capital share of payment J:
// capitalShare <- (1 + rate)^(paymentNumber - (1 + paymentCount))
void computeCapitalShare(LoanVariables& loan);
// The capital percentage of payment J: 100 * capitalShare, rounded to a Single for printing
Single capitalPercentage(const LoanVariables& loan);
// The share of the capital repaid by payment J:
// repaidShare <- ((1 + rate)^paymentNumber + -1) / ((1 + rate)^paymentCount + -1)
void computeRepaidShare(LoanVariables& loan);
// The repaid percentage: repaidShare * 100, rounded to a Single for printing
Single repaidPercentage(const LoanVariables& loan);
// The interest paid up to payment J:
// interestPaid <- monthlyPayment * paymentNumber - capital * repaidShare
void computeInterestPaid(LoanVariables& loan);

}  // namespace quentale
