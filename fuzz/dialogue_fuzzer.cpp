// Fuzzes the whole dialogue over bytes: any input, run in process with both streams
// redirected as through pipes. Every run ends (by J, an error report, a break or the end
// of the input) with status 0, and the transcript uses CR LF line ends only.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "calculator/program.h"

namespace quentale {
namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "dialogue: %s\n", what);
  std::abort();
}

// A redirected transcript ends a line, or stops right after "*Break*".
bool endsProperly(const std::string& text) {
  return text.ends_with("\r\n") || text.ends_with("*Break*");
}

// A carriage return and a line feed stand only together, as one line end.
bool lineEndsArePairs(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) return false;
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
  }
  return true;
}

}  // namespace
}  // namespace quentale

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quentale;
  MemoryInput input(std::string(reinterpret_cast<const char*>(data), size));
  MemoryOutput output;
  const int status = runProgram({input, output, true, true}, ProcessEnvironment{});
  if (status != 0) fail("the exit status is not 0");
  if (!endsProperly(output.text())) fail("the transcript ends inside a line");
  if (!lineEndsArePairs(output.text())) fail("a lone CR or LF in the transcript");
  return 0;
}
