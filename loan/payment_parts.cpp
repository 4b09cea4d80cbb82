// The amounts of payment J, evaluated as the dialogue's formulas are: in Extended, from the
// stored values, each store rounded by storeSingle, each operation at a code site of its own.
#include "loan/payment_parts.h"

#include "loan/arithmetic_services.h"
#include "loan/code_sites.h"

namespace quentale {

void setPaymentNumber(LoanVariables& loan, std::uint32_t j) {
  loan.paymentNumber = storeSingle(Extended::fromInteger(j), site::kPaymentNumberStore);
}

void computeCapitalPart(const LoanVariables& loan, PaymentParts& parts) {
  parts.capitalPart =
      storeSingle(multiply(loan.monthlyPayment, loan.capitalShare, site::kCapitalPartMultiply),
                  site::kCapitalPartStore);
}

void computeInterestPart(const LoanVariables& loan, PaymentParts& parts) {
  parts.interestPart =
      storeSingle(subtract(loan.monthlyPayment, parts.capitalPart, site::kInterestPartSubtract),
                  site::kInterestPartStore);
}

void computeCapitalOwed(const LoanVariables& loan, PaymentParts& parts) {
  Extended repaid = multiply(loan.capital, loan.repaidShare, site::kCapitalOwedRepaid);
  parts.capitalOwed = storeSingle(subtract(loan.capital, repaid, site::kCapitalOwedSubtract),
                                  site::kCapitalOwedStore);
}

}  // namespace quentale
