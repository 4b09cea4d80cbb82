// The power kernels' fixed cases, without MPFR, so that every machine the tests run on
// (the cross-compiled ones under emulation too) shows the same bits as the one where the
// cases were checked against MPFR.
#include "arithmetic/power_kernel_cases.h"

#include <gtest/gtest.h>

#include "arithmetic/power_kernel.h"

namespace quentale {
namespace {

using namespace power_kernel_cases;

TEST(PowerKernelCases, EdgeAndHardOperands) {
  for (const Log2ProductCase& c : kLog2ProductCases) {
    EXPECT_EQ(log2Product(c.y, c.b), c.expected) << c.what;
    EXPECT_EQ(lastKernelPasses(), c.passes) << c.what;
  }
  for (const Exp2MinusOneCase& c : kExp2MinusOneCases) {
    EXPECT_EQ(exp2MinusOne(c.f), c.expected) << c.what;
    EXPECT_EQ(lastKernelPasses(), c.passes) << c.what;
  }
}

// The digest of the spread's results, every pass started in turn; the same operands are
// compared one by one with MPFR where it is installed.
TEST(PowerKernelCases, SpreadOverTheWholeRange) {
  SpreadOperands operands;
  ResultDigest digest;
  for (int pass = 0; pass < 5; ++pass) {
    setFirstKernelPass(pass);
    for (int i = 0; i < kSpreadCounts[pass]; ++i) {
      ExtendedFields y = operands.y();
      ExtendedFields b = operands.b();
      digest.add(log2Product(y, b));
      digest.add(exp2MinusOne(operands.f()));
    }
  }
  setFirstKernelPass(0);
  EXPECT_EQ(digest.value(), 0xA848DCA15AD4FE36u);
}

}  // namespace
}  // namespace quentale
