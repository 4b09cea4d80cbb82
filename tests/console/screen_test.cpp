// The character writer on the in-memory screen, and while standard output is redirected.
#include "console/screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "errors/run_time_error.h"
#include "support/screen_rows.h"

namespace quentale {
namespace {

// Records what the screen asks of its display.
class RecordingDisplay : public Display {
 public:
  void present(const Frame&) override { calls += "present "; }
  void cleared(const Frame&, std::uint8_t) override { calls += "cleared "; }
  void scrolling(const Frame& frame, std::uint8_t) override {
    calls += "scrolling ";
    bottomRowBeforeScroll += static_cast<char>(frame.at(frame.height - 1, 1).code);
  }
  void bell() override { calls += "bell "; }
  void flush() override { calls += "flush "; }
  void repaint(const Frame&) override { calls += "repaint "; }
  void restore(const Frame&) override { calls += "restore "; }
  std::string calls;
  std::string bottomRowBeforeScroll;  // the first cell of the last text row, at each scroll
};

class ScreenTest : public ::testing::Test {
 protected:
  ScreenTest() : screen(output, false) {
    screen.setColors({15, 4});
    screen.clearScreen();
  }
  std::string row(int r) const { return test_support::screenRow(screen, r); }
  void write(std::string_view text) { screen.writeText(text); }

  MemoryOutput output;
  Screen screen;
};

TEST_F(ScreenTest, ClearingPaintsEveryCellBrightWhiteOnRed) {
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) ASSERT_EQ(screen.cell(r, c), (Cell{' ', 0x4F})) << r << "," << c;
  EXPECT_EQ(screen.cursorPosition(), (ScreenPosition{1, 1}));
  EXPECT_TRUE(output.text().empty());
}

TEST_F(ScreenTest, TheWrapWaitsForTheNextCharacter) {
  write(std::string(80, 'x'));
  EXPECT_EQ(screen.cursorPosition(), (ScreenPosition{1, 81}));
  EXPECT_EQ(screen.cursorColumn(), 80);
  screen.writeChar(13);  // ends the full line only: no empty row
  EXPECT_EQ(screen.cursorPosition(), (ScreenPosition{2, 1}));
  write(std::string(80, 'y') + "z");
  EXPECT_EQ(row(3), "z");
  EXPECT_EQ(screen.cursorPosition(), (ScreenPosition{3, 2}));
}

TEST_F(ScreenTest, ALineEndOnTheLastTextRowScrollsRowsOneTo24) {
  screen.toggleFunctionKeyRow();
  for (int r = 1; r <= 24; ++r) {
    write("row " + std::to_string(r));
    if (r < 24) screen.writeChar(13);
  }
  screen.setColors({7, 1});
  screen.writeChar(13);
  EXPECT_EQ(row(1), "row 2");
  EXPECT_EQ(row(23), "row 24");
  EXPECT_EQ(row(24), "");
  EXPECT_EQ(screen.cell(24, 1).attribute, 0x17);  // scrolled in with the current colours
  EXPECT_EQ(screen.cell(25, 1).code, '1');        // the function-key row stays
  EXPECT_EQ(screen.cursorPosition(), (ScreenPosition{24, 1}));
}

TEST_F(ScreenTest, TabStopsEveryEightColumns) {
  struct Case {
    const char* name;
    int startColumn;
    int endColumn;
  };
  for (Case c : {Case{"from column 1", 1, 9}, Case{"from column 8", 8, 9},
                 Case{"from column 80", 80, 81}, Case{"from column 9", 9, 17}}) {
    screen.setCursor({5, c.startColumn});
    screen.writeChar(9);
    EXPECT_EQ(screen.cursorPosition(), (ScreenPosition{5, c.endColumn})) << c.name;
  }
}

TEST_F(ScreenTest, ControlCodesActOrShowTheirSymbols) {
  RecordingDisplay display;
  screen.attachDisplay(&display);
  screen.setCursor({5, 10});
  screen.writeChar(8);  // a symbol: shown, and the cursor advances
  EXPECT_EQ(screen.cell(5, 10).code, 8);
  EXPECT_EQ(screen.cursorPosition(), (ScreenPosition{5, 11}));
  screen.writeChar(127);
  EXPECT_EQ(screen.cell(5, 11).code, 127);

  screen.setCursor({1, 1});
  screen.writeChar(29);
  EXPECT_EQ(screen.cursorPosition(), (ScreenPosition{1, 1}));
  screen.setCursor({5, 1});
  screen.writeChar(29);
  EXPECT_EQ(screen.cursorPosition(), (ScreenPosition{4, 80}));
  screen.writeChar(28);
  EXPECT_EQ(screen.cursorPosition(), (ScreenPosition{5, 1}));
  screen.setCursor({24, 80});
  screen.writeChar(28);  // never scrolls
  EXPECT_EQ(screen.cursorPosition(), (ScreenPosition{24, 80}));
  screen.writeChar(31);
  EXPECT_EQ(screen.cursorPosition(), (ScreenPosition{24, 80}));
  screen.writeChar(11);
  EXPECT_EQ(screen.cursorPosition(), (ScreenPosition{1, 1}));

  write("abc");
  screen.writeChar(7);
  EXPECT_EQ(display.calls, "bell ");  // the bell alone: none of the moves scrolled
  EXPECT_EQ(screen.cursorPosition(), (ScreenPosition{1, 4}));
  screen.writeChar(12);
  EXPECT_EQ(row(1), "");
  EXPECT_EQ(screen.cursorPosition(), (ScreenPosition{1, 1}));
}

TEST_F(ScreenTest, SetColorsChecksItsArguments) {
  struct Case {
    const char* name;
    std::initializer_list<std::optional<int>> arguments;
  };
  const Case refused[] = {
      {"no argument", {}},
      {"four arguments", {1, 1, 1, 1}},
      {"foreground 32", {32}},
      {"background 16", {std::nullopt, 16}},
      {"border 16", {std::nullopt, std::nullopt, 16}},
      {"negative", {-1}},
      {"beyond a byte", {256}},
  };
  for (const Case& c : refused) {
    try {
      screen.setColors(c.arguments);
      ADD_FAILURE() << c.name << " was accepted";
    } catch (const RunTimeError& error) {
      EXPECT_EQ(error.code(), 5) << c.name;
    }
    EXPECT_EQ(screen.attribute(), 0x4F) << c.name << " changed the colours";
  }
  screen.setColors({31});
  EXPECT_EQ(screen.attribute(), 0xCF);  // blinking bright white, background kept
  screen.setColors({std::nullopt, 9});
  EXPECT_EQ(screen.attribute(), 0x9F);  // background 9 shows as 1
}

TEST_F(ScreenTest, CellsAlreadyShownKeepTheirColours) {
  write("a");
  screen.setColors({0, 7});
  write("b");
  EXPECT_EQ(screen.cell(1, 1).attribute, 0x4F);
  EXPECT_EQ(screen.cell(1, 2).attribute, 0x70);
}

TEST_F(ScreenTest, FunctionKeyRowShowsTheNumbersEightColumnsApart) {
  screen.toggleFunctionKeyRow();
  std::string shown;
  for (int c = 1; c <= 80; ++c) shown += static_cast<char>(screen.cell(25, c).code);
  EXPECT_EQ(shown,
            "1       2       3       4       5       6       7       8       9       10      ");
  screen.restoreScreen();
  EXPECT_FALSE(screen.functionKeyRow());
  EXPECT_EQ(screen.cell(25, 1), (Cell{' ', 0x4F}));
}

TEST(RedirectedScreen, SendsBytesWithCrLfAndCountsTheOutputColumn) {
  MemoryOutput output;
  Screen screen(output, true);
  screen.setColors({15, 4});
  screen.clearScreen();
  screen.writeText("ab");
  EXPECT_EQ(screen.cursorColumn(), 2);
  screen.writeChar(13);
  EXPECT_EQ(screen.cursorColumn(), 0);
  screen.writeText(std::string(90, 'x'));  // no wrapping of its own
  EXPECT_EQ(screen.cursorColumn(), 90);
  screen.writeChar(10);
  screen.writeChar(7);
  screen.writeChar(12);
  EXPECT_EQ(screen.cursorColumn(), 0);
  EXPECT_EQ(output.text(), "ab\r\n" + std::string(90, 'x') + "\r\n\a\f");
  // The screen itself is left alone.
  EXPECT_EQ(screen.cell(1, 1), (Cell{' ', 0x4F}));
  EXPECT_EQ(screen.cursorPosition(), (ScreenPosition{1, 1}));
}

// A text is written as its characters would be one by one, though its runs go into the
// cells, or out to the redirected output, as blocks: across the row's end and the scroll of
// the last row, with a control code anywhere in it, and after an answer's line end was
// already shown on redirected output.
TEST(ScreenText, IsWrittenAsItsCharactersOneByOne) {
  struct Written {
    std::vector<Cell> cells;
    ScreenPosition position;
    int column;
    std::string output;
    bool operator==(const Written&) const = default;
  };
  const auto write = [](bool redirected, const std::string& text, bool asText) {
    MemoryOutput output;
    Screen screen(output, redirected);
    screen.setColors({15, 4});
    screen.clearScreen();
    screen.setCursor({24, 70});
    if (redirected) screen.noteLineEndEchoed();
    if (asText)
      screen.writeText(text);
    else
      for (char c : text) screen.writeChar(static_cast<std::uint8_t>(c));
    Written written{{}, screen.cursorPosition(), screen.cursorColumn(), output.text()};
    for (int r = 1; r <= 25; ++r)
      for (int c = 1; c <= 80; ++c) written.cells.push_back(screen.cell(r, c));
    return written;
  };
  for (std::size_t length :
       std::initializer_list<std::size_t>{1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 24}) {
    for (std::size_t at = 0; at <= length; ++at) {  // at the length: no control code
      for (char code : {'\r', '\n', '\t', '\a', '\x01', '\x1d'}) {
        std::string text;
        for (std::size_t i = 0; i < length; ++i)
          text += static_cast<char>(i % 2 == 0 ? 'a' + i : 0x80 + 7 * i);
        if (at < length) text[at] = code;
        for (bool redirected : {false, true})
          ASSERT_EQ(write(redirected, text, true), write(redirected, text, false))
              << (redirected ? "redirected: " : "on the screen: ") << length << " codes, code "
              << int{code} << " at " << at;
      }
    }
  }
}

TEST(ScreenStart, ACursorFoundOnTheLastRowMovesUpOneRow) {
  MemoryOutput output;
  Screen screen(output, false, {}, {25, 7});
  EXPECT_EQ(screen.cursorPosition(), (ScreenPosition{24, 7}));
  EXPECT_FALSE(screen.started());
  screen.setColors({15, 4});
  EXPECT_TRUE(screen.started());
}

TEST(ScreenDisplay, NothingIsShownOnceTheScreenIsRestored) {
  MemoryOutput output;
  RecordingDisplay display;
  Screen screen(output, false);
  screen.attachDisplay(&display);
  screen.flush();  // not started yet: nothing of the program's to show
  screen.setColors({15, 4});
  screen.clearScreen();
  screen.writeText("x");
  screen.flush();
  screen.restoreScreen();
  screen.flush();
  screen.repaint();
  EXPECT_EQ(display.calls, "cleared present flush restore ");
}

// The display scrolls what it shows, so it must hear of a scroll while the cells are still
// as they were: the text written before the scroll is on the last text row then.
TEST(ScreenDisplay, HearsOfAScrollBeforeTheCellsMove) {
  MemoryOutput output;
  RecordingDisplay display;
  Screen screen(output, false);
  screen.attachDisplay(&display);
  screen.clearScreen();
  screen.setCursor({24, 1});
  screen.writeChar(7);
  screen.writeText("x\r");
  EXPECT_EQ(display.calls, "cleared bell scrolling ");
  EXPECT_EQ(display.bottomRowBeforeScroll, "x");
  EXPECT_EQ(screen.cell(23, 1).code, 'x');
}

}  // namespace
}  // namespace quentale
