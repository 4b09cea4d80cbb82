// storeSingle, the one rounding into a Single: ties to even at 24 bits, the overflow
// boundary, subnormals, signed zeros and infinities.
#include "arithmetic/store_single.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

#include "arithmetic/float_settings.h"
#include "support/extended_values.h"
#include "support/float_unit_test.h"

namespace quentale {
namespace {

using namespace test_support;

// Stores values through storeSingle and compares the resulting bit patterns, then covers the ways
// a store can leave the finite range. In-range values, zeros and infinities go through one table;
// a NaN is checked apart. A finite value that rounds to 2^128 or beyond must raise an overflow
// error carrying this location, unless overflow is masked, when the store returns an infinity and
// leaves a sticky flag.
constexpr ErrorLocation kStoreSite = codeSite(0x0230);

class StoreSingleTest : public FloatUnitTest {};

struct StoreCase {
  const char* shows;
  // Given as a double, or as hexadecimal text where a double has too few bits. 1 + 2^-24 + 2^-60
  // needs text: rounded to a double first it would become the tie 1 + 2^-24 and end as 0x3F800000
  // instead of 0x3F800001.
  Value value;
  std::uint32_t bits;
};

TEST_F(StoreSingleTest, RoundsOnceToTheNearestSingle) {
  const StoreCase cases[] = {
      {"+0", 0.0, 0x00000000},
      {"-0 is stored as +0", -0.0, 0x00000000},
      {"1", 1.0, 0x3F800000},
      {"a tie at 24 bits goes down to the even neighbour", 1.0 + 0x1p-24, 0x3F800000},
      {"a tie at 24 bits goes up to the even neighbour", 1.0 + 0x3p-24, 0x3F800002},
      {"a hair above the tie rounds up: one rounding, not two via double", "0x1.000001000000001p0",
       0x3F800001},
      {"a hair below the tie rounds down", "0x1.000000FFFFFFFFFp0", 0x3F800000},
      {"a negative tie goes to the even neighbour", -(1.0 + 0x3p-24), 0xBF800002},
      {"the largest Single", 0x1p128 - 0x1p104, 0x7F7FFFFF},
      {"just below 2^128 - 2^103 still stores the largest Single", "0xFFFFFF7FFFFFFFFFp64",
       0x7F7FFFFF},
      {"the negative largest Single", "-0xFFFFFF7FFFFFFFFFp64", 0xFF7FFFFF},
      {"just below 1 rounds up into the next binade", 1.0 - 0x1p-26, 0x3F800000},
      {"the smallest normal Single", 0x1p-126, 0x00800000},
      {"just below 2^-126 rounds up into the smallest normal", 0x1p-126 - 0x1p-170, 0x00800000},
      {"1e-40 becomes a subnormal", 1e-40, 0x000116C2},
      {"the smallest subnormal", 0x1p-149, 0x00000001},
      {"a subnormal tie (1.5 units) goes up to the even 2", 0x3p-150, 0x00000002},
      {"a subnormal tie (2.5 units) goes down to the even 2", 0x5p-150, 0x00000002},
      {"just above 2^-150 stores the smallest subnormal", 0x1p-150 + 0x1p-200, 0x00000001},
      {"exactly 2^-150 is a tie onto +0", 0x1p-150, 0x00000000},
      {"-2^-150 is stored as +0", -0x1p-150, 0x00000000},
      {"1e-50 is stored as +0", 1e-50, 0x00000000},
      {"the smallest normal Extended is stored as +0", kMinNormal, 0x00000000},
      {"+infinity is stored without an error", kInf, 0x7F800000},
      {"-infinity is stored without an error", -kInf, 0xFF800000},
  };
  for (const StoreCase& c : cases) {
    SCOPED_TRACE(c.shows);
    char expected[16];
    // Both sides are compared as eight hexadecimal digits, so a failure shows the bit patterns and
    // +0 stays distinct from -0.
    std::snprintf(expected, sizeof expected, "%08X", c.bits);
    char actual[16];
    std::snprintf(actual, sizeof actual, "%08X", storeSingle(x(c.value), kStoreSite).bits());
    EXPECT_STREQ(actual, expected);
  }
}

TEST_F(StoreSingleTest, NaNIsStoredAsANaNWithoutAnError) {
  // Only being a NaN is required; its sign and payload bits are left open.
  Single stored = storeSingle(kNaN, kStoreSite);
  EXPECT_TRUE(std::isnan(stored.value()));
}

TEST_F(StoreSingleTest, TooLargeForASingleIsErrorSixAtTheStore) {
  const struct {
    const char* shows;
    // The first row is the exact boundary: the largest Single, 2^128 - 2^104, has an odd
    // significand of 24 ones, so the tie goes up to 2^128.
    Value value;
  } cases[] = {
      {"2^128 - 2^103, halfway to 2^128, rounds up into it", 0x1p128 - 0x1p103},
      {"its negative", -(0x1p128 - 0x1p103)},
      {"2^128", 0x1p128},
      {"2^200, a finite power far beyond a Single", 0x1p200},
      {"the largest Extended", kMax},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shows);
    try {
      storeSingle(x(c.value), kStoreSite);
      ADD_FAILURE() << "no error raised";
    } catch (const RunTimeError& error) {
      EXPECT_EQ(error.code(), error_code::kOverflow);
      EXPECT_EQ(error.location(), kStoreSite);
    }
    // All rows share one fixture, set up once per test, so the unit is reset here before the next
    // row.
    resetFloatUnit();
  }
}

TEST_F(StoreSingleTest, MaskedOverflowStoresASignedInfinity) {
  currentFloatSettings().overflowMasked = true;
  EXPECT_EQ(storeSingle(x(-0x1p200), kStoreSite).bits(), 0xFF800000u);
  // The fault's enumerator value is its bit position in the sticky flags; masking suppresses the
  // error, not this record.
  EXPECT_NE(stickyFloatFlags() & (1u << static_cast<unsigned>(FloatFault::Overflow)), 0u);
}

}  // namespace
}  // namespace quentale
