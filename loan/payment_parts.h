// The three amounts of payment J that the schedule adds to the dialogue's facts: the part of
// the payment that repays capital, the part that is interest, and the capital still owed
// once the payment is made. Each is evaluated in Extended from the stored values and stored
// by storeSingle, in this order, after the dialogue's formulas for the same J.
#pragma once

#include <cstdint>

#include "loan/loan_formulas.h"

namespace quentale {

struct PaymentParts {
  Single capitalPart;   // the capital repaid by payment J
  Single interestPart;  // the interest paid with payment J
  Single capitalOwed;   // the capital still owed after payment J
};

// paymentNumber <- J, exactly (J is at most 2^24, which a Single holds).
void setPaymentNumber(LoanVariables& loan, std::uint32_t j);
// capitalPart <- monthlyPayment * capitalShare
void computeCapitalPart(const LoanVariables& loan, PaymentParts& parts);
// interestPart <- monthlyPayment - capitalPart, the stored capitalPart
void computeInterestPart(const LoanVariables& loan, PaymentParts& parts);
// capitalOwed <- capital - capital * repaidShare: the product first, then the difference
void computeCapitalOwed(const LoanVariables& loan, PaymentParts& parts);

}  // namespace quentale
