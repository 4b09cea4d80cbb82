// One answer line converted into its values, or refused: the part of the input statement
// that decides, shared by the dialogue and by anything else that takes the dialogue's
// answers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "arithmetic/extended.h"

namespace quentale {

// The longest answer line there is: the line editor holds no more characters.
inline constexpr std::size_t kLongestAnswer = 255;

// What became of an answer line. A refused line has "Redo from start" said after it, and
// before that its message when it has one.
struct AnswerReading {
  bool accepted = false;
  // 0: refused without a message line; else the message's number, the run-time error the
  // conversion raised (error 6, "Overflow", or 13, "Type mismatch").
  std::uint16_t refusalMessage = 0;
};

// Converts `line` into `values`, one item for each, as convertAnswer does, and takes back
// the run-time errors the conversion raises: they refuse the line. `values` is only to be
// assigned to the targets when the line is accepted.
AnswerReading readAnswer(std::string_view line, std::span<Single> values);

}  // namespace quentale
