// The process-wide float settings and sticky flags, and the fault-to-error mapping.
#include "arithmetic/float_settings.h"

namespace quentale {
namespace {

// Holds one process-wide pair of state, the masking settings and the sticky fault flags, and gives
// callers references into it. Operations flag a fault first, then consult the settings to decide
// whether to raise it as a run-time error. Flags accumulate until resetFloatUnit clears them and
// reinstalls the standard settings.
FloatSettings settings = standardFloatSettings();
std::uint8_t flags = 0;

}  // namespace

bool FloatSettings::masked(FloatFault fault) const {
  switch (fault) {
    case FloatFault::InvalidOperation:
      return invalidOperationMasked;
    case FloatFault::Denormal:
      return denormalMasked;
    case FloatFault::ZeroDivide:
      return zeroDivideMasked;
    case FloatFault::Overflow:
      return overflowMasked;
    case FloatFault::Underflow:
      return underflowMasked;
    case FloatFault::Precision:
      return precisionMasked;
  }
  return true;
}

std::uint16_t FloatSettings::controlWord() const {
  // Mask bits 0-5, precision control 11 (64 bits), rounding 00 (nearest), affine infinity.
  std::uint16_t word = 0x1300;
  const FloatFault order[] = {FloatFault::InvalidOperation, FloatFault::Denormal,
                              FloatFault::ZeroDivide,       FloatFault::Overflow,
                              FloatFault::Underflow,        FloatFault::Precision};
  // Bit n answers for order[n]. Under the standard settings denormal (2), underflow (0x10) and
  // precision (0x20) are masked, so 0x1300 becomes 0x1332.
  for (int bit = 0; bit < 6; ++bit)
    if (masked(order[bit])) word |= static_cast<std::uint16_t>(1u << bit);
  return word;
}

FloatSettings standardFloatSettings() {
  return FloatSettings{};
}

FloatSettings& currentFloatSettings() {
  return settings;
}

std::uint8_t& stickyFloatFlags() {
  return flags;
}

void flagFloatFault(FloatFault fault) {
  // The OR keeps earlier faults; Precision, the sixth enumerator, sets 0x20.
  flags = static_cast<std::uint8_t>(flags | (1u << static_cast<unsigned>(fault)));
}

void resetFloatUnit() {
  flags = 0;
  settings = standardFloatSettings();
}

void raiseFloatFault(FloatFault fault, ErrorLocation at) {
  // Every fault other than a zero divide takes the overflow code.
  std::uint16_t code =
      fault == FloatFault::ZeroDivide ? error_code::kDivisionByZero : error_code::kOverflow;
  raiseRunTimeError(code, at);
}

}  // namespace quentale
