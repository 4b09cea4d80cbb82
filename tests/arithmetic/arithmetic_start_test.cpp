// Start-up of the arithmetic layer: the NO87 echo text, and the settings that
// startArithmetic installs.
#include "arithmetic/arithmetic_start.h"

#include <gtest/gtest.h>

#include "arithmetic/float_settings.h"

namespace quentale {
namespace {

// Null, the empty string and a string of nothing but spaces and tabs give no echo. Anything else
// is echoed from its first other character to its very end, so "  a b  " gives "a b  ".
TEST(No87EchoTest, EchoesFromTheFirstNonBlank) {
  const struct {
    const char* shows;
    const char* value;
    const char* echo;  // nullptr: nothing is echoed
  } cases[] = {
      {"unset", nullptr, nullptr},
      {"empty", "", nullptr},
      {"only blanks", "  \t ", nullptr},
      {"a plain value", "1", "1"},
      {"leading blanks and tabs are skipped", " \t NO COPROCESSOR", "NO COPROCESSOR"},
      {"inner and trailing blanks are kept", "  a b  ", "a b  "},
      {"other control characters are not blanks", "\n x", "\n x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shows);
    std::optional<std::string> echo = no87Echo(c.value);
    if (c.echo == nullptr) {
      EXPECT_FALSE(echo.has_value()) << "echoed \"" << *echo << "\"";
    } else {
      // The fatal form leaves the test here, because the next line would otherwise dereference an
      // empty optional.
      ASSERT_TRUE(echo.has_value());
      EXPECT_EQ(*echo, c.echo);
    }
  }
}

// Overflow is masked and precision unmasked beforehand, the reverse of the standard settings, so a
// start that did nothing would fail here.
TEST(StartArithmeticTest, PutsBackTheStandardSettingsAndClearsTheFlags) {
  currentFloatSettings().overflowMasked = true;
  currentFloatSettings().precisionMasked = false;
  stickyFloatFlags() = 0x3F;

  EXPECT_TRUE(startArithmetic());
  EXPECT_EQ(currentFloatSettings(), standardFloatSettings());
  // A literal value, because comparing with standardFloatSettings alone would still pass if that
  // function changed.
  EXPECT_EQ(currentFloatSettings().controlWord(), 0x1332);
  EXPECT_EQ(stickyFloatFlags(), 0u);
}

}  // namespace
}  // namespace quentale
