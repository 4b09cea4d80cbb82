// Stand-in for the transcendental steps until the integer kernel lands: the x87 unit's
// fyl2x and f2xm1 (x86-64 only).
#include <cstring>

#include "arithmetic/power_kernel.h"

namespace quentale {
namespace {

long double toLongDouble(ExtendedFields x) {
  if (x.significand == 0) return x.negative ? -0.0L : 0.0L;
  unsigned char bytes[sizeof(long double)] = {};
  std::memcpy(bytes, &x.significand, 8);
  // The exponent must lie in -16382 to 16383, or the sum runs into the special encodings or the
  // sign bit. 1.0 gives 0x3FFF, -1.0 gives 0xBFFF.
  auto top = static_cast<std::uint16_t>((x.exponent + 16383) | (x.negative ? 0x8000 : 0));
  std::memcpy(bytes + 8, &top, 2);
  long double value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

ExtendedFields fromLongDouble(long double value) {
  unsigned char bytes[sizeof(long double)];
  std::memcpy(bytes, &value, sizeof value);
  ExtendedFields x;
  std::uint16_t top;
  std::memcpy(&x.significand, bytes, 8);
  std::memcpy(&top, bytes + 8, 2);
  x.negative = (top & 0x8000) != 0;
  x.exponent = (top & 0x7FFF) - 16383;
  // A zero's field would read as exponent -16383; the reset makes either zero equal the default
  // +0.
  if (x.significand == 0) x = {};
  return x;
}

}  // namespace

ExtendedFields log2Product(ExtendedFields y, ExtendedFields b) {
  long double t;
  // fyl2x multiplies st(1) by log2 of st(0) and pops, so b goes on top, and st(1) is clobbered
  // because y is consumed.
  asm("fyl2x" : "=t"(t) : "0"(toLongDouble(b)), "u"(toLongDouble(y)) : "st(1)");
  if (t == 0.0L) return {};
  return fromLongDouble(t);
}

ExtendedFields exp2MinusOne(ExtendedFields f) {
  long double m;
  // f2xm1 replaces st(0) in place, popping nothing, so no clobber is needed.
  asm("f2xm1" : "=t"(m) : "0"(toLongDouble(f)));
  return fromLongDouble(m);
}

}  // namespace quentale
