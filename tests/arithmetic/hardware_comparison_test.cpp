// The integer Extended against the x86-64 processor's own 80-bit arithmetic, on random and
// edge operands: add, subtract, multiply, divide and storeSingle give the same bits and the
// same invalid, zero-divide, overflow and inexact flags. Three places follow the program's
// own rules instead of the processor's: a quiet NaN operand is an invalid operation too,
// 0 / 0 is a zero divide as well as an invalid operation, and a result that lies below 2^-16382
// once rounded to 64 bits becomes a signed zero (the processor rounds there on its denormal grid
// first).
//
// QUENTALE_COMPARE_OPERANDS sets the number of random operand pairs per operation.
#include <gtest/gtest.h>

#if defined(__x86_64__)

#include <algorithm>
#include <cfenv>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>

#include "arithmetic/extended.h"
#include "arithmetic/float_settings.h"
#include "arithmetic/store_single.h"
#include "support/extended_values.h"
#include "support/float_unit_test.h"

namespace quentale {
namespace {

using namespace test_support;

static_assert(sizeof(long double) >= 10, "the x87 extended format");

long double toHardware(Extended x) {
  unsigned char bytes[sizeof(long double)] = {};
  const std::uint64_t significand = x.significand();
  const auto top = static_cast<std::uint16_t>(x.biasedExponent() | (x.signBit() ? 0x8000 : 0));
  std::memcpy(bytes, &significand, 8);
  std::memcpy(bytes + 8, &top, 2);
  long double value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

Extended fromHardware(long double value) {
  unsigned char bytes[sizeof(long double)];
  std::memcpy(bytes, &value, sizeof value);
  std::uint64_t significand;
  std::uint16_t top;
  std::memcpy(&significand, bytes, 8);
  std::memcpy(&top, bytes + 8, 2);
  return Extended::fromFields((top & 0x8000) != 0, top & 0x7FFF, significand);
}

// The four flags both sides keep, as FloatFault bits.
constexpr unsigned kInvalid = 1u << static_cast<unsigned>(FloatFault::InvalidOperation);
constexpr unsigned kZeroDivide = 1u << static_cast<unsigned>(FloatFault::ZeroDivide);
constexpr unsigned kOverflow = 1u << static_cast<unsigned>(FloatFault::Overflow);
constexpr unsigned kInexact = 1u << static_cast<unsigned>(FloatFault::Precision);
constexpr unsigned kCompared = kInvalid | kZeroDivide | kOverflow | kInexact;

unsigned hardwareFlags() {
  unsigned flags = 0;
  if (std::fetestexcept(FE_INVALID)) flags |= kInvalid;
  if (std::fetestexcept(FE_DIVBYZERO)) flags |= kZeroDivide;
  if (std::fetestexcept(FE_OVERFLOW)) flags |= kOverflow;
  if (std::fetestexcept(FE_INEXACT)) flags |= kInexact;
  return flags;
}

enum class Op { Add, Subtract, Multiply, Divide };

const char* name(Op op) {
  switch (op) {
    case Op::Add:
      return "add";
    case Op::Subtract:
      return "subtract";
    case Op::Multiply:
      return "multiply";
    case Op::Divide:
      return "divide";
  }
  return "?";
}

// Volatile operands and result keep the compiler from folding or reordering the operation
// around the flag reads.
long double hardware(Op op, long double a, long double b) {
  volatile long double x = a, y = b, r = 0;
  switch (op) {
    case Op::Add:
      r = x + y;
      break;
    case Op::Subtract:
      r = x - y;
      break;
    case Op::Multiply:
      r = x * y;
      break;
    case Op::Divide:
      r = x / y;
      break;
  }
  return r;
}

Extended software(Op op, Extended a, Extended b) {
  constexpr ErrorLocation site{};
  switch (op) {
    case Op::Add:
      return add(a, b, site);
    case Op::Subtract:
      return subtract(a, b, site);
    case Op::Multiply:
      return multiply(a, b, site);
    case Op::Divide:
      return divide(a, b, site);
  }
  return {};
}

bool finiteValue(Extended x) {
  return x.biasedExponent() != 0x7FFF && (x.biasedExponent() == 0 || (x.significand() >> 63) != 0);
}

// What the program must give where the processor's result is at or below 2^-16382: the
// operation again on operands scaled by 2^200, where nothing is tiny, tells the value
// rounded to 64 bits; below 2^-16382 it becomes a zero of its sign.
Extended expectedTiny(Op op, long double a, long double b) {
  constexpr long double kScale = 0x1p200L;
  long double scaled = 0;
  switch (op) {
    case Op::Add:
    case Op::Subtract:
      // Large operands give a tiny result only when it is exactly zero.
      if (std::max(fromHardware(a).biasedExponent(), fromHardware(b).biasedExponent()) >
          0x7FFE - 200)
        return fromHardware(hardware(op, a, b));
      scaled = hardware(op, a * kScale, b * kScale);
      break;
    case Op::Multiply:
      scaled = fromHardware(a).biasedExponent() < fromHardware(b).biasedExponent()
                   ? hardware(op, a * kScale, b)
                   : hardware(op, a, b * kScale);
      break;
    case Op::Divide:
      scaled = fromHardware(a).biasedExponent() < 0x7FFE - 200 ? hardware(op, a * kScale, b)
                                                               : hardware(op, a, b / kScale);
      break;
  }
  const Extended s = fromHardware(scaled);
  if (s.biasedExponent() >= 1 + 200) return fromHardware(scaled / kScale);
  return Extended::fromFields(s.signBit(), 0, 0);
}

// Random operands: mostly finite values spread over the whole range and bunched where the
// rules change (near 1, near overflow, near the smallest normal), with significands that
// are random, all ones, or short (so that sums and products are exact, ties or carries).
class Operands {
 public:
  explicit Operands(std::uint64_t seed) : random_(seed) {}

  std::uint64_t bits() { return random_(); }
  int below(int n) { return static_cast<int>(random_() % static_cast<std::uint64_t>(n)); }

  std::uint64_t significand() {
    switch (below(6)) {
      case 0:
        return ~std::uint64_t{0} << below(8);  // all ones, a carry waiting to happen
      case 1:
        return Extended::kIntegerBit | (bits() >> (1 + below(63)));
      case 2: {
        const int length = 1 + below(64);  // short: trailing zeros
        return (bits() | Extended::kIntegerBit) & (~std::uint64_t{0} << (64 - length));
      }
      case 3:
        return Extended::kIntegerBit | (std::uint64_t{1} << below(63));
      default:
        return bits() | Extended::kIntegerBit;
    }
  }

  int biasedExponent() {
    switch (below(6)) {
      case 0:
        return 1 + below(0x7FFE);
      case 1:
        return 0x7FFE - below(80);  // near overflow
      case 2:
        return 1 + below(80);  // near the smallest normal
      default:
        return Extended::kBias - 70 + below(140);  // ordinary sizes
    }
  }

  Extended special() {
    const bool negative = below(2) != 0;
    switch (below(8)) {
      case 0:
        return Extended::fromFields(negative, 0, 0);
      case 1:
        return Extended::fromFields(negative, 0, bits() >> (1 + below(63)));  // denormal
      case 2:
        return Extended::fromFields(negative, 0x7FFF, Extended::kIntegerBit);
      case 3:  // quiet NaN
        return Extended::fromFields(negative, 0x7FFF,
                                    0xC000000000000000u | (bits() >> (2 + below(8))));
      case 4:  // signalling NaN
        return Extended::fromFields(negative, 0x7FFF,
                                    Extended::kIntegerBit | (bits() >> (2 + below(8))) | 1);
      case 5:  // pseudo-denormal: the integer bit set under exponent 0
        return Extended::fromFields(negative, 0, Extended::kIntegerBit | bits() >> 1);
      case 6:  // unnormal
        return Extended::fromFields(negative, static_cast<std::uint16_t>(1 + below(0x7FFE)),
                                    bits() >> 1);
      default:
        return Extended::fromFields(negative, 0x7FFF, bits() >> 1);  // pseudo-NaN or -infinity
    }
  }

  Extended finite(int biased) {
    biased = std::clamp(biased, 1, 0x7FFE);
    return Extended::fromFields(below(2) != 0, static_cast<std::uint16_t>(biased), significand());
  }

  Extended any() { return below(16) == 0 ? special() : finite(biasedExponent()); }

  // A pair for the operation, often with exponents that put the result where it is
  // interesting: close magnitudes for sums, sums of exponents near the range's ends for
  // products and quotients.
  std::pair<Extended, Extended> pair(Op op) {
    Extended a = any();
    if (below(2) == 0 || !finiteValue(a) || a.biasedExponent() == 0) return {a, any()};
    const int ea = a.biasedExponent() - Extended::kBias;
    int eb = 0;
    switch (op) {
      case Op::Add:
      case Op::Subtract:
        eb = ea - (below(4) == 0 ? below(200) : below(68));
        break;
      case Op::Multiply:
        eb = (below(2) == 0 ? 16383 : -16382) - ea + below(5) - 2;
        break;
      case Op::Divide:
        eb = ea - (below(2) == 0 ? 16383 : -16382) + below(5) - 2;
        break;
    }
    Extended b = finite(eb + Extended::kBias);
    if (below(2) == 0) std::swap(a, b);
    return {a, b};
  }

 private:
  std::mt19937_64 random_;
};

long operandCount() {
  const char* text = std::getenv("QUENTALE_COMPARE_OPERANDS");
  return text != nullptr ? std::atol(text) : 1000000;
}

class HardwareComparisonTest : public FloatUnitTest {
 protected:
  void SetUp() override {
    FloatUnitTest::SetUp();
    FloatSettings& settings = currentFloatSettings();
    // Every fault masked: the values and flags are compared, nothing is raised.
    settings.invalidOperationMasked = true;
    settings.zeroDivideMasked = true;
    settings.overflowMasked = true;
  }

  // Returns false after the first few mismatches have been reported.
  bool check(Op op, Extended a, Extended b) {
    const long double x = toHardware(a), y = toHardware(b);
    std::feclearexcept(FE_ALL_EXCEPT);
    const long double r = hardware(op, x, y);
    unsigned expectedFlags = hardwareFlags() & kCompared;
    Extended expected = fromHardware(r);

    stickyFloatFlags() = 0;
    const Extended actual = software(op, a, b);
    unsigned actualFlags = stickyFloatFlags() & kCompared;

    // The program's own rules where the processor differs.
    if (op == Op::Divide && a.isZero() && b.isZero()) expectedFlags |= kZeroDivide;
    if (a.isNaN() || b.isNaN()) expectedFlags |= kInvalid;  // quiet NaNs too
    const bool finiteOperands = finiteValue(a) && finiteValue(b);
    if (finiteOperands && expected.biasedExponent() <= 1 &&
        (expected.biasedExponent() == 0 || expected.significand() == Extended::kIntegerBit)) {
      expected = expectedTiny(op, x, y);
      expectedFlags &= ~kInexact;
      actualFlags &= ~kInexact;
    }
    if (actual == expected && actualFlags == expectedFlags) return true;
    ADD_FAILURE() << name(op) << " " << hex(a) << " [" << std::hex << a.biasedExponent() << "], "
                  << hex(b) << " [" << b.biasedExponent() << "]: got " << hex(actual) << " flags "
                  << actualFlags << ", expected " << hex(expected) << " flags " << expectedFlags;
    return ++failures_ < 10;
  }

  int failures_ = 0;
};

TEST_F(HardwareComparisonTest, RandomOperandsGiveTheSameBitsAndFlags) {
  Operands operands(20261231);
  const long count = operandCount();
  for (Op op : {Op::Add, Op::Subtract, Op::Multiply, Op::Divide}) {
    for (long i = 0; i < count; ++i) {
      auto [a, b] = operands.pair(op);
      if (!check(op, a, b)) return;
    }
  }
}

TEST_F(HardwareComparisonTest, EdgeOperandsGiveTheSameBitsAndFlags) {
  const Extended edges[] = {
      Extended::fromFields(false, 0, 0),
      Extended::fromFields(true, 0, 0),
      kMinNormal,
      -kMinNormal,
      Extended::fromFields(false, 1, ~std::uint64_t{0}),
      kDenormal,
      Extended::fromFields(true, 0, 0x7FFFFFFFFFFFFFFFu),
      kMax,
      -kMax,
      Extended::fromFields(false, 0x7FFE, Extended::kIntegerBit),
      kInf,
      -kInf,
      kNaN,
      -kNaN,
      Extended::fromFields(false, 0x7FFF, 0x8000000000000001u),  // signalling
      Extended::fromFields(true, 0x7FFF, 0xC000000000000000u),   // the indefinite NaN
      Extended::fromFields(false, 0x3FFF, 0),                    // an unnormal
      Extended::fromFields(false, 0x7FFF, 0x4000000000000000u),  // a pseudo-NaN
      x(1.0),
      x(-1.0),
      x(3.0),
      parseHex("0x1.0000000000000002p0"),
      parseHex("0x1.FFFFFFFFFFFFFFFEp0"),
      parseHex("0x1p-64"),
      parseHex("0x1p-63"),
      parseHex("0x3p-64"),
      parseHex("0x1p16318"),
      parseHex("0x1p16319"),
      parseHex("0x1p-16300"),
  };
  for (Op op : {Op::Add, Op::Subtract, Op::Multiply, Op::Divide})
    for (Extended a : edges)
      for (Extended b : edges)
        if (!check(op, a, b)) return;
}

// storeSingle against the processor's conversion to binary32: the same bits (a zero of
// either sign is +0 in the program) and the same flags, overflow masked; a NaN is stored
// without an invalid-operation fault.
TEST_F(HardwareComparisonTest, StoreSingleGivesTheSameBitsAndFlags) {
  Operands operands(1645);
  const long count = operandCount();
  int failures = 0;
  for (long i = 0; i < count; ++i) {
    Extended a;
    switch (operands.below(4)) {
      case 0:
        a = operands.any();
        break;
      case 1:  // around the Single range's ends
        a = operands.finite(Extended::kBias + 127 - operands.below(3));
        break;
      case 2:
        a = operands.finite(Extended::kBias - 126 - operands.below(30));
        break;
      default:
        a = operands.finite(Extended::kBias - 40 + operands.below(80));
    }
    volatile long double x = toHardware(a);
    std::feclearexcept(FE_ALL_EXCEPT);
    volatile float hardwareResult = static_cast<float>(x);
    unsigned expectedFlags = hardwareFlags() & kCompared;
    // A NaN is stored without a fault, even a signalling one.
    if (a.isNaN()) expectedFlags &= ~kInvalid;
    std::uint32_t expected = Single(hardwareResult).bits();
    if ((expected & 0x7FFFFFFFu) == 0) expected = 0;

    stickyFloatFlags() = 0;
    const std::uint32_t actual = storeSingle(a, ErrorLocation{}).bits();
    const unsigned actualFlags = stickyFloatFlags() & kCompared;
    if (actual == expected && actualFlags == expectedFlags) continue;
    ADD_FAILURE() << "storeSingle " << hex(a) << ": got " << std::hex << actual << " flags "
                  << actualFlags << ", expected " << expected << " flags " << expectedFlags;
    if (++failures == 10) return;
  }
}

}  // namespace
}  // namespace quentale

#endif
