// The table: the monthly payment as the dialogue prints it, a line of column labels, then one
// line per payment, every number right-aligned in a column as wide as the widest number text.
#include <string>

#include "numbers/number_text.h"
#include "schedule/formats.h"
#include "schedule/number_fields.h"

namespace quentale {
namespace {

class TableWriter final : public ScheduleWriter {
 public:
  explicit TableWriter(ByteOutput& output) : output_(output) {}

  void start(const LoanAnswers&, const TypedAnswers&) override {}

  void payment(Single monthlyPayment) override {
    line_ = "Each monthly payment will be";
    line_ += formatSingle(monthlyPayment);
    line_ += "\n\n";
    output_.write(line_);
    writeLabels();
  }

  void row(const ScheduleRow& row) override {
    line_.clear();
    std::string j;
    appendWhole(j, row.paymentNumber);
    appendRightAligned(line_, j, kPaymentNumberWidth);
    for (Single amount : rowAmounts(row)) {
      line_ += ' ';
      appendColumn(line_, amount);
    }
    line_ += '\n';
    output_.write(line_);
  }

  // Without a payment the labels still head the (empty) table.
  void finish(std::string_view) override {
    if (!labelsWritten_) writeLabels();
  }

 private:
  void writeLabels() {
    line_.clear();
    appendRightAligned(line_, kColumns[0].label, kPaymentNumberWidth);
    for (std::size_t i = 1; i < kColumns.size(); ++i) {
      line_ += ' ';
      appendRightAligned(line_, kColumns[i].label, kNumberWidth);
    }
    line_ += '\n';
    output_.write(line_);
    labelsWritten_ = true;
  }

  ByteOutput& output_;
  std::string line_;  // kept from line to line, so that a row allocates nothing
  bool labelsWritten_ = false;
};

}  // namespace

std::unique_ptr<ScheduleWriter> makeTableWriter(ByteOutput& output) {
  return std::make_unique<TableWriter>(output);
}

}  // namespace quentale
