// Where a typed line is echoed, for each way the two streams can be redirected.
#include "console/console.h"

#include <gtest/gtest.h>

#include "errors/run_time_error.h"
#include "support/screen_rows.h"
#include "support/scripted_keys.h"

namespace quentale {
namespace {

using test_support::screenRow;
using test_support::ScriptedKeys;

TEST(ConsoleEcho, BothRedirectedWritesTheFinishedLineToTheOutput) {
  MemoryOutput output;
  // The backspace takes back the 2 before the 3 arrives, so an echo of the keys as typed would
  // differ from the finished "13".
  ScriptedKeys keys("12\b3\r");
  Console console(output, keys, {.inputRedirected = true, .outputRedirected = true});
  EXPECT_EQ(console.readLine(), "13");
  EXPECT_EQ(output.text(), "13");  // the final text once, no editing echo
  // The screen's column advances by the two characters although the text went to the output.
  EXPECT_EQ(console.screen().cursorColumn(), 2);
}

TEST(ConsoleEcho, OnTheScreenTheAnswerIsEditedInPlace) {
  MemoryOutput output;
  ScriptedKeys keys("12\b3\r");
  Console console(output, keys, {.inputRedirected = true, .outputRedirected = false});
  console.screen().clearScreen();
  EXPECT_EQ(console.readLine(), "13");
  EXPECT_EQ(screenRow(console.screen(), 1), "13");
  // The echo belongs to one place: once the screen has shown the answer, the output gets nothing.
  EXPECT_EQ(output.text(), "");
}

TEST(ConsoleEcho, WithOnlyTheOutputRedirectedEachAnswerHasARowOnTheScreen) {
  MemoryOutput output;
  ScriptedKeys keys("1000\r6\r");
  Console console(output, keys, {.inputRedirected = false, .outputRedirected = true});
  console.screen().clearScreen();
  EXPECT_EQ(console.readLine(), "1000");
  EXPECT_EQ(console.readLine(), "6");
  EXPECT_EQ(screenRow(console.screen(), 1), "1000");
  EXPECT_EQ(screenRow(console.screen(), 2), "6");
  EXPECT_EQ(output.text(), "");  // the dialogue's own text goes there, not the echo
}

TEST(ConsoleEcho, OnPlainLinesTheTerminalHasShownTheAnswerAndItsLineEnd) {
  MemoryOutput output;
  // The prompt keys are a separate and empty script, so both answers must come from the first one.
  ScriptedKeys keys("12\b3\r6\r"), promptKeys("");
  Console console(output, keys, Console::PlainLines{promptKeys});
  EXPECT_FALSE(console.inputRedirected());
  EXPECT_FALSE(console.outputRedirected());
  EXPECT_EQ(&console.promptKeys(), &promptKeys);
  console.screen().writeText("? ");
  EXPECT_EQ(console.readLine(), "13");
  // The Enter that ended the answer has already moved the terminal to a new line, so the column is
  // back at 0 before any line end is written.
  EXPECT_EQ(console.screen().cursorColumn(), 0);
  console.screen().writeChar(13);  // already on the terminal
  console.screen().writeText("? ");
  EXPECT_EQ(console.readLine(), "6");
  console.screen().writeChar(13);
  console.screen().writeChar(13);  // an empty line
  // Of the three line ends written, the one after each answer is dropped and just the last gets
  // through, behind the two prompts. The answers themselves are absent too.
  EXPECT_EQ(output.text(), "? ? \r\n");
}

// No Enter was typed here, so the terminal is still on the prompt's line, and the break has to
// write the line end itself before it is thrown.
TEST(ConsoleEcho, OnPlainLinesABreakStartsALineOfItsOwn) {
  MemoryOutput output;
  ScriptedKeys keys("12\x03"), promptKeys("");
  Console console(output, keys, Console::PlainLines{promptKeys});
  console.screen().writeText("? ");
  EXPECT_THROW(console.readLine(), BreakRequest);
  EXPECT_EQ(output.text(), "? \r\n");
}

}  // namespace
}  // namespace quentale
