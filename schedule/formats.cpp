// The choice of a format, and the columns every format shares.
#include "schedule/formats.h"

namespace quentale {

std::unique_ptr<ScheduleWriter> makeScheduleWriter(ScheduleFormat format, ByteOutput& output) {
  switch (format) {
    case ScheduleFormat::Csv:
      return makeCsvWriter(output);
    case ScheduleFormat::Json:
      return makeJsonWriter(output);
    case ScheduleFormat::Svg:
      return makeSvgWriter(output);
    case ScheduleFormat::Table:
      break;
  }
  return makeTableWriter(output);
}

std::array<Single, 6> rowAmounts(const ScheduleRow& row) {
  return {row.capitalPercent, row.repaidPercent, row.interestPaid,
          row.capitalPart,    row.interestPart,  row.capitalOwed};
}

}  // namespace quentale
