// Where the character writer sends the dialogue while standard output is not the screen: each
// character as its byte, each line end as CR LF, with no wrapping of its own. Control codes
// are sent, not acted on; the output column counts the characters of the line.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>

#include "console/control_codes.h"
#include "terminal/byte_streams.h"

namespace quentale {

class RedirectedOutput {
 public:
  explicit RedirectedOutput(ByteOutput& output) : output_(output) {}

  // A dialogue writes line ends and short texts above all: those take the shortest way.
  void writeChar(std::uint8_t code) {
    if (code == static_cast<std::uint8_t>(ControlCode::CarriageReturn) ||
        code == static_cast<std::uint8_t>(ControlCode::LineFeed)) {
      if (!std::exchange(lineEndEchoed_, false)) output_.put("\r\n");
      column_ = 1;
      return;
    }
    writeOtherChar(code);
  }
  // The same as writeChar for each character, with each run of codes 32 and above sent
  // as one block.
  [[gnu::always_inline]] void writeText(std::string_view text) {
    if (!text.empty() && text.size() <= 16 && plainRunLength(text) == text.size() &&
        output_.putShort(text)) {
      lineEndEchoed_ = false;
      column_ += static_cast<int>(text.size());
      return;
    }
    writeAnyText(text);
  }
  // Text written to the output directly (reports, the key prompt, "*Break*").
  void writeDirectly(std::string_view text);
  // The output has already been given the line end of an answer (the terminal showing
  // plain lines echoed it), so the next line end is not written again.
  void noteLineEndEchoed();
  // Characters written on the current line: the output column minus 1.
  int columnsUsed() const { return column_ - 1; }

 private:
  // Kept out of the short ways, so that those stay short.
  [[gnu::noinline]] void writeOtherChar(std::uint8_t code);
  [[gnu::noinline]] void writeAnyText(std::string_view text);

  ByteOutput& output_;
  int column_ = 1;  // the output column, 1-based
  bool lineEndEchoed_ = false;
};

}  // namespace quentale
