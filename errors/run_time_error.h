// The run-time error value: a numbered error and the code position it is blamed on.
// It is raised as a C++ exception and travels up to the one place that reports it;
// only the reading of an answer (readAnswer) takes one back, while it converts it.
#pragma once

#include <cstdint>
#include <exception>

namespace quentale {

// The code position an error is attributed to, shown as SSSS:OOOO. Every operation
// that can fail has its own stable offset in the one code segment of the program.
struct ErrorLocation {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
  friend constexpr bool operator==(ErrorLocation, ErrorLocation) = default;
};

inline constexpr std::uint16_t kCodeSegment = 0x1B6E;

constexpr ErrorLocation codeSite(std::uint16_t offset) {
  return {kCodeSegment, offset};
}

// Error codes: 1 to 255 are run-time errors (text at message 0x1000 + n); any other
// value is a message number of its own.
namespace error_code {
inline constexpr std::uint16_t kIllegalFunctionCall = 5;
inline constexpr std::uint16_t kOverflow = 6;
inline constexpr std::uint16_t kDivisionByZero = 11;
inline constexpr std::uint16_t kTypeMismatch = 13;
inline constexpr std::uint16_t kInputPastEndOfFile = 62;
inline constexpr std::uint16_t kBreak = 0x800D;
inline constexpr std::uint16_t kRunTimeInitialization = 0x9801;
inline constexpr std::uint16_t kOutOfMemoryAtStart = 0x9802;
inline constexpr std::uint16_t kFloatingPointNotLoaded = 0x9A02;
}  // namespace error_code

class RunTimeError : public std::exception {
 public:
  RunTimeError(std::uint16_t code, ErrorLocation location) : code_(code), location_(location) {}
  std::uint16_t code() const { return code_; }
  ErrorLocation location() const { return location_; }
  const char* what() const noexcept override;

 private:
  std::uint16_t code_;
  ErrorLocation location_;
};

// Gives up the current statement: throws the error to the reporting top level (or to
// the input statement while it converts an answer).
[[noreturn]] void raiseRunTimeError(std::uint16_t code, ErrorLocation location);

// The user broke off line entry (Ctrl-C): what breakProgram throws, for the one place that
// ends the program with "*Break*".
struct BreakRequest {};

// Ends the program after a break: takes nothing and never returns. The run ends at the
// place that reports how it ended, which discards the keys still waiting, writes "*Break*"
// and gives the key prompt.
[[noreturn]] void breakProgram();

// The program's END: the top level ends the program normally.
struct ProgramEnd {};

}  // namespace quentale
