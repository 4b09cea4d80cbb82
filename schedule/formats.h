// The schedule's formats: a table for reading in a terminal or a pager, CSV (RFC 4180) for a
// spreadsheet, one JSON document, and a chart (SVG). Each writes to its output as the rows
// come, so nothing of a long schedule is held.
#pragma once

#include <array>
#include <memory>
#include <string_view>

#include "schedule/rows.h"
#include "terminal/byte_streams.h"

namespace quentale {

enum class ScheduleFormat { Table, Csv, Json, Svg };

// The three answers as they were typed on the command line, for a format that shows them.
using TypedAnswers = std::array<std::string_view, 3>;

// What a format is told, in this order: the answers, before any formula; the monthly payment
// and the rows (RowSink); then the end, after the last row or at the first fault.
class ScheduleWriter : public RowSink {
 public:
  virtual void start(const LoanAnswers& answers, const TypedAnswers& typed) = 0;
  // `faultMessage`: the text of the run-time error that ended the rows; empty when none did.
  virtual void finish(std::string_view faultMessage) = 0;
};

std::unique_ptr<ScheduleWriter> makeTableWriter(ByteOutput& output);
std::unique_ptr<ScheduleWriter> makeCsvWriter(ByteOutput& output);
std::unique_ptr<ScheduleWriter> makeJsonWriter(ByteOutput& output);
std::unique_ptr<ScheduleWriter> makeSvgWriter(ByteOutput& output);
std::unique_ptr<ScheduleWriter> makeScheduleWriter(ScheduleFormat format, ByteOutput& output);

// The columns of a row in their order: each one's name in CSV and JSON, its label in the
// table. J comes first; the amounts follow as rowAmounts gives them.
struct Column {
  std::string_view name;
  std::string_view label;
};
inline constexpr std::array<Column, 7> kColumns = {{
    {"J", "J"},
    {"capitalPercent", "capital %"},
    {"repaidPercent", "repaid %"},
    {"interestPaid", "interest paid"},
    {"capitalPart", "capital part"},
    {"interestPart", "interest part"},
    {"capitalOwed", "capital owed"},
}};
std::array<Single, 6> rowAmounts(const ScheduleRow& row);

}  // namespace quentale
