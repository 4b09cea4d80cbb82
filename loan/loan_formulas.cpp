// The formulas, evaluated in Extended with every store rounded by storeSingle. Each
// operation that can fail names its own code site.
#include "loan/loan_formulas.h"

#include "loan/arithmetic_services.h"
#include "loan/code_sites.h"

namespace quentale {
namespace {

// The program's constants, held as Singles like every value it has.
const Single k1200(1200.0f);
const Single kOne(1.0f);
const Single kHundred(100.0f);
const Single kMinusOne(-1.0f);

}  // namespace

void computeMonthlyRate(LoanVariables& loan) {
  loan.rate =
      storeSingle(divide(loan.rate, k1200, site::kMonthlyRateDivide), site::kMonthlyRateStore);
}

void computeMonthlyPayment(LoanVariables& loan) {
  Extended e = negate(loan.paymentCount);
  Extended b = add(kOne, loan.rate, site::kPaymentBase);
  Extended p = power(b, e, site::kPaymentPower);
  Extended d = subtract(kOne, p, site::kPaymentDenominator);
  // The division comes before the multiplication by the capital.
  Extended q = divide(loan.rate, d, site::kPaymentDivide);
  Extended m = multiply(q, loan.capital, site::kPaymentMultiply);
  loan.monthlyPayment = storeSingle(m, site::kPaymentStore);
}

void computeCapitalShare(LoanVariables& loan) {
  Extended s = add(kOne, loan.paymentCount, site::kCapitalShareCount);
  Extended e = subtract(loan.paymentNumber, s, site::kCapitalShareExponent);
  Extended b = add(kOne, loan.rate, site::kCapitalShareBase);
  loan.capitalShare = storeSingle(power(b, e, site::kCapitalSharePower), site::kCapitalShareStore);
}

Single capitalPercentage(const LoanVariables& loan) {
  return storeSingle(multiply(kHundred, loan.capitalShare, site::kCapitalPercentMultiply),
                     site::kCapitalPercentStore);
}

void computeRepaidShare(LoanVariables& loan) {
  // The numerator first, then the denominator. -1 is one of the program's constants, and
  // it is added (which rounds exactly as subtracting 1 would).
  Extended b = add(kOne, loan.rate, site::kRepaidNumeratorBase);
  Extended u = add(power(b, loan.paymentNumber, site::kRepaidNumeratorPower), kMinusOne,
                   site::kRepaidNumerator);
  b = add(kOne, loan.rate, site::kRepaidDenominatorBase);
  Extended v = add(power(b, loan.paymentCount, site::kRepaidDenominatorPower), kMinusOne,
                   site::kRepaidDenominator);
  loan.repaidShare = storeSingle(divide(u, v, site::kRepaidDivide), site::kRepaidStore);
}

Single repaidPercentage(const LoanVariables& loan) {
  return storeSingle(multiply(loan.repaidShare, kHundred, site::kRepaidPercentMultiply),
                     site::kRepaidPercentStore);
}

void computeInterestPaid(LoanVariables& loan) {
  Extended payments = multiply(loan.monthlyPayment, loan.paymentNumber, site::kInterestPayments);
  Extended repaid = multiply(loan.capital, loan.repaidShare, site::kInterestCapital);
  loan.interestPaid =
      storeSingle(subtract(payments, repaid, site::kInterestSubtract), site::kInterestStore);
}

}  // namespace quentale
