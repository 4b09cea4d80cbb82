// The input statement's flow: the prompt, the line, and the refusal of a line that cannot
// be used (readAnswer takes back the errors of its conversion).
#include "console/input.h"

#include <array>
#include <vector>

#include "errors/message_table.h"
#include "numbers/answer.h"

namespace quentale {
namespace {

// The values of a line are held here until the whole line is accepted. A statement with
// more targets than this (none in this program) holds them in a vector instead.
constexpr std::size_t kHeldValues = 8;

}  // namespace

void inputValues(Console& console, std::string_view prompt, bool suppressQuestionMark,
                 bool stayOnLine, std::span<Single* const> targets) {
  Screen& screen = console.screen();
  std::array<Single, kHeldValues> held;
  std::vector<Single> manyHeld;
  if (targets.size() > held.size()) manyHeld.resize(targets.size());
  const std::span<Single> values = manyHeld.empty()
                                      ? std::span<Single>(held).first(targets.size())
                                      : std::span<Single>(manyHeld);
  const std::string_view redoFromStart = lookupMessage(message::kRedoFromStart);
  for (;;) {
    if (!prompt.empty()) screen.writeText(prompt);
    if (!suppressQuestionMark) screen.writeText("? ");
    const std::string_view line = console.readLine();
    if (!stayOnLine) screen.writeChar(ControlCode::CarriageReturn);

    const AnswerReading reading = readAnswer(line, values);
    if (reading.accepted) {
      for (std::size_t i = 0; i < targets.size(); ++i) *targets[i] = values[i];
      return;
    }
    if (reading.refusalMessage != 0) {
      screen.writeChar(ControlCode::CarriageReturn);
      screen.writeText(lookupMessage(reading.refusalMessage));
    }
    screen.writeChar(ControlCode::CarriageReturn);
    screen.writeText(redoFromStart);
    screen.writeChar(ControlCode::CarriageReturn);
  }
}

}  // namespace quentale
