// One JSON document (RFC 8259): the three answers, the monthly payment and the rows, one row
// object a line, written as they come; a fault still closes the document, with an "error"
// member holding the run-time error's text.
//   {"capital": 220000, "rate": 8.2, "payments": 360, "payment": 1645.06, "rows": [
//   {"J": 1, "capitalPercent": ..., "capitalOwed": 219858.3},
//   ...
//   ]}
#include <string>

#include "schedule/formats.h"
#include "schedule/number_fields.h"

namespace quentale {
namespace {

void appendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
}

class JsonWriter final : public ScheduleWriter {
 public:
  explicit JsonWriter(ByteOutput& output) : output_(output) {}

  // The payment count is whole, as J is, and written in its digits.
  void start(const LoanAnswers& answers, const TypedAnswers&) override {
    line_ = "{\"capital\": ";
    appendJsonNumber(line_, answers.capital);
    line_ += ", \"rate\": ";
    appendJsonNumber(line_, answers.rate);
    line_ += ", \"payments\": ";
    appendWhole(line_, static_cast<std::uint32_t>(answers.paymentCount.value()));
    output_.write(line_);
  }

  void payment(Single monthlyPayment) override {
    line_ = ", \"payment\": ";
    appendJsonNumber(line_, monthlyPayment);
    line_ += ", \"rows\": [";
    output_.write(line_);
    rowsOpen_ = true;
  }

  void row(const ScheduleRow& row) override {
    line_ = firstRow_ ? "\n{\"" : ",\n{\"";
    firstRow_ = false;
    line_ += kColumns[0].name;
    line_ += "\": ";
    appendWhole(line_, row.paymentNumber);
    const auto amounts = rowAmounts(row);
    for (std::size_t i = 0; i < amounts.size(); ++i) {
      line_ += ", \"";
      line_ += kColumns[i + 1].name;
      line_ += "\": ";
      appendJsonNumber(line_, amounts[i]);
    }
    line_ += '}';
    output_.write(line_);
  }

  void finish(std::string_view faultMessage) override {
    line_.clear();
    if (rowsOpen_) line_ += "\n]";
    if (!faultMessage.empty()) {
      line_ += ", \"error\": ";
      appendJsonString(line_, faultMessage);
    }
    line_ += "}\n";
    output_.write(line_);
  }

 private:
  ByteOutput& output_;
  std::string line_;  // kept from row to row, so that a row allocates nothing
  bool rowsOpen_ = false;
  bool firstRow_ = true;
};

}  // namespace

std::unique_ptr<ScheduleWriter> makeJsonWriter(ByteOutput& output) {
  return std::make_unique<JsonWriter>(output);
}

}  // namespace quentale
