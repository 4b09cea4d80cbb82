// Reading the command line. A number argument is the text of an answer: it is converted by
// the dialogue's own reading of an answer line, and refused exactly when the dialogue would
// answer "Redo from start" to it. PAYMENTS must moreover be a whole number the schedule can
// count to.
#include "schedule/arguments.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "errors/message_table.h"
#include "numbers/answer.h"

namespace quentale {

const std::string_view kScheduleUsage =
    "Usage: quentale-schedule [--format=table|csv|json|svg] CAPITAL RATE PAYMENTS\n";

const std::string_view kScheduleHelp =
    "Usage: quentale-schedule [--format=table|csv|json|svg] CAPITAL RATE PAYMENTS\n"
    "\n"
    "The whole repayment schedule of a loan, with the digits the quentale dialogue\n"
    "shows: for every payment J from 1 to PAYMENTS, the part of payment J that is\n"
    "capital and the part of the capital repaid by then (in percent), the interest\n"
    "paid so far, and the payment's capital part, its interest part and the capital\n"
    "still owed after it. CAPITAL, RATE (the annual rate in percent) and PAYMENTS\n"
    "are read as the dialogue reads its answers; PAYMENTS is a whole number from 1\n"
    "to 16777216.\n"
    "\n"
    "  --format=table  columns for a terminal or a pager (the default)\n"
    "  --format=csv    comma-separated values, for a spreadsheet\n"
    "  --format=json   one JSON document\n"
    "  --format=svg    a chart, one SVG document: the capital part and the interest\n"
    "                  part of each payment as stacked bars (of several payments\n"
    "                  summed beyond 1200 payments), and the capital still owed\n"
    "  -h, --help      print this text and exit\n"
    "      --version   print the version and exit\n"
    "\n"
    "    quentale-schedule 220000 8.2 360\n"
    "    quentale-schedule --format=csv 100000 6 120 > loan.csv\n"
    "    quentale-schedule --format=svg 220000 8.2 360 > loan.svg\n"
    "\n"
    "The exit status is 0 after the whole schedule, 1 when a formula faults or the\n"
    "output cannot be written, and 2 when an argument is refused. The columns and\n"
    "their formulas are described in the manual page quentale-schedule(1).\n";

namespace {

constexpr std::array<std::string_view, 3> kNumberNames = {"CAPITAL", "RATE", "PAYMENTS"};

// An argument quoted for a message that stays on one line: control characters as \xNN.
std::string quoted(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 32 || code == 127) {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02X", code);
      out += escape;
    } else {
      out += c;
    }
  }
  out += '\'';
  return out;
}

// "-" followed by a digit, a point, "&" or a blank begins a number ("-6"), as does "-" alone;
// "--" ends the options and is no number.
bool isOption(std::string_view argument) {
  if (argument.size() < 2 || argument[0] != '-') return false;
  const char next = argument[1];
  return !((next >= '0' && next <= '9') || next == '.' || next == '&' || next == ' ' ||
           next == '\t');
}

// The stored value of one number argument, or why it is refused.
std::string readNumberArgument(std::string_view name, std::string_view text, Single& value) {
  const std::string prefix = std::string(name) + " " + quoted(text) + ": ";
  if (text.size() > kLongestAnswer) return prefix + "longer than the 255 characters of an answer";
  Single values[1];
  const AnswerReading reading = readAnswer(text, values);
  if (!reading.accepted) {
    if (reading.refusalMessage == 0) return prefix + "not a number";
    return prefix + std::string(lookupMessage(reading.refusalMessage));
  }
  value = values[0];
  return {};
}

// PAYMENTS counts the rows: a whole number from 1 to the largest count a Single holds exactly.
bool isPaymentCount(Single value) {
  const float count = value.value();
  return count >= 1.0f && count <= static_cast<float>(kMostPayments) && std::floor(count) == count;
}

ScheduleRequest refused(std::string why) {
  ScheduleRequest request;
  request.kind = ScheduleRequest::Kind::Refused;
  request.refusal = std::move(why);
  return request;
}

// The option at hand, or its refusal; `request` takes what it sets.
std::string readOption(std::string_view option, ScheduleRequest& request) {
  constexpr std::string_view kFormat = "--format=";
  if (option == "--help" || option == "-h") {
    request.kind = ScheduleRequest::Kind::Help;
  } else if (option == "--version") {
    request.kind = ScheduleRequest::Kind::Version;
  } else if (option.starts_with(kFormat)) {
    const std::string_view format = option.substr(kFormat.size());
    if (format == "table") {
      request.format = ScheduleFormat::Table;
    } else if (format == "csv") {
      request.format = ScheduleFormat::Csv;
    } else if (format == "json") {
      request.format = ScheduleFormat::Json;
    } else if (format == "svg") {
      request.format = ScheduleFormat::Svg;
    } else {
      return "unknown format " + quoted(format) + " (table, csv, json or svg)";
    }
  } else if (option == "--format") {
    return "--format needs its format: --format=table, --format=csv, --format=json or "
           "--format=svg";
  } else {
    return "unknown option " + quoted(option);
  }
  return {};
}

}  // namespace

ScheduleRequest readArguments(std::span<const char* const> arguments) {
  ScheduleRequest request;
  std::size_t next = 0;
  for (; next < arguments.size(); ++next) {
    const std::string_view argument(arguments[next]);
    if (argument == "--") {
      ++next;
      break;
    }
    if (!isOption(argument)) break;
    std::string refusal = readOption(argument, request);
    if (!refusal.empty()) return refused(std::move(refusal));
    // The first of --help and --version decides, whatever follows.
    if (request.kind != ScheduleRequest::Kind::Schedule) return request;
  }

  const std::span<const char* const> numbers = arguments.subspan(next);
  std::array<Single*, 3> targets = {&request.answers.capital, &request.answers.rate,
                                    &request.answers.paymentCount};
  for (std::size_t i = 0; i < numbers.size() && i < targets.size(); ++i) {
    request.typed[i] = numbers[i];
    std::string refusal = readNumberArgument(kNumberNames[i], numbers[i], *targets[i]);
    if (!refusal.empty()) return refused(std::move(refusal));
  }
  if (numbers.size() < targets.size())
    return refused(std::string(kNumberNames[numbers.size()]) + " is missing");
  if (numbers.size() > targets.size()) {
    const std::string_view extra(numbers[targets.size()]);
    std::string why = "extra argument " + quoted(extra);
    if (isOption(extra)) why += " (options come before the numbers)";
    return refused(std::move(why));
  }
  if (!isPaymentCount(request.answers.paymentCount))
    return refused("PAYMENTS " + quoted(numbers[2]) + ": not a whole number from 1 to 16777216");
  return request;
}

}  // namespace quentale
