// quentale: a loan-repayment calculator. Runs one dialogue; "--help" and "--version"
// print their text instead.
#include <span>

#include "calculator/command_line.h"
#include "calculator/program.h"
#include "platform/environment.h"
#include "platform/process_streams.h"

int main(int argc, char* argv[]) {
  using namespace quentale;
  prepareStandardStreams();  // before anything opens a descriptor
  try {
    // Before the start-up, so that the terminal is not touched at all.
    std::span<const char* const> arguments(argv + (argc > 0),
                                           static_cast<std::size_t>(argc > 0 ? argc - 1 : 0));
    if (auto reply = commandLineReply(arguments)) {
      FdOutput output(1);
      output.write(*reply);
      output.flush();
      return 0;
    }
    FdInput input(0);
    FdOutput output(1);
    const ProcessStreams streams{input, output, isRedirected(0), isRedirected(1)};
    return runProgram(streams, readProcessEnvironment());
  } catch (const OutputFailure& failure) {
    // Output that failed for good ends the run at once, wherever it was: the failure
    // travels here as an exception, and on its way out the console is torn down, which
    // restores the terminal. Nothing of the dialogue's own ends (report, key prompt) is
    // tried, since its output would be lost as well.
    reportOutputFailure(failure);
    return kWriteErrorStatus;
  }
}
