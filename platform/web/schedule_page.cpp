// The schedule's entry points for the page (page_schedule.js): the arguments come as one
// buffer, each ended by a zero byte; the output and what the schedule says on standard error
// are kept here until the next call, for the page to read out of the module's memory.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "arithmetic/arithmetic_start.h"
#include "schedule/arguments.h"
#include "schedule/schedule.h"
#include "terminal/byte_streams.h"

namespace {

std::string output;
std::string errors;

// The arguments' texts, and pointers to them as a command line has them.
struct Arguments {
  std::vector<std::string> texts;
  std::vector<const char*> pointers;
};

Arguments splitArguments(const char* joined, int size) {
  Arguments arguments;
  std::string_view rest(joined, static_cast<std::size_t>(size > 0 ? size : 0));
  while (!rest.empty()) {
    const std::size_t end = rest.find('\0');
    arguments.texts.emplace_back(rest.substr(0, end));
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  }
  for (const std::string& text : arguments.texts) arguments.pointers.push_back(text.c_str());
  return arguments;
}

}  // namespace

extern "C" {

// The number of payments the arguments ask for, without computing any row; 0 when they are
// refused, and then the refusal (one line, no usage line) is the errors' text.
[[gnu::used]] double quentale_schedule_payments(const char* joined, int size) {
  using namespace quentale;
  output.clear();
  errors.clear();
  const Arguments arguments = splitArguments(joined, size);
  if (!startArithmetic()) return 0;
  const ScheduleRequest request = readArguments(arguments.pointers);
  if (request.kind != ScheduleRequest::Kind::Schedule) {
    errors = request.refusal;
    return 0;
  }
  return static_cast<double>(request.answers.paymentCount.value());
}

// Runs the schedule as its program does for these arguments; returns its exit status.
[[gnu::used]] int quentale_schedule_run(const char* joined, int size) {
  using namespace quentale;
  const Arguments arguments = splitArguments(joined, size);
  MemoryOutput memory;
  const ScheduleEnd end = runSchedule(arguments.pointers, memory);
  output = memory.text();
  errors = end.errors;
  return end.status;
}

[[gnu::used]] const char* quentale_schedule_output() { return output.data(); }
[[gnu::used]] int quentale_schedule_output_size() { return static_cast<int>(output.size()); }
[[gnu::used]] const char* quentale_schedule_errors() { return errors.data(); }
[[gnu::used]] int quentale_schedule_errors_size() { return static_cast<int>(errors.size()); }

}  // extern "C"
