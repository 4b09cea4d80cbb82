// The schedule's run: the arithmetic started, as the dialogue starts it; nothing written to
// the output before the whole command line is read, so that a refused one leaves the output
// empty; then the rows, out as they are computed, and a fault ends them with its message.
#include "schedule/schedule.h"

#include "arithmetic/arithmetic_start.h"
#include "errors/message_table.h"
#include "schedule/arguments.h"
#include "schedule/formats.h"
#include "schedule/number_fields.h"
#include "schedule/rows.h"

namespace quentale {
namespace {

constexpr std::string_view kProgramName = "quentale-schedule";

std::string errorLine(std::string_view text) {
  std::string line(kProgramName);
  line += ": ";
  line += text;
  line += '\n';
  return line;
}

// A message of the table on one line: the fatal ones carry line ends of their own.
std::string oneLine(std::uint16_t message) {
  std::string text;
  for (char c : lookupMessage(message)) {
    if (c == '\n') continue;
    text += c == '\r' ? ' ' : c;
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// "Overflow in payment 13", "Division by zero in the monthly payment".
std::string faultText(const ScheduleFault& fault) {
  std::string text(lookupMessage(fault.code));
  if (fault.paymentNumber == 0) {
    text += " in the monthly payment";
  } else {
    text += " in payment ";
    appendWhole(text, fault.paymentNumber);
  }
  return text;
}

ScheduleEnd writeSchedule(const ScheduleRequest& request, ByteOutput& output) {
  const std::unique_ptr<ScheduleWriter> writer = makeScheduleWriter(request.format, output);
  writer->start(request.answers, request.typed);
  const std::optional<ScheduleFault> fault = computeSchedule(request.answers, *writer);
  writer->finish(fault ? lookupMessage(fault->code) : std::string_view());
  output.flush();
  if (!fault) return {};
  return {kScheduleFault, errorLine(faultText(*fault))};
}

}  // namespace

ScheduleEnd runSchedule(std::span<const char* const> arguments, ByteOutput& output) {
  // Before the numbers are read: their conversion runs under the standard settings too.
  if (!startArithmetic())
    return {kScheduleFault, errorLine(oneLine(error_code::kFloatingPointNotLoaded))};
  const ScheduleRequest request = readArguments(arguments);
  switch (request.kind) {
    case ScheduleRequest::Kind::Help:
      output.write(kScheduleHelp);
      output.flush();
      return {};
    case ScheduleRequest::Kind::Version:
      output.write("quentale-schedule " QUENTALE_VERSION "\n");
      output.flush();
      return {};
    case ScheduleRequest::Kind::Refused:
      return {kScheduleRefused, errorLine(request.refusal) + std::string(kScheduleUsage)};
    case ScheduleRequest::Kind::Schedule:
      break;
  }
  return writeSchedule(request, output);
}

}  // namespace quentale
