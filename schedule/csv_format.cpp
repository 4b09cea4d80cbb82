// CSV as RFC 4180 has it: a header row of the column names, then one record per payment,
// each line ended by CR LF. No field needs quotes: a number text holds no comma, quotation
// mark or line end. The monthly payment is the last field of every record.
#include <string>

#include "schedule/formats.h"
#include "schedule/number_fields.h"

namespace quentale {
namespace {

constexpr std::string_view kRecordEnd = "\r\n";

class CsvWriter final : public ScheduleWriter {
 public:
  explicit CsvWriter(ByteOutput& output) : output_(output) {}

  void start(const LoanAnswers&, const TypedAnswers&) override {
    line_.clear();
    for (const Column& column : kColumns) {
      line_ += column.name;
      line_ += ',';
    }
    line_ += "payment";
    line_ += kRecordEnd;
    output_.write(line_);
  }

  void payment(Single monthlyPayment) override {
    payment_.clear();
    appendDigits(payment_, monthlyPayment);
  }

  void row(const ScheduleRow& row) override {
    line_.clear();
    appendWhole(line_, row.paymentNumber);
    for (Single amount : rowAmounts(row)) {
      line_ += ',';
      appendDigits(line_, amount);
    }
    line_ += ',';
    line_ += payment_;
    line_ += kRecordEnd;
    output_.write(line_);
  }

  // A fault is told on standard error alone: the records before it stand as they are.
  void finish(std::string_view) override {}

 private:
  ByteOutput& output_;
  std::string line_;  // kept from record to record, so that a record allocates nothing
  std::string payment_;
};

}  // namespace

std::unique_ptr<ScheduleWriter> makeCsvWriter(ByteOutput& output) {
  return std::make_unique<CsvWriter>(output);
}

}  // namespace quentale
