// The input statement's flow. It alone takes run-time errors back: an overflow or type
// mismatch raised while an answer is converted refuses the line instead of ending the
// program.
#include "console/input.h"

#include <array>
#include <vector>

#include "console/number_reader.h"
#include "errors/message_table.h"
#include "errors/run_time_error.h"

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

    bool accepted = false;
    std::uint16_t refusal = 0;
    try {
      accepted = convertAnswer(line, values);
    } catch (const RunTimeError& error) {
      refusal = error.code();
    }
    if (accepted) {
      for (std::size_t i = 0; i < targets.size(); ++i) *targets[i] = values[i];
      return;
    }
    if (refusal != 0) {
      screen.writeChar(ControlCode::CarriageReturn);
      screen.writeText(lookupMessage(refusal));
    }
    screen.writeChar(ControlCode::CarriageReturn);
    screen.writeText(redoFromStart);
    screen.writeChar(ControlCode::CarriageReturn);
  }
}

}  // namespace quentale
