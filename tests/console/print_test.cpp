// The print statement's fit rule and terminators.
#include "console/print.h"

#include <gtest/gtest.h>

#include <string>

#include "support/screen_rows.h"

namespace quentale {
namespace {

using test_support::screenRow;

// Prints items one after another to an 80-column screen or to redirected output, then compares the
// rows or bytes produced. Items share the screen's current column, so what was printed before
// decides whether the next one moves to a new line. A semicolon leaves the column where it is, and
// the end of the statement adds a line end.
constexpr auto kSemi = PrintTerminator::Semicolon;
constexpr auto kEnd = PrintTerminator::EndOfStatement;

// Zero takes the blank sign position like a positive number: " 12 ", "-2.5 " and " 0 " join up,
// which puts two blanks before the 0.
TEST(Print, NumbersHaveASignPositionAndOneBlankBehind) {
  MemoryOutput output;
  Screen screen(output, true);
  printSingle(screen, Single(12.0f), kSemi);
  printSingle(screen, Single(-2.5f), kSemi);
  printSingle(screen, Single(0.0f), kEnd);
  EXPECT_EQ(output.text(), " 12 -2.5  0 \r\n");
}

TEST(Print, EmptyTextEndsTheLineOrLeavesAnEmptyRow) {
  MemoryOutput output;
  Screen screen(output, true);
  printString(screen, "", kEnd);
  printString(screen, "abc", kSemi);
  printString(screen, "", kEnd);
  EXPECT_EQ(output.text(), "\r\nabc\r\n");
}

TEST(Print, AnItemThatDoesNotFitStartsTheNextRow) {
  struct Case {
    const char* name;
    int column;
    bool moved;
  };
  for (Case c : {Case{"fits exactly at 71", 71, false}, Case{"one too many at 72", 72, true}}) {
    MemoryOutput output;
    Screen screen(output, false);
    screen.clearScreen();
    // The dashes bring the column to the case's value: 71 + 9 = 80 still fits, 72 + 9 = 81 does
    // not.
    printString(screen, std::string(static_cast<std::size_t>(c.column), '-'), kSemi);
    printSingle(screen, Single(1645.0596923828125f), kSemi);  // " 1645.06 ", 9 long
    EXPECT_EQ(screen.cursorPosition().row, c.moved ? 2 : 1) << c.name;
    printString(screen, "x", kEnd);  // the next item after a full row: no empty row
    EXPECT_EQ(screenRow(screen, 2).substr(0, 1), c.moved ? " " : "x") << c.name;
  }
}

TEST(Print, LongItemsWrapAndItemsOf256NeverFit) {
  MemoryOutput output;
  Screen screen(output, false);
  screen.clearScreen();
  printString(screen, std::string(85, 'a'), kEnd);  // at column 1: written there, wraps
  EXPECT_EQ(screenRow(screen, 1), std::string(80, 'a'));
  EXPECT_EQ(screenRow(screen, 2), "aaaaa");
  printString(screen, "b", kSemi);
  printString(screen, std::string(85, 'c'), kEnd);  // mid-line: a line end first
  EXPECT_EQ(screenRow(screen, 3), "b");
  EXPECT_EQ(screenRow(screen, 4), std::string(80, 'c'));

  MemoryOutput piped;
  Screen redirected(piped, true);
  printString(redirected, "b", kSemi);
  // The low byte of 256 is zero, so a length cut to one byte would seem to fit after the "b".
  printString(redirected, std::string(256, 'd'), kSemi);
  EXPECT_EQ(piped.text(), "b\r\n" + std::string(256, 'd'));
}

// The items are 65, 4 and 4 long, reaching column 73; the 10 characters of " .8027795 " would make
// 83, so a line end comes first even on redirected output.
TEST(Print, TheRepaidShareLineBreaksBeforeThePercentage) {
  MemoryOutput output;
  Screen screen(output, true);
  printString(screen, "The fraction of the capital that is repaid by the time of payment", kSemi);
  printSingle(screen, Single(12.0f), kSemi);
  printString(screen, " is ", kSemi);
  printSingle(screen, Single::fromBits(0x3F4D82F5), kSemi);
  printString(screen, " percent.", kEnd);
  EXPECT_EQ(output.text(),
            "The fraction of the capital that is repaid by the time of payment 12  is \r\n"
            " .8027795  percent.\r\n");
}

}  // namespace
}  // namespace quentale
