// The dialogue's bytes on redirected standard output.
#include "console/redirected_output.h"

namespace quentale {
namespace {

// Line feed, home, form feed and carriage return each start the line again.
bool startsLine(std::uint8_t code) {
  return code >= static_cast<std::uint8_t>(ControlCode::LineFeed) &&
         code <= static_cast<std::uint8_t>(ControlCode::CarriageReturn);
}

}  // namespace

void RedirectedOutput::writeOtherChar(std::uint8_t code) {
  lineEndEchoed_ = false;
  output_.put(std::string_view(reinterpret_cast<const char*>(&code), 1));
  column_ = startsLine(code) ? 1 : column_ + 1;
}

void RedirectedOutput::writeAnyText(std::string_view text) {
  while (!text.empty()) {
    const std::size_t run = plainRunLength(text);
    if (run == 0) {
      writeChar(static_cast<std::uint8_t>(text.front()));
      text.remove_prefix(1);
      continue;
    }
    lineEndEchoed_ = false;
    output_.put(text.substr(0, run));
    column_ += static_cast<int>(run);
    text.remove_prefix(run);
  }
}

void RedirectedOutput::writeDirectly(std::string_view text) {
  lineEndEchoed_ = false;
  output_.put(text);
}

void RedirectedOutput::noteLineEndEchoed() {
  lineEndEchoed_ = true;
  column_ = 1;
}

}  // namespace quentale
