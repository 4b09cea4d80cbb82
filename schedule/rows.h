// The schedule's rows: for each payment J from 1 to the number of payments, the three facts
// the dialogue shows for J and the three amounts of the payment, computed by the dialogue's
// own formulas in the dialogue's order and handed on one by one as they are computed.
#pragma once

#include <cstdint>
#include <optional>

#include "arithmetic/extended.h"

namespace quentale {

// The three answers, as the dialogue would store them.
struct LoanAnswers {
  Single capital;
  Single rate;          // the annual percentage
  Single paymentCount;  // a whole number from 1 to kMostPayments
};

// The largest count a Single holds exactly, and with it every J up to it.
inline constexpr std::uint32_t kMostPayments = 16'777'216;

struct ScheduleRow {
  std::uint32_t paymentNumber;  // J
  Single capitalPercent;        // of payment J, the part that is capital, in percent
  Single repaidPercent;         // of the capital, the part repaid by payment J, in percent
  Single interestPaid;          // the interest paid up to payment J
  Single capitalPart;           // of payment J, the part that repays capital
  Single interestPart;          // of payment J, the part that is interest
  Single capitalOwed;           // the capital still owed after payment J
};

// Where the rows go, in this order: the monthly payment (unless its formula faults), then
// every row.
class RowSink {
 public:
  virtual ~RowSink() = default;
  virtual void payment(Single monthlyPayment) = 0;
  virtual void row(const ScheduleRow& row) = 0;
};

// A formula that faulted: its run-time error and the payment it was computed for.
struct ScheduleFault {
  std::uint16_t code;
  std::uint32_t paymentNumber;  // 0: the monthly payment
};

// Computes the monthly payment and then row after row, handing each to `sink` as soon as it
// is complete. The first fault ends it: the row it happened in is not handed on.
std::optional<ScheduleFault> computeSchedule(const LoanAnswers& answers, RowSink& sink);

}  // namespace quentale
