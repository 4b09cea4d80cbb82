// The fixture of the tests that compute: each test starts and ends with the float unit
// reset (its fault flags cleared, the standard settings installed), so that no test sees
// what another left.
#pragma once

#include <gtest/gtest.h>

#include "arithmetic/float_settings.h"

namespace quentale::test_support {

class FloatUnitTest : public ::testing::Test {
 protected:
  void SetUp() override { resetFloatUnit(); }
  void TearDown() override { resetFloatUnit(); }
};

}  // namespace quentale::test_support
