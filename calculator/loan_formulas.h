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

// (1) rate <- rate / 1200
void computeMonthlyRate(LoanVariables& loan);
// (2) monthlyPayment <- (rate / (1 - (1 + rate)^-paymentCount)) * capital
void computeMonthlyPayment(LoanVariables& loan);
// (3) capitalShare <- (1 + rate)^(paymentNumber - (1 + paymentCount))
void computeCapitalShare(LoanVariables& loan);
// (6) 100 * capitalShare, rounded to a Single for printing
Single capitalPercentage(const LoanVariables& loan);
// (4) repaidShare <- ((1 + rate)^paymentNumber + -1) / ((1 + rate)^paymentCount + -1)
void computeRepaidShare(LoanVariables& loan);
// (7) repaidShare * 100, rounded to a Single for printing
Single repaidPercentage(const LoanVariables& loan);
// (5) interestPaid <- monthlyPayment * paymentNumber - capital * repaidShare
void computeInterestPaid(LoanVariables& loan);

}  // namespace quentale
