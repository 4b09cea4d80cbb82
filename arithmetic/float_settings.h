// The settings every operation runs under, the sticky fault flags, and the mapping of
// a live fault to its run-time error: plain state of the arithmetic layer, read and set by
// the software operations of the evaluation format.
#pragma once

#include <cstdint>

#include "errors/run_time_error.h"

namespace quentale {

enum class FloatFault : std::uint8_t {
  InvalidOperation,
  Denormal,
  ZeroDivide,
  Overflow,
  Underflow,
  Precision
};

struct FloatSettings {
  // true = masked (the fault is only flagged); false = live (it raises an error).
  bool invalidOperationMasked = false;
  bool denormalMasked = true;
  bool zeroDivideMasked = false;
  bool overflowMasked = false;
  bool underflowMasked = true;
  bool precisionMasked = true;

  bool masked(FloatFault fault) const;
  // The settings in the classic control-word layout (64-bit precision, nearest, affine).
  std::uint16_t controlWord() const;
  friend bool operator==(const FloatSettings&, const FloatSettings&) = default;
};

// 0x1332: invalid, zero-divide and overflow live; the rest masked.
FloatSettings standardFloatSettings();

// The process-wide settings and sticky flags.
FloatSettings& currentFloatSettings();
// Sticky flags, one bit per FloatFault (bit n = fault n).
std::uint8_t& stickyFloatFlags();
void flagFloatFault(FloatFault fault);

// Clears the flags and installs the standard settings (at start-up and on every error).
void resetFloatUnit();

// Maps the fault to its error (invalid operation and overflow: 6; zero divide: 11).
[[noreturn]] void raiseFloatFault(FloatFault fault, ErrorLocation at);

}  // namespace quentale
