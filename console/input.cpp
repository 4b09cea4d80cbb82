// The input statement's flow. It alone takes run-time errors back: an overflow or type
// mismatch raised while an answer is converted refuses the line instead of ending the
// program.
#include "console/input.h"

#include "console/number_reader.h"
#include "errors/message_table.h"
#include "errors/run_time_error.h"

namespace quentale {

void inputValues(Console& console, std::string_view prompt, bool suppressQuestionMark,
                 bool stayOnLine, std::span<Single* const> targets) {
  Screen& screen = console.screen();
  for (;;) {
    screen.writeText(prompt);
    if (!suppressQuestionMark) screen.writeText("? ");
    std::string line = console.readLine();
    if (!stayOnLine) screen.writeChar(ControlCode::CarriageReturn);

    std::optional<std::vector<Single>> values;
    std::uint16_t refusal = 0;
    try {
      values = convertAnswer(line, targets.size());
    } catch (const RunTimeError& error) {
      refusal = error.code();
    }
    if (values) {
      for (std::size_t i = 0; i < targets.size(); ++i) *targets[i] = (*values)[i];
      return;
    }
    if (refusal != 0) {
      screen.writeChar(ControlCode::CarriageReturn);
      screen.writeText(lookupMessage(refusal));
    }
    screen.writeChar(ControlCode::CarriageReturn);
    screen.writeText(lookupMessage(message::kRedoFromStart));
    screen.writeChar(ControlCode::CarriageReturn);
  }
}

}  // namespace quentale
