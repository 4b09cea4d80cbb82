// Starting the arithmetic layer: the standard settings installed, a check that the integer
// arithmetic under the evaluation format rounds as it must, and the echo of NO87.
#include "arithmetic/arithmetic_start.h"

#include <string_view>

#include "arithmetic/extended.h"
#include "arithmetic/float_settings.h"

namespace quentale {
namespace {

// A few sums and quotients whose 64-bit results are known: a compiler that miscompiles the
// 128-bit integer code under the format shows here, before any answer is computed.
bool roundsAsItMust() {
  const Extended one = Extended::fromInteger(1);
  const Extended three = Extended::fromInteger(3);
  const auto bitsAfterOne = [](std::uint64_t low) {
    return Extended::fromFields(false, Extended::kBias, Extended::kIntegerBit | low);
  };
  const Extended tie = Extended::fromFields(false, Extended::kBias - 63, 0xC000000000000000u);
  const ErrorLocation none{};
  return add(one, Extended::fromFields(false, Extended::kBias - 63, Extended::kIntegerBit),
             none) == bitsAfterOne(1) &&            // the 64th bit kept
         add(one, tie, none) == bitsAfterOne(2) &&  // a tie onto the even neighbour
         divide(one, three, none) ==
             Extended::fromFields(false, Extended::kBias - 2, 0xAAAAAAAAAAAAAAABu) &&
         multiply(three, three, none) == Extended::fromInteger(9);
}

}  // namespace

std::optional<std::string> no87Echo(const char* value) {
  if (value == nullptr) return std::nullopt;
  std::string_view text(value);
  std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return std::nullopt;
  return std::string(text.substr(first));
}

bool startArithmetic() {
  resetFloatUnit();
  const bool sound = roundsAsItMust();
  resetFloatUnit();  // the check's inexact results leave flags behind
  return sound && currentFloatSettings() == standardFloatSettings();
}

}  // namespace quentale
