// Start-up in its fixed order: the arithmetic layer (echoing NO87), the checks, the
// console on the terminal or the streams; then the dialogue.
#include "errors/start_up.h"

#include <new>
#include <stdexcept>

#include "arithmetic/arithmetic_start.h"
#include "errors/error_report.h"
#include "errors/program_end.h"

namespace quentale {
namespace {

// A start-up failure: CR LF, the text, CR LF; no key is awaited and the status is 0.
int reportStartUpFailure(ByteOutput& output, std::uint16_t code) {
  output.write(errorReportText(code, {}));
  output.flush();
  return 0;
}

}  // namespace

int runProgram(ByteOutput& output, const char* no87, const std::function<Console&()>& setUpConsole,
               const std::function<void(Console&)>& dialogue) {
  if (!startArithmetic()) return reportFatalError(output, error_code::kFloatingPointNotLoaded);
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
    return reportStartUpFailure(output, error_code::kOutOfMemoryAtStart);
  } catch (const std::runtime_error&) {
    return reportStartUpFailure(output, error_code::kRunTimeInitialization);
  }
  return runToEnd(*console, [&] { dialogue(*console); });
}

}  // namespace quentale
