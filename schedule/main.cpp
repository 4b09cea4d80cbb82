// quentale-schedule: the whole repayment schedule of a loan, with the dialogue's digits.
// The rows go to standard output as they are computed; a refusal or a fault is said on
// standard error once the output is written.
#include <span>

#include "platform/fd_streams.h"
#include "platform/process_streams.h"
#include "schedule/schedule.h"

namespace {

// What is left to say goes to standard error; when that fails too, there is nowhere to say
// it, and the status tells.
void tellStandardError(std::string_view text) {
  if (text.empty()) return;
  try {
    quentale::FdOutput errors(2);
    errors.writeAndFlush(text);
  } catch (const quentale::OutputFailure&) {
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  using namespace quentale;
  prepareStandardStreams();
  try {
    std::span<const char* const> arguments(argv + (argc > 0),
                                           static_cast<std::size_t>(argc > 0 ? argc - 1 : 0));
    FdOutput output(1);
    const ScheduleEnd end = runSchedule(arguments, output);
    tellStandardError(end.errors);
    return end.status;
  } catch (const OutputFailure& failure) {
    // As the calculator ends on a write that failed for good: by SIGPIPE for a reader that
    // went away, else with the reason on standard error and status 1.
    reportOutputFailure(failure, "quentale-schedule");
    return kWriteErrorStatus;
  }
}
