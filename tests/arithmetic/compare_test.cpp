// compareReals, the comparison behind the J = 0 test: signed zeros are equal, and values
// that differ only beyond a Single's precision still compare unequal.
#include "arithmetic/compare.h"

#include <gtest/gtest.h>

#include "support/extended_values.h"

namespace quentale {
namespace {

using namespace test_support;

TEST(CompareRealsTest, OrdersExtendedValues) {
  const struct {
    const char* shows;
    Extended a;
    Extended b;
    Comparison expected;
  } cases[] = {
      {"an answer of -0 passes the J = 0 test", Single(-0.0f), Single(0.0f), Comparison::Equal},
      {"+0 against -0", x(0.0), x(-0.0), Comparison::Equal},
      {"J = 12 against 0", Single(12.0f), Single(0.0f), Comparison::Greater},
      {"a negative J against 0", Single(-1.0f), Single(0.0f), Comparison::Less},
      {"the smallest subnormal Single is not 0", Single::fromBits(0x00000001), Single(0.0f),
       Comparison::Greater},
      {"a difference in the 64th bit counts", x("0x1.0000000000000002p0"), x(1.0),
       Comparison::Greater},
      {"-infinity is below every finite value", -kInf, -kMax, Comparison::Less},
      {"equal infinities", kInf, kInf, Comparison::Equal},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shows);
    EXPECT_EQ(compareReals(c.a, c.b), c.expected);
  }
}

}  // namespace
}  // namespace quentale
