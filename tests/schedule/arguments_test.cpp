// The schedule's command line: the numbers as the dialogue stores them, the options before
// them, and each refusal with its one line.
#include "schedule/arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/float_unit_test.h"

namespace quentale {
namespace {

// Passes lists of command-line words to readArguments and checks the ScheduleRequest that comes
// back. read turns the words into the C strings the parser takes, and shown labels a failing row
// with them. One table holds accepted lines and compares the format and the three stored numbers;
// another holds refused lines and compares the text of the refusal. Between them, a short test
// settles which of several options decides.
class ScheduleArguments : public test_support::FloatUnitTest {};

// The pointers borrow from words, which must outlive the call. No program name goes in front: the
// first word is already an option or a number.
ScheduleRequest read(const std::vector<std::string>& words) {
  std::vector<const char*> arguments;
  for (const std::string& word : words) arguments.push_back(word.c_str());
  return readArguments(arguments);
}

// The brackets make empty words and blanks visible: {"", "- 5", "1"} gives "[][- 5][1]".
std::string shown(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += "[" + word + "]";
  return text;
}

TEST_F(ScheduleArguments, NumbersAreStoredAsTheDialogueStoresThem) {
  struct Case {
    std::vector<std::string> words;
    ScheduleFormat format;
    float capital, rate, count;
  };
  // A minus sign does not by itself make an option: "-6", "-.5", "-" and "- 5" are read as numbers
  // here, while "-e5" is refused below. The row of 254 blanks and a "5" is 255 characters long,
  // the longest answer accepted.
  const Case cases[] = {
      {{"220000", "8.2", "360"}, ScheduleFormat::Table, 220000, 8.2f, 360},
      {{"--format=csv", "1 000", "-6", "12"}, ScheduleFormat::Csv, 1000, -6, 12},
      // "--" ends the options; 16777217 is stored as 16777216, the largest count.
      {{"--format=json", "--", "-.5", "&H10", "16777217"}, ScheduleFormat::Json, -0.5f, 16,
       16777216},
      {{"2.2E5", "8.2!", "1D3"}, ScheduleFormat::Table, 220000, 8.2f, 1000},
      // An empty answer, and "-" alone or before a blank, are numbers.
      {{"", "- 5", "1"}, ScheduleFormat::Table, 0, -5, 1},
      {{"-", "&HFFFF", "1#"}, ScheduleFormat::Table, 0, -1, 1},
      // The last format given counts; blanks anywhere in a decimal number are no matter.
      {{"--format=csv", "--format=table", "  7 ", "1\t2", "3"}, ScheduleFormat::Table, 7, 12, 3},
      {{std::string(254, ' ') + "5", "1", "1"}, ScheduleFormat::Table, 5, 1, 1},
      {{"--format=svg", "220000", "8.2", "360"}, ScheduleFormat::Svg, 220000, 8.2f, 360},
  };
  for (const Case& c : cases) {
    const ScheduleRequest request = read(c.words);
    // ASSERT ends the test at the first refused row, because the answers compared below belong to
    // an accepted request.
    ASSERT_EQ(request.kind, ScheduleRequest::Kind::Schedule)
        << shown(c.words) << ": " << request.refusal;
    EXPECT_EQ(request.format, c.format) << shown(c.words);
    // Comparing bits is stricter than comparing values: it tells 0 from -0, so "-" must be stored
    // as positive zero.
    EXPECT_EQ(request.answers.capital.bits(), Single(c.capital).bits()) << shown(c.words);
    EXPECT_EQ(request.answers.rate.bits(), Single(c.rate).bits()) << shown(c.words);
    EXPECT_EQ(request.answers.paymentCount.bits(), Single(c.count).bits()) << shown(c.words);
  }
}

TEST_F(ScheduleArguments, HelpAndVersionDecideWhenTheyComeFirst) {
  using Kind = ScheduleRequest::Kind;
  EXPECT_EQ(read({"--help"}).kind, Kind::Help);
  EXPECT_EQ(read({"-h", "abc"}).kind, Kind::Help);
  EXPECT_EQ(read({"--format=csv", "--version", "--help"}).kind, Kind::Version);
  // Words are judged from left to right: the bad format is refused before --help is reached.
  EXPECT_EQ(read({"--format=xml", "--help"}).kind, Kind::Refused);
  // Once a number has been read, --help no longer asks for help.
  EXPECT_EQ(read({"1", "2", "--help"}).kind, Kind::Refused);
}

TEST_F(ScheduleArguments, EachRefusalNamesItsArgumentAndWhy) {
  struct Case {
    std::vector<std::string> words;
    std::string refusal;
  };
  // Limits are tried from just outside: 255 blanks and a "5" make 256 characters, and 16777218 is
  // the next single after 16777216.
  const Case cases[] = {
      {{}, "CAPITAL is missing"},
      {{"220000", "8.2"}, "PAYMENTS is missing"},
      {{"1", "2", "3", "4"}, "extra argument '4'"},
      {{"1", "2", "3", "--format=csv"},
       "extra argument '--format=csv' (options come before the numbers)"},
      {{"--frobnicate", "1", "2", "3"}, "unknown option '--frobnicate'"},
      {{"-e5", "1", "2"}, "unknown option '-e5'"},
      {{"--format=xml", "1", "2", "3"}, "unknown format 'xml' (table, csv, json or svg)"},
      {{"--format", "csv", "1", "2", "3"},
       "--format needs its format: --format=table, --format=csv, --format=json or "
       "--format=svg"},
      // The dialogue's refusals: without a message, "Overflow", "Type mismatch".
      {{"abc", "8.2", "360"}, "CAPITAL 'abc': not a number"},
      {{"1,000", "8.2", "360"}, "CAPITAL '1,000': not a number"},
      {{"220000", "5.5.5", "360"}, "RATE '5.5.5': not a number"},
      {{"220000", "1E40", "360"}, "RATE '1E40': Overflow"},
      {{"220000", "8.2", "40000%"}, "PAYMENTS '40000%': Type mismatch"},
      {{"12\x01", "8.2", "360"}, "CAPITAL '12\\x01': not a number"},
      {{std::string(255, ' ') + "5", "1", "1"},
       "CAPITAL '" + std::string(255, ' ') + "5': longer than the 255 characters of an answer"},
      // PAYMENTS counts the rows.
      {{"220000", "8.2", "2.5"}, "PAYMENTS '2.5': not a whole number from 1 to 16777216"},
      {{"220000", "8.2", ""}, "PAYMENTS '': not a whole number from 1 to 16777216"},
      {{"220000", "8.2", "-360"}, "PAYMENTS '-360': not a whole number from 1 to 16777216"},
      {{"220000", "8.2", "16777218"},
       "PAYMENTS '16777218': not a whole number from 1 to 16777216"},
      {{"220000", "8.2", "1E-50"}, "PAYMENTS '1E-50': not a whole number from 1 to 16777216"},
  };
  for (const Case& c : cases) {
    const ScheduleRequest request = read(c.words);
    EXPECT_EQ(request.kind, ScheduleRequest::Kind::Refused) << shown(c.words);
    // The whole text must match; it carries no program name, which appears only in the errors of
    // runSchedule.
    EXPECT_EQ(request.refusal, c.refusal) << shown(c.words);
  }
}

}  // namespace
}  // namespace quentale
