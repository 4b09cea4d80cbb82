// The schedule's command line: options first ("--format=", "--help", "--version", "--" to
// end them), then CAPITAL, RATE and PAYMENTS, each read as the dialogue reads that answer.
#pragma once

#include <span>
#include <string>

#include "schedule/formats.h"
#include "schedule/rows.h"

namespace quentale {

// What the command line asks for.
struct ScheduleRequest {
  enum class Kind { Schedule, Help, Version, Refused };
  Kind kind = Kind::Schedule;
  ScheduleFormat format = ScheduleFormat::Table;
  LoanAnswers answers;
  // The three number arguments as typed (they point into `arguments`).
  TypedAnswers typed;
  // When refused: why, in one line that names the argument (no line end).
  std::string refusal;
};

// The arguments after the program's name.
ScheduleRequest readArguments(std::span<const char* const> arguments);

// The text of --help, and the one usage line that follows a refusal.
extern const std::string_view kScheduleHelp;
extern const std::string_view kScheduleUsage;

}  // namespace quentale
