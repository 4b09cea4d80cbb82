// Start-up in its fixed order: the arithmetic layer (echoing NO87), the checks, the
// console; then the dialogue.
#include "errors/start_up.h"

#include <memory>
#include <new>

#include "arithmetic/arithmetic_start.h"
#include "console/redirected_keys.h"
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

int runProgram(const ProcessStreams& process, const std::function<void(Console&)>& dialogue) {
  if (!startArithmetic())
    return reportFatalError(process.output, error_code::kFloatingPointNotLoaded);
  if (auto echo = no87Echo(process.no87)) {
    process.output.write(*echo);
    process.output.write("\r\n");
  }
  std::unique_ptr<KeySource> keys;
  std::unique_ptr<Console> console;
  try {
    keys = std::make_unique<RedirectedKeys>(process.input);
    // Without a screen layer both streams are used as plain byte streams, terminal or not.
    console = std::make_unique<Console>(process.output, *keys, true, true);
  } catch (const std::bad_alloc&) {
    return reportStartUpFailure(process.output, error_code::kOutOfMemoryAtStart);
  }
  return runToEnd(*console, [&] { dialogue(*console); });
}

}  // namespace quentale
