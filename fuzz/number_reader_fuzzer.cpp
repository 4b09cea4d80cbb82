// Fuzzes the number reader of the input statement: any answer text, for one to three
// targets. Only a refusal, a list of finite values (no -0) or run-time error 6 or 13 may
// come out, and converting the same text again gives the same outcome, bit for bit. The
// first number of the text read with the short cuts gives what the products give: the same
// bits or error, and the same end.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "arithmetic/float_settings.h"
#include "numbers/number_reader.h"
#include "errors/run_time_error.h"

namespace quentale {
namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "number reader: %s\n", what);
  std::abort();
}

// What one conversion gave: values, a refusal (no values, no error) or an error code.
struct Outcome {
  std::optional<std::vector<std::uint32_t>> bits;
  std::uint16_t error = 0;
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

Outcome convert(std::string_view line, std::size_t count) {
  Outcome outcome;
  try {
    Single held[3];
    const std::span<Single> values(held, count);
    if (!convertAnswer(line, values)) return outcome;
    outcome.bits.emplace();
    for (Single value : values) {
      if (!std::isfinite(value.value())) fail("accepted a value that is not finite");
      if (value.bits() == 0x80000000u) fail("accepted -0: a zero is always stored as +0");
      outcome.bits->push_back(value.bits());
    }
  } catch (const RunTimeError& error) {
    if (error.code() != error_code::kOverflow && error.code() != error_code::kTypeMismatch)
      fail("a run-time error other than Overflow or Type mismatch");
    outcome.error = error.code();
  }
  if (!(currentFloatSettings() == standardFloatSettings()))
    fail("the conversion left the arithmetic settings changed");
  return outcome;
}

// One number read from the start of the line: its bits or its error, and its end.
struct Reading {
  std::uint32_t bits = 0;
  std::uint16_t error = 0;
  std::size_t end = 0;
  friend bool operator==(const Reading&, const Reading&) = default;
};

Reading readFirst(Single (*reader)(std::string_view, std::size_t&), std::string_view line) {
  Reading reading;
  try {
    reading.bits = reader(line, reading.end).bits();
  } catch (const RunTimeError& error) {
    reading = {0, error.code(), 0};
  }
  return reading;
}

}  // namespace
}  // namespace quentale

// First byte: the number of targets; the rest: the answer line.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quentale;
  if (size == 0) return 0;
  const std::size_t count = data[0] % 3 + 1;
  const std::string_view line(reinterpret_cast<const char*>(data + 1), size - 1);
  resetFloatUnit();
  const Outcome first = convert(line, count);
  // Nothing is reset in between, as when the input statement converts a line again after a
  // refusal: a sticky fault flag left behind would show here.
  if (!(convert(line, count) == first)) fail("a second conversion gave another outcome");
  if (!(readFirst(readNumber, line) == readFirst(readNumberByProducts, line)))
    fail("a short cut read another number than the products");
  return 0;
}
