// Start-up of the arithmetic layer: the NO87 echo text, and the hardware and software
// settings that startArithmetic installs.
#include "arithmetic/arithmetic_start.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "arithmetic/float_settings.h"

namespace quentale {
namespace {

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
      ASSERT_TRUE(echo.has_value());
      EXPECT_EQ(*echo, c.echo);
    }
  }
}

#if defined(__x86_64__) || defined(__i386__)

std::uint16_t hardwareControlWord() {
  std::uint16_t word;
  asm volatile("fnstcw %0" : "=m"(word));
  return word;
}

void loadHardwareControlWord(std::uint16_t word) {
  asm volatile("fldcw %0" : : "m"(word));
}

// Sums are computed in volatile storage so that the compiler cannot fold them.
long double onePlus(long double tiny) {
  volatile long double one = 1.0L;
  volatile long double small = tiny;
  volatile long double sum = one + small;
  return sum;
}

TEST(StartArithmeticTest, PutsBackSixtyFourBitNearestRounding) {
  const std::uint16_t before = hardwareControlWord();
  // 53-bit precision and rounding toward zero: both must be undone.
  loadHardwareControlWord(0x0E7F);
  currentFloatSettings().overflowMasked = true;
  stickyFloatFlags() = 0x3F;

  EXPECT_TRUE(startArithmetic());
  EXPECT_EQ(hardwareControlWord() & 0x0F3F, 0x033F);
  EXPECT_EQ(onePlus(0x1p-63L), 1.0L + 0x1p-63L);  // all 64 bits kept
  EXPECT_EQ(onePlus(0x3p-64L), 1.0L + 0x1p-62L);  // a tie rounds to even
  EXPECT_EQ(onePlus(-0x1p-65L), 1.0L);            // nearest, not toward zero
  EXPECT_EQ(currentFloatSettings(), standardFloatSettings());
  EXPECT_EQ(currentFloatSettings().controlWord(), 0x1332);
  EXPECT_EQ(stickyFloatFlags(), 0u);

  loadHardwareControlWord(before);
}

#if defined(__SSE__)
TEST(StartArithmeticTest, PutsBackTheSseDefault) {
  std::uint32_t flushing = 0x9FC0;  // flush-to-zero and denormals-are-zero set
  asm volatile("ldmxcsr %0" : : "m"(flushing));
  EXPECT_TRUE(startArithmetic());
  std::uint32_t mxcsr;
  asm volatile("stmxcsr %0" : "=m"(mxcsr));
  EXPECT_EQ(mxcsr & ~std::uint32_t{0x3F}, 0x1F80u);  // the status flags aside
}
#endif

#endif

}  // namespace
}  // namespace quentale
