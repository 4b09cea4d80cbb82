// The one rounding rule, round to nearest with ties to even, in each of its shapes: the
// rule itself, a 64-bit value shifted right, a 128-bit value to a 64-bit significand, and
// the product of two significands. Exact cases, each row naming what it shows.
#include "arithmetic/rounding.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace quentale {
namespace {

// Runs tables of exact inputs through the rounding functions and compares the rounded bits, the
// inexact flag and, for significands, the carry. The first test takes bits already split into kept
// and rest, the second lets a shift make the split, and the third brings 128-bit values and
// products back to a significand with bit 63 set. A failure names its table row and the loop goes
// on. kHalf has two roles: half a unit in a 64-bit rest, and the smallest significand with bit 63
// set.
constexpr std::uint64_t kHalf = std::uint64_t{1} << 63;
constexpr std::uint64_t kAllOnes = ~std::uint64_t{0};

TEST(Rounding, TheRuleOnKeptBitsAndTheRest) {
  const struct {
    const char* shows;
    // rest counts in units of 2^-64 of the last kept bit, so kHalf is exactly half of that bit.
    // Where all ones go up, the expected 0 stands for 2^64, which 64 bits cannot hold.
    std::uint64_t kept, rest, expected;
    bool inexact;
  } cases[] = {
      {"nothing discarded", 6, 0, 6, false},
      {"just below half stays", 6, kHalf - 1, 6, true},
      {"a tie stays on an even value", 6, kHalf, 6, true},
      {"a tie goes up from an odd value", 7, kHalf, 8, true},
      {"just above half goes up", 6, kHalf + 1, 7, true},
      {"the least rest above zero", 7, 1, 7, true},
      {"all ones going up wrap to 0: the carry into the next binade", kAllOnes, kHalf + 1, 0, true},
      {"all ones on a tie go up too: all ones is odd", kAllOnes, kHalf, 0, true},
  };
  for (const auto& c : cases) {
    const RoundedBits r = roundToNearestEven(c.kept, c.rest);
    EXPECT_EQ(r.kept, c.expected) << c.shows;
    EXPECT_EQ(r.inexact, c.inexact) << c.shows;
  }
}

TEST(Rounding, ShiftsRightByAnyCount) {
  const struct {
    const char* shows;
    std::uint64_t value;
    // The count may reach or pass the width of value, where a plain C++ shift is undefined. At 64
    // the whole value is the rest and can still round to 1; from 65 on it is below half and gives
    // 0.
    int dropped;
    std::uint64_t expected;
    bool inexact;
  } cases[] = {
      {"one bit, a tie to the even 2", 3, 1, 2, true},
      {"one bit, a tie to the even 2 from above", 5, 1, 2, true},
      {"one bit, exact", 4, 1, 2, false},
      {"40 bits, a tie to the even neighbour below", (std::uint64_t{4} << 40) | (kHalf >> 24), 40,
       4, true},
      {"40 bits, a tie to the even neighbour above", (std::uint64_t{5} << 40) | (kHalf >> 24), 40,
       6, true},
      {"40 bits, just above a tie", (std::uint64_t{4} << 40) | (kHalf >> 24) | 1, 40, 5, true},
      {"24 kept bits all ones go up to 2^24 (the caller's carry)", kAllOnes, 40,
       std::uint64_t{1} << 24, true},
      {"63 bits: one and a half units, a tie onto the even 2", std::uint64_t{3} << 62, 63, 2, true},
      {"64 bits: nothing kept, half of the unit is a tie onto the even 0", kHalf, 64, 0, true},
      {"64 bits: above half rounds to 1", kHalf + 1, 64, 1, true},
      {"65 bits and more: everything is below half", kAllOnes, 65, 0, true},
      {"far beyond: a zero stays exact", 0, 200, 0, false},
  };
  for (const auto& c : cases) {
    const RoundedBits r = shiftRightRounded(c.value, c.dropped);
    EXPECT_EQ(r.kept, c.expected) << c.shows;
    EXPECT_EQ(r.inexact, c.inexact) << c.shows;
  }
}

// The shape multiply() rounds in: 128 exact bits to a significand with bit 63 set, the
// exponent moved up by the carry.
TEST(Rounding, SignificandsFrom128BitsAndFromProducts) {
  // Widening high comes before the shift: shifting a 64-bit value by 64 would be undefined.
  const auto wide = [](std::uint64_t high, std::uint64_t low) {
    return (Uint128{high} << 64) | low;
  };
  const struct {
    const char* shows;
    // The calls run while the table is built, so one loop checks both functions. Their carries
    // start from different places: roundSignificand carries when rounding reaches 2^128,
    // multiplySignificands when the product reaches bit 127. So 1.5 times 1.5 is 2.25, kept as
    // 1.125 (0x9000000000000000) with carry 1, though nothing was rounded.
    RoundedSignificand rounded;
    std::uint64_t significand;
    int carry;
    bool inexact;
  } cases[] = {
      {"128 bits, exact", roundSignificand(wide(kHalf | 2, 0)), kHalf | 2, 0, false},
      {"128 bits, a tie stays even", roundSignificand(wide(kHalf | 2, kHalf)), kHalf | 2, 0, true},
      {"128 bits, a tie goes up from odd", roundSignificand(wide(kHalf | 3, kHalf)), kHalf | 4, 0,
       true},
      {"128 bits, all ones carry into 2^64", roundSignificand(wide(kAllOnes, kHalf)), kHalf, 1,
       true},
      {"2^63 times 2^63 is exactly 2^126", multiplySignificands(kHalf, kHalf), kHalf, 0, false},
      {"a product reaching bit 127, exact (1.5 times 1.5)",
       multiplySignificands(0xC000000000000000, 0xC000000000000000), 0x9000000000000000, 1, false},
      {"a product reaching bit 127, rounded up",
       multiplySignificands(0xC000000000000001, 0xC000000000000000), 0x9000000000000001, 1, true},
      {"a product below bit 127 on a tie, odd: up",
       multiplySignificands(kHalf + 1, 0xC000000000000000), 0xC000000000000002, 0, true},
      {"a product below bit 127 on a tie, even: stays",
       multiplySignificands(kHalf + (std::uint64_t{1} << 31), kHalf + (std::uint64_t{1} << 31)),
       kHalf + (std::uint64_t{1} << 32), 0, true},
      {"a product below bit 127 that rounds up into it",
       multiplySignificands(0xFFFFFFFFFFFFFFFE, 0x8000000000000001), kHalf, 1, true},
      {"the largest product: bit 127, never rounded up to 2^128",
       multiplySignificands(kAllOnes, kAllOnes), 0xFFFFFFFFFFFFFFFE, 1, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.rounded.significand, c.significand) << c.shows;
    EXPECT_EQ(c.rounded.carry, c.carry) << c.shows;
    EXPECT_EQ(c.rounded.inexact, c.inexact) << c.shows;
  }
}

}  // namespace
}  // namespace quentale
