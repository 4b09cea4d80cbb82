// The first kernel pass's committed limbs against the same values computed again, as the
// longer passes compute theirs, on every machine the tests run on.
#include "arithmetic/power_kernel_tables.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quentale {
namespace {

TEST(FirstKernelPass, CommittedLimbsAreTheComputedOnes) {
  const std::vector<std::uint64_t> computed = first_kernel_pass::computedLimbs();
  const std::span<const std::uint64_t> committed = first_kernel_pass::committedLimbs();
  ASSERT_EQ(committed.size(), computed.size());
  std::size_t differing = 0;
  std::size_t first = 0;
  for (std::size_t i = committed.size(); i-- > 0;) {
    if (committed[i] == computed[i]) continue;
    ++differing;
    first = i;
  }
  EXPECT_EQ(differing, 0u) << "first at limb " << first << ", value "
                           << (first < 2 ? 0 : (first - 2) / first_kernel_pass::kStride)
                           << ": committed 0x" << std::hex << committed[first] << ", computed 0x"
                           << computed[first];
}

}  // namespace
}  // namespace quentale
