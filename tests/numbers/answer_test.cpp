// Reading one answer line: accepted with its values, or refused, with the message of the
// error its conversion raised, which is taken back here and never reaches the caller.
#include "numbers/answer.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/float_unit_test.h"

namespace quentale {
namespace {

class AnswerReadingTest : public test_support::FloatUnitTest {};

TEST_F(AnswerReadingTest, AcceptedOrRefusedWithItsMessage) {
  struct Case {
    const char* line;
    std::size_t targets;
    bool accepted;
    std::uint16_t message;
    std::vector<float> values;
  };
  const Case cases[] = {
      {"220000", 1, true, 0, {220000}},
      {" 1 , -2.5 ", 2, true, 0, {1, -2.5f}},
      {"", 1, true, 0, {0}},
      {"abc", 1, false, 0, {}},
      {"1,000", 1, false, 0, {}},
      {"1", 2, false, 0, {}},
      {"1E40", 1, false, error_code::kOverflow, {}},
      {"40000%", 1, false, error_code::kTypeMismatch, {}},
      // The first item's error refuses the line before the second is looked at.
      {"1E40,abc", 2, false, error_code::kOverflow, {}},
  };
  for (const Case& c : cases) {
    std::vector<Single> values(c.targets);
    const AnswerReading reading = readAnswer(c.line, values);
    EXPECT_EQ(reading.accepted, c.accepted) << c.line;
    EXPECT_EQ(reading.refusalMessage, c.message) << c.line;
    for (std::size_t i = 0; i < c.values.size(); ++i)
      EXPECT_EQ(values[i].bits(), Single(c.values[i]).bits()) << c.line << ", item " << i;
  }
}

}  // namespace
}  // namespace quentale
