// Raising a run-time error, and breaking off.
#include "errors/run_time_error.h"

namespace quentale {

const char* RunTimeError::what() const noexcept {
  return "quentale run-time error";
}

void raiseRunTimeError(std::uint16_t code, ErrorLocation location) {
  throw RunTimeError(code, location);
}

void breakProgram() {
  throw BreakRequest{};
}

}  // namespace quentale
