// The ways out of the program and the common end.
#include "errors/program_end.h"

#include "arithmetic/float_settings.h"
#include "errors/error_report.h"
#include "errors/message_table.h"
#include "errors/run_time_error.h"

namespace quentale {

void endProgram() {
  // Throwing unwinds the dialogue back to runToEnd, so the common end still runs.
  throw ProgramEnd{};
}

void finishProgram(Console& console, std::uint16_t currentError) {
  if (currentError < message::kStartUpFailures) {
    // The prompt has to come before restoreScreen, after which the screen shows nothing more. With
    // either stream redirected no key is awaited.
    if (currentError != 0 && !console.inputRedirected() && !console.outputRedirected())
      awaitKeyAtExit(console);
    console.screen().restoreScreen();
  }
  console.screen().flush();
}

int runToEnd(Console& console, const std::function<void()>& dialogue) {
  std::uint16_t currentError = 0;
  try {
    dialogue();
  } catch (const ProgramEnd&) {
    currentError = 0;
  } catch (const RunTimeError& error) {
    currentError = error.code();
    resetFloatUnit();
    writeErrorReport(console.screen(), error.code(), error.location());
  } catch (const BreakRequest&) {
    console.keys().discardTypeAhead();
    console.screen().writeDirectly(lookupMessage(error_code::kBreak));
    // 0x800D is neither 0 nor a start-up code, so a break gets the key prompt just as an error
    // does.
    currentError = error_code::kBreak;
  }
  // Also reached when the dialogue simply returns, with currentError still 0.
  finishProgram(console, currentError);
  return kEndStatus;
}

}  // namespace quentale
