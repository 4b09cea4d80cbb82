// The dialogue's bytes on redirected standard output.
#include "console/redirected_output.h"

#include <utility>

#include "console/control_codes.h"

namespace quentale {
namespace {

bool isLineEnd(std::uint8_t code) {
  return code == static_cast<std::uint8_t>(ControlCode::LineFeed) ||
         code == static_cast<std::uint8_t>(ControlCode::CarriageReturn);
}

// Line feed, home, form feed and carriage return each start the line again.
bool startsLine(std::uint8_t code) {
  return code >= static_cast<std::uint8_t>(ControlCode::LineFeed) &&
         code <= static_cast<std::uint8_t>(ControlCode::CarriageReturn);
}

}  // namespace

void RedirectedOutput::writeChar(std::uint8_t code) {
  if (std::exchange(lineEndShown_, false) && isLineEnd(code)) return;
  if (isLineEnd(code))
    output_.write("\r\n");
  else
    output_.write(std::string_view(reinterpret_cast<const char*>(&code), 1));
  column_ = startsLine(code) ? 1 : column_ + 1;
}

void RedirectedOutput::writeStraight(std::string_view text) {
  lineEndShown_ = false;
  output_.write(text);
}

void RedirectedOutput::lineEndShown() {
  lineEndShown_ = true;
  column_ = 1;
}

}  // namespace quentale
