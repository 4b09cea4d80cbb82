// Starting the arithmetic layer: the hardware set to compute with every exception masked
// (the faults are applied in software after each operation), the standard settings
// installed, and the echo of NO87.
#include "arithmetic/arithmetic_start.h"

#include <cstdint>
#include <string_view>

#include "arithmetic/float_settings.h"

#if !defined(__x86_64__) && !defined(__i386__)
#error "the arithmetic layer needs the x87 unit"
#endif

namespace quentale {
namespace {

// Every exception masked, 64-bit precision, round to nearest.
constexpr std::uint16_t kHardwareControlWord = 0x037F;
// The fields of the control word that the unit keeps: masks, precision and rounding.
constexpr std::uint16_t kControlWordFields = 0x0F3F;
// Every SSE exception masked, round to nearest, no flushing to zero.
constexpr std::uint32_t kDefaultMxcsr = 0x1F80;

void loadHardwareSettings() {
  std::uint16_t controlWord = kHardwareControlWord;
  asm volatile("fnclex\n\tfldcw %0" : : "m"(controlWord));
#if defined(__SSE__)
  std::uint32_t mxcsr = kDefaultMxcsr;
  asm volatile("ldmxcsr %0" : : "m"(mxcsr));
#endif
}

std::uint16_t readHardwareControlWord() {
  std::uint16_t controlWord = 0;
  asm volatile("fnstcw %0" : "=m"(controlWord));
  return controlWord;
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
  loadHardwareSettings();
  resetFloatUnit();
  return (readHardwareControlWord() & kControlWordFields) ==
         (kHardwareControlWord & kControlWordFields);
}

}  // namespace quentale
