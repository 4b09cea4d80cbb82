// Looking up messages by number.
#include "errors/message_table.h"

#include <gtest/gtest.h>

namespace quentale {
namespace {

// Looks up message numbers from the low codes to those above 0x8000 and compares the texts,
// including any line ends stored in them. A number must match exactly, since its neighbours may
// have no text.
TEST(MessageTable, FindsTextsByExactNumber) {
  struct Case {
    std::uint16_t number;
    std::string_view text;
  };
  const Case cases[] = {
      {2, "Syntax error"},  // the first of the table
      {5, "Illegal function call"},
      {6, "Overflow"},
      {11, "Division by zero"},
      {13, "Type mismatch"},
      {62, "Input past end of file"},
      {0x103E, "Input past end of file"},
      {255, "Unprintable error"},
      {0x8000, "Redo from start"},
      {0x8007, "Hit any key to return to system"},
      {0x800D, "*Break*"},
      {0x9801, "Error during run-time initialization"},
      {0x9A02, "R6002\r\n- floating point not loaded\r\n"},
      {0x9AFF, "\r\nrun-time error "},  // the last
  };
  // A failure shows the number in decimal, so 0x9A02 appears as 39426.
  for (const Case& c : cases) EXPECT_EQ(lookupMessage(c.number), c.text) << c.number;
}

// The numbers lie below the first entry, above the last and in gaps between, such as 12 between 11
// and 13.
TEST(MessageTable, NumbersWithoutATextAreUnprintable) {
  for (std::uint16_t number :
       std::initializer_list<std::uint16_t>{0, 1, 8, 12, 77, 254, 0x8002, 0x9001, 0xFFFF})
    EXPECT_EQ(lookupMessage(number), "Unprintable error") << number;
}

}  // namespace
}  // namespace quentale
