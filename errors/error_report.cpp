// Writing the error report and the key prompt.
#include "errors/error_report.h"

#include <chrono>
#include <cstdio>

#include "errors/message_table.h"
#include "platform/pause.h"

namespace quentale {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr auto kKeyPromptPause = std::chrono::milliseconds(200);

}  // namespace

std::string errorReportText(std::uint16_t code, ErrorLocation location) {
  std::string text(kLineEnd);
  text += lookupMessage(code);
  // The location goes unused for start-up failures, whose text names no module or address, so a
  // caller may pass an empty one.
  if (code < message::kStartUpFailures) {
    // The text of 0x9400 already ends in " in ", so kIn would double it there; error 5 needs it to
    // read "Illegal function call in module ...".
    if (code < message::kLineNumberFragment) text += lookupMessage(message::kIn);
    text += lookupMessage(message::kModule);
    text += kModuleName;
    text += lookupMessage(message::kAtAddress);
    // Four hex digits, a colon, four more and the closing null fill exactly 10 bytes; both parts
    // are 16-bit, so even FFFF:FFFF fits.
    char address[10];
    std::snprintf(address, sizeof address, "%04X:%04X", location.segment, location.offset);
    text += address;
  }
  text += kLineEnd;
  return text;
}

void writeErrorReport(Screen& screen, std::uint16_t code, ErrorLocation location) {
  screen.writeDirectly(errorReportText(code, location));
}

void awaitKeyAtExit(Console& console) {
  Screen& screen = console.screen();
  screen.writeDirectly(kLineEnd);
  screen.writeDirectly(lookupMessage(message::kHitAnyKey));
  // Shows the prompt before the pause and the wait begin; until a flush the text may only be held.
  screen.flush();
  pauseFor(kKeyPromptPause);
  // Keys typed before or during the pause never end the wait.
  console.promptKeys().discardTypeAhead();
  console.promptKeys().readKey();
  screen.writeDirectly(kLineEnd);
}

void reportStartUpFailure(ByteOutput& output, std::uint16_t code) {
  output.write(errorReportText(code, {}));
  output.flush();
}

void reportFatalError(ByteOutput& output, std::uint16_t number) {
  output.write(lookupMessage(message::kFatalPrefix));
  output.write(lookupMessage(number));
  output.flush();
}

}  // namespace quentale
