// Fuzzes the schedule's command line: any arguments, run as the program runs them. A number
// argument the schedule takes is the value the dialogue's reading of that answer gives, bit
// for bit, and PAYMENTS a whole count; a refusal is one line, said on the error stream with
// the usage line and status 2, and nothing written; a schedule ends with status 0 and its
// whole format, or status 1 and one line for its fault; a second run writes the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "arithmetic/arithmetic_start.h"
#include "arithmetic/float_settings.h"
#include "numbers/answer.h"
#include "schedule/arguments.h"
#include "schedule/schedule.h"
#include "terminal/byte_streams.h"

namespace quentale {
namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "schedule: %s\n", what);
  std::abort();
}

// Schedules longer than this are read, not run: the reading is what varies with the text.
constexpr float kMostRunPayments = 60;
constexpr std::string_view kErrorPrefix = "quentale-schedule: ";

std::size_t countOf(std::string_view text, std::string_view part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string_view::npos;
       at = text.find(part, at + part.size()))
    ++count;
  return count;
}

// The request as the command line's reading gives it, against the dialogue's own reading.
void checkRequest(const ScheduleRequest& request, std::span<const char* const> arguments) {
  if (request.kind == ScheduleRequest::Kind::Refused) {
    if (request.refusal.empty()) fail("a refusal that says nothing");
    for (char c : request.refusal) {
      if (static_cast<unsigned char>(c) < 32 || c == 127) fail("a refusal not on one line");
    }
    return;
  }
  if (request.kind != ScheduleRequest::Kind::Schedule) return;
  const Single values[3] = {request.answers.capital, request.answers.rate,
                            request.answers.paymentCount};
  for (std::size_t i = 0; i < 3; ++i) {
    const std::string_view typed = request.typed[i];
    if (typed.data() != arguments[arguments.size() - 3 + i]) fail("a number not the last three");
    Single read[1];
    if (!readAnswer(typed, read).accepted) fail("took a number the dialogue refuses");
    if (read[0].bits() != values[i].bits()) fail("took another value than the dialogue reads");
  }
  const float count = request.answers.paymentCount.value();
  if (!(count >= 1 && count <= 16777216 && static_cast<float>(static_cast<long>(count)) == count))
    fail("took a number of payments that is no whole count");
}

// What the format writes for a whole schedule of `count` rows.
void checkWhole(ScheduleFormat format, std::string_view output, long count) {
  const long lines = static_cast<long>(countOf(output, "\n"));
  switch (format) {
    case ScheduleFormat::Csv:
      if (lines != count + 1 || countOf(output, "\r\n") != static_cast<std::size_t>(lines))
        fail("a CSV without a header and a record for each payment, each ended by CR LF");
      break;
    case ScheduleFormat::Table:
      if (lines != count + 3) fail("a table without its payment, header and rows");
      break;
    case ScheduleFormat::Json:
      if (!output.starts_with("{") || !output.ends_with("]}\n") || lines != count + 2)
        fail("a JSON document without a row for each payment");
      break;
    case ScheduleFormat::Svg:
      if (!output.starts_with("<?xml") || !output.ends_with("</svg>\n") ||
          countOf(output, "<g class=\"bar\">") != static_cast<std::size_t>(count))
        fail("an SVG document without a bar for each payment");
      break;
  }
}

void checkRun(const ScheduleRequest& request, const ScheduleEnd& end, std::string_view output) {
  switch (request.kind) {
    case ScheduleRequest::Kind::Refused:
      if (end.status != kScheduleRefused || !output.empty() ||
          end.errors != std::string(kErrorPrefix) + request.refusal + "\n" +
                            std::string(kScheduleUsage))
        fail("a refusal not said as one line and the usage, with status 2 and no output");
      return;
    case ScheduleRequest::Kind::Help:
    case ScheduleRequest::Kind::Version:
      if (end.status != kScheduleDone || output.empty() || !end.errors.empty())
        fail("help or version not written with status 0");
      return;
    case ScheduleRequest::Kind::Schedule:
      break;
  }
  if (end.status == kScheduleDone) {
    if (!end.errors.empty()) fail("a whole schedule with something said on the error stream");
    checkWhole(request.format, output, static_cast<long>(request.answers.paymentCount.value()));
  } else if (end.status == kScheduleFault) {
    if (!end.errors.starts_with(kErrorPrefix) || countOf(end.errors, "\n") != 1 ||
        !end.errors.ends_with("\n"))
      fail("a fault not said in one line");
  } else {
    fail("a schedule that ends with another status than 0 or 1");
  }
}

}  // namespace
}  // namespace quentale

// The arguments, each ended by a zero byte (the last by the input's end); at most eight.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quentale;
  std::vector<std::string> texts;
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  while (!rest.empty() && texts.size() < 8) {
    const std::size_t end = rest.find('\0');
    texts.emplace_back(rest.substr(0, end));
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  }
  std::vector<const char*> arguments;
  for (const std::string& text : texts) arguments.push_back(text.c_str());

  // As the run starts its arithmetic before it reads the numbers.
  if (!startArithmetic()) fail("the arithmetic did not start");
  const ScheduleRequest request = readArguments(arguments);
  checkRequest(request, arguments);
  if (request.kind == ScheduleRequest::Kind::Schedule &&
      request.answers.paymentCount.value() > kMostRunPayments)
    return 0;
  MemoryOutput first;
  const ScheduleEnd end = runSchedule(arguments, first);
  checkRun(request, end, first.text());
  if (!(currentFloatSettings() == standardFloatSettings()))
    fail("the run left the arithmetic settings changed");
  MemoryOutput second;
  const ScheduleEnd again = runSchedule(arguments, second);
  if (again.status != end.status || again.errors != end.errors || second.text() != first.text())
    fail("a second run ended otherwise");
  return 0;
}
