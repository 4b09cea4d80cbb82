// Start-up in its fixed order: the arithmetic layer (echoing NO87), the checks, the
// console on the terminal or the streams; then the dialogue.
#include "errors/start_up.h"

#include <new>

#include "arithmetic/arithmetic_start.h"
#include "errors/error_report.h"
#include "errors/program_end.h"
#include "platform/terminal.h"

namespace quentale {
namespace {

// A start-up failure: CR LF, the text, CR LF; no key is awaited. The exit status after it
// is kEndStatus.
void reportStartUpFailure(ByteOutput& output, std::uint16_t code) {
  output.write(errorReportText(code, {}));
  output.flush();
}

}  // namespace

int runProgram(ByteOutput& output, const char* no87, const std::function<Console&()>& setUpConsole,
               const std::function<void(Console&)>& dialogue) {
  if (!startArithmetic()) {
    reportFatalError(output, error_code::kFloatingPointNotLoaded);
    return kFatalStatus;
  }
  if (auto echo = no87Echo(no87)) {
    // On a terminal it shows until the dialogue's first clear: it must be there before.
    output.write(*echo);
    output.write("\r\n");
    output.flush();
  }
  Console* console = nullptr;
  try {
    console = &setUpConsole();
  } catch (const std::bad_alloc&) {
    reportStartUpFailure(output, error_code::kOutOfMemoryAtStart);
    return kEndStatus;
  } catch (const TerminalSetUpFailure&) {
    reportStartUpFailure(output, error_code::kRunTimeInitialization);
    return kEndStatus;
  }
  return runToEnd(*console, [&] { dialogue(*console); });
}

}  // namespace quentale
