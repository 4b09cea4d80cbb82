// The input statement on the screen: the prompt, the answer, and the rows a refused
// answer leaves behind.
#include "console/input.h"

#include <gtest/gtest.h>

#include "console/print.h"
#include "support/screen_rows.h"
#include "support/scripted_keys.h"

namespace quentale {
namespace {

using test_support::screenRow;
using test_support::ScriptedKeys;

const std::string kQuestion = "What is the interest rate (enter 8.2 if you mean 8.2%)";

struct Asked {
  Single value;
  std::vector<std::string> rows;  // rows 1 to 8
  ScreenPosition cursor;
};

// Prints the question, then answers `first` and, once it is refused, "7".
Asked ask(const std::string& first) {
  MemoryOutput output;
  ScriptedKeys keys(first + "\r7\r");
  Console console(output, keys, {.inputRedirected = false, .outputRedirected = false});
  console.screen().clearScreen();
  printString(console.screen(), kQuestion, PrintTerminator::Semicolon);
  Single value;
  Single* const targets[] = {&value};
  inputValues(console, "", false, false, targets);
  Asked asked{value, {}, console.screen().cursorPosition()};
  for (int r = 1; r <= 8; ++r) asked.rows.push_back(screenRow(console.screen(), r));
  return asked;
}

TEST(InputStatement, AnAcceptedAnswerEndsTheLine) {
  Asked asked = ask("220000");
  EXPECT_EQ(asked.value.value(), 220000.0f);
  EXPECT_EQ(asked.rows[0], kQuestion + "? 220000");
  EXPECT_EQ(asked.rows[1], "");
  EXPECT_EQ(asked.cursor, (ScreenPosition{2, 1}));
}

TEST(InputStatement, RefusedAnswersLeaveTheirRowsAndAskAgain) {
  struct Case {
    const char* answer;
    const char* message;  // the row between the empty row and "Redo from start", if any
  };
  const Case cases[] = {
      {"abc", nullptr},          {"1,000", nullptr},
      {"12abc", nullptr},        {"$5", nullptr},
      {"5.5.5", nullptr},        {"..5", nullptr},
      {"5..", nullptr},          {"&9", nullptr},
      {"& H10", nullptr},        {"5!!", nullptr},
      {"1E39", "Overflow"},      {"3.40282357E38", "Overflow"},
      {"1E400", "Overflow"},     {"40000%", "Type mismatch"},
      {"2.5%", "Type mismatch"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    Asked asked = ask(c.answer);
    std::vector<std::string> expected = {kQuestion + "? " + c.answer, ""};
    if (c.message) expected.push_back(c.message);
    expected.push_back("Redo from start");
    expected.push_back("? 7");  // only "? " again, not the question
    expected.resize(8);
    EXPECT_EQ(asked.rows, expected);
    EXPECT_EQ(asked.value.value(), 7.0f);
  }
}

// Few targets hold their values in the statement itself, many in a buffer of their own:
// either way each target gets its item, in order, once a whole line is accepted.
TEST(InputStatement, EveryTargetGetsItsItemInOrder) {
  for (int count : {3, 8, 9, 20}) {
    SCOPED_TRACE(count);
    std::string answer;
    for (int i = 1; i <= count; ++i) answer += (i > 1 ? "," : "") + std::to_string(i * 10);
    MemoryOutput output;
    // One item too few, then one too many, are refused before the right line.
    ScriptedKeys keys(answer.substr(0, answer.rfind(',')) + "\r" + answer + ",1\r" + answer + "\r");
    Console console(output, keys, {.inputRedirected = false, .outputRedirected = false});
    std::vector<Single> values(static_cast<std::size_t>(count), Single(-1.0f));
    std::vector<Single*> targets;
    for (Single& value : values) targets.push_back(&value);
    inputValues(console, "", false, false, targets);
    for (int i = 0; i < count; ++i)
      EXPECT_EQ(values[static_cast<std::size_t>(i)].value(), static_cast<float>((i + 1) * 10));
    EXPECT_FALSE(keys.keyWaiting()) << "all three lines read";
  }
}

TEST(InputStatement, TheBottomRowScrollsInsteadOfMovingDown) {
  MemoryOutput output;
  ScriptedKeys keys("abc\r1\r");
  Console console(output, keys, {.inputRedirected = false, .outputRedirected = false});
  console.screen().clearScreen();
  for (int r = 1; r < 24; ++r)
    printString(console.screen(), "row", PrintTerminator::EndOfStatement);
  Single value;
  Single* const targets[] = {&value};
  inputValues(console, "", false, false, targets);
  EXPECT_EQ(screenRow(console.screen(), 20), "? abc");
  EXPECT_EQ(screenRow(console.screen(), 21), "");
  EXPECT_EQ(screenRow(console.screen(), 22), "Redo from start");
  EXPECT_EQ(screenRow(console.screen(), 23), "? 1");
  EXPECT_EQ(console.screen().cursorPosition(), (ScreenPosition{24, 1}));
}

}  // namespace
}  // namespace quentale
