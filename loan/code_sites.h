// The code positions of the loan formulas' operations that can fail, in the order the
// operations stand in the program. A run-time error report names the one that failed.
#pragma once

#include "errors/run_time_error.h"

namespace quentale::site {

// The monthly rate
inline constexpr ErrorLocation kMonthlyRateDivide = codeSite(0x00D7);
inline constexpr ErrorLocation kMonthlyRateStore = codeSite(0x00DB);
// The monthly payment
inline constexpr ErrorLocation kPaymentBase = codeSite(0x00E9);
inline constexpr ErrorLocation kPaymentPower = codeSite(0x00F4);
inline constexpr ErrorLocation kPaymentDenominator = codeSite(0x00FC);
inline constexpr ErrorLocation kPaymentDivide = codeSite(0x0101);
inline constexpr ErrorLocation kPaymentMultiply = codeSite(0x0105);
inline constexpr ErrorLocation kPaymentStore = codeSite(0x0109);
// The capital share of payment J
inline constexpr ErrorLocation kCapitalShareCount = codeSite(0x01A3);
inline constexpr ErrorLocation kCapitalShareExponent = codeSite(0x01A7);
inline constexpr ErrorLocation kCapitalShareBase = codeSite(0x01B2);
inline constexpr ErrorLocation kCapitalSharePower = codeSite(0x01BA);
inline constexpr ErrorLocation kCapitalShareStore = codeSite(0x01BE);
// The capital percentage of payment J
inline constexpr ErrorLocation kCapitalPercentMultiply = codeSite(0x01F6);
inline constexpr ErrorLocation kCapitalPercentStore = codeSite(0x01FA);
// The share of the capital repaid by payment J
inline constexpr ErrorLocation kRepaidNumeratorBase = codeSite(0x0257);
inline constexpr ErrorLocation kRepaidNumeratorPower = codeSite(0x025F);
inline constexpr ErrorLocation kRepaidNumerator = codeSite(0x0268);
inline constexpr ErrorLocation kRepaidDenominatorBase = codeSite(0x0273);
inline constexpr ErrorLocation kRepaidDenominatorPower = codeSite(0x027B);
inline constexpr ErrorLocation kRepaidDenominator = codeSite(0x0284);
inline constexpr ErrorLocation kRepaidDivide = codeSite(0x0288);
inline constexpr ErrorLocation kRepaidStore = codeSite(0x028C);
// The repaid percentage
inline constexpr ErrorLocation kRepaidPercentMultiply = codeSite(0x02D0);
inline constexpr ErrorLocation kRepaidPercentStore = codeSite(0x02D4);
// The interest paid up to payment J
inline constexpr ErrorLocation kInterestPayments = codeSite(0x0325);
inline constexpr ErrorLocation kInterestCapital = codeSite(0x032D);
inline constexpr ErrorLocation kInterestSubtract = codeSite(0x0331);
inline constexpr ErrorLocation kInterestStore = codeSite(0x0335);
// The schedule's payment number, and the amounts of payment J (the schedule's alone)
inline constexpr ErrorLocation kPaymentNumberStore = codeSite(0x0341);
inline constexpr ErrorLocation kCapitalPartMultiply = codeSite(0x0349);
inline constexpr ErrorLocation kCapitalPartStore = codeSite(0x034D);
inline constexpr ErrorLocation kInterestPartSubtract = codeSite(0x0355);
inline constexpr ErrorLocation kInterestPartStore = codeSite(0x0359);
inline constexpr ErrorLocation kCapitalOwedRepaid = codeSite(0x0361);
inline constexpr ErrorLocation kCapitalOwedSubtract = codeSite(0x0365);
inline constexpr ErrorLocation kCapitalOwedStore = codeSite(0x0369);

}  // namespace quentale::site
