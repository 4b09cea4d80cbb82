// The one place that takes run-time errors back: an overflow or type mismatch raised while
// an answer is converted refuses the line instead of ending the program.
#include "numbers/answer.h"

#include "errors/run_time_error.h"
#include "numbers/number_reader.h"

namespace quentale {

AnswerReading readAnswer(std::string_view line, std::span<Single> values) {
  try {
    return {convertAnswer(line, values), 0};
  } catch (const RunTimeError& error) {
    return {false, error.code()};
  }
}

}  // namespace quentale
