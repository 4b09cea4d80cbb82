// quentale: a loan-repayment calculator. Takes no arguments; runs one dialogue.
#include <cstdlib>

#include "calculator/dialogue.h"
#include "errors/start_up.h"
#include "platform/process_streams.h"

int main() {
  using namespace quentale;
  takeOverStandardStreams();  // before anything opens a descriptor
  FdInput input(0);
  FdOutput output(1);
  ProcessStreams process{input, output, isRedirected(0), isRedirected(1), std::getenv("NO87")};
  try {
    return runProgram(process, [](Console& console) {
      ConsoleServices services(console);
      runDialogue(services);
    });
  } catch (const OutputFailure& failure) {
    // Output that failed for good ends the run at once, wherever it was: the failure
    // travels here as an exception, and on its way out the console is torn down, which
    // hands the terminal back. Nothing of the dialogue's own ends (report, key prompt)
    // is tried, since its output would be lost as well.
    return endAfterOutputFailure(failure);
  }
}
