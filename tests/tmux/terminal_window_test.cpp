// The program in a tmux pane that is made smaller and larger again while it runs: the pane
// shows a window onto the 80 x 25 console, each console row on a row of its own, cut and
// never wrapped, holding the cursor; typing goes on in it, and the full size shows the
// whole screen again.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "support/example_screen.h"
#include "support/terminal_test.h"

namespace quentale {
namespace {

using namespace test_support;  // the pane, its fixture and the example's questions and screen

constexpr int kWidth = 80;
constexpr int kHeight = 25;
const char* const kTitle = "               Q U E N T A L E   C A L C U L A T I O N S";
const char* const kKeyPrompt = "Hit any key to return to system";

struct Size {
  int columns;
  int rows;
};
// Down to one row: a window of one or two rows still holds the cursor's row. The last is
// the small window the edits are made in.
constexpr Size kSmall = {40, 10};
const Size kSmallerSizes[] = {{60, 25}, {80, 18}, {80, 2}, {50, 1}, kSmall};

std::string withoutTrailingBlanks(std::string row) {
  row.erase(row.find_last_not_of(' ') + 1);
  return row;
}

// What the console holds: its 25 rows (trailing blanks dropped) and the 1-based cursor.
struct Console {
  std::vector<std::string> rows;
  std::pair<int, int> cursor;
};

// The pane's rows as a terminal of `size` must show the console: the window that holds
// the cursor, from column 1 or only as far right as the cursor needs, ending at the lowest
// row with text or the cursor; and where the cursor stands in it.
Console windowOnto(const Console& console, Size size) {
  auto [cursorRow, cursorColumn] = console.cursor;
  int rows = std::min(size.rows, kHeight), columns = std::min(size.columns, kWidth);
  int left = std::max(1, cursorColumn - columns + 1);
  int lowest = cursorRow;
  for (int row = 1; row <= kHeight; ++row)
    if (!console.rows[static_cast<std::size_t>(row - 1)].empty()) lowest = std::max(lowest, row);
  int top = std::min(std::max(1, lowest - rows + 1), cursorRow);
  Console window{{}, {cursorRow - top + 1, cursorColumn - left + 1}};
  for (int row = top; row < top + rows; ++row) {
    const std::string& whole = console.rows[static_cast<std::size_t>(row - 1)];
    std::string part =
        whole.size() >= static_cast<std::size_t>(left)
            ? whole.substr(static_cast<std::size_t>(left - 1), static_cast<std::size_t>(columns))
            : "";
    window.rows.push_back(withoutTrailingBlanks(part));
  }
  return window;
}

// The console after a run of dialogue lines: the last 24 lines written stand on the text
// area's rows, the cursor after the last of them.
Console consoleAfter(const std::vector<std::string>& lines) {
  std::size_t first = lines.size() > 24 ? lines.size() - 24 : 0;
  Console console{std::vector<std::string>(lines.begin() + static_cast<long>(first), lines.end()),
                  {0, 0}};
  console.cursor = {static_cast<int>(console.rows.size()),
                    static_cast<int>(console.rows.back().size()) + 1};
  console.rows.resize(kHeight);
  for (std::string& row : console.rows) row = withoutTrailingBlanks(row);
  return console;
}

class TerminalWindow : public TerminalTest {
 protected:
  void SetUp() override {
    TerminalTest::SetUp();
    if (IsSkipped()) return;
    start({.width = kWidth, .height = kHeight});
  }

  // The whole console as the 80 x 25 pane shows it.
  Console shownConsole() { return {consoleRows(pane().rows()), pane().cursor()}; }

  // The pane's rows, however many it has, without trailing blanks.
  std::vector<std::string> paneRows() { return run().rows(); }

  // The pane, resized to `size` (or at it already), shows the console's window: row by
  // row, nothing more, and the cursor in it. tmux gives the pane's terminal its new size a
  // little after the pane has it, and only then does the program learn of it: a window that
  // looks the same at both sizes proves nothing before that.
  void expectWindow(const Console& console, Size size) {
    SCOPED_TRACE(std::to_string(size.columns) + " x " + std::to_string(size.rows));
    std::string wanted = std::to_string(size.rows) + " " + std::to_string(size.columns) + "\n";
    ASSERT_TRUE(pane().waitUntil([&] {
      return shellOutput("stty size < " + pane().paneTty() + " 2>/dev/null") == wanted;
    })) << "the pane's terminal did not take the size";
    Console window = windowOnto(console, size);
    EXPECT_TRUE(pane().waitUntil([&] {
      std::vector<std::string> rows = paneRows();
      rows.resize(static_cast<std::size_t>(size.rows));
      return rows == window.rows && pane().cursor() == window.cursor;
    })) << "the pane does not show the window onto the console";
    std::vector<std::string> rows = paneRows();
    ASSERT_LE(rows.size(), static_cast<std::size_t>(size.rows));
    rows.resize(window.rows.size());
    for (std::size_t row = 0; row < rows.size(); ++row)
      EXPECT_EQ(rows[row], window.rows[row]) << "pane row " << row + 1;
    EXPECT_EQ(pane().cursor(), window.cursor);
  }

  // Back at 80 x 25: the whole console, every cell bright white on red.
  void expectWholeScreen(const Console& console) {
    pane().resize(kWidth, kHeight);
    expectWindow(console, {kWidth, kHeight});
    std::vector<std::vector<ScreenCell>> cells = pane().cells();
    for (std::size_t row = 0; row < cells.size() && row < kHeight; ++row)
      for (std::size_t column = 0; column < cells[row].size(); ++column) {
        const ScreenCell& cell = cells[row][column];
        ASSERT_TRUE(cell.background == "41" || cell.background == "48;2;170;0;0")
            << "row " << row + 1 << " column " << column + 1 << ": " << cell.background;
        if (cell.glyph != U' ') {
          ASSERT_TRUE(cell.foreground == "97" || cell.foreground == "38;2;255;255;255")
              << "row " << row + 1 << " column " << column + 1 << ": " << cell.foreground;
        }
      }
  }
};

TEST_F(TerminalWindow, DuringAnAnswerThePaneShowsTheWindowAndTypingGoesOn) {
  answer(kQuestion1, "220000");
  ASSERT_TRUE(pane().waitForText(kQuestion2));
  pane().type("8.");
  ASSERT_TRUE(pane().waitForText(std::string(kQuestion2) + "8."));
  Console console = shownConsole();
  ASSERT_EQ(console.cursor, (std::pair{14, 59}));

  for (Size size : kSmallerSizes) {
    pane().resize(size.columns, size.rows);
    expectWindow(console, size);
  }

  // Editing in a 40 x 10 window, which follows the cursor left and right.
  struct Edit {
    const char* keys;  // tmux key names
    const char* answer;
    int cursorColumn;
  };
  const Edit edits[] = {
      {"2", "8.2", 60}, {"BSpace", "8.", 59}, {"Home", "8.", 57}, {"End", "8.", 59}};
  for (const Edit& edit : edits) {
    SCOPED_TRACE(edit.keys);
    pane().press(edit.keys);
    console.rows[13] = std::string(kQuestion2) + edit.answer;
    console.cursor = {14, edit.cursorColumn};
    expectWindow(console, kSmall);
  }

  // The function-key row, shown, is the lowest row with text: an 80 x 18 window ends there.
  pane().resize(80, 18);
  expectWindow(console, {80, 18});
  pane().press("C-t");
  for (int key = 1; key <= 10; ++key) {
    console.rows[24] += std::to_string(key);
    if (key < 10) console.rows[24].resize(static_cast<std::size_t>(key) * 8, ' ');
  }
  expectWindow(console, {80, 18});
  pane().press("C-t");
  console.rows[24].clear();
  expectWindow(console, {80, 18});

  expectWholeScreen(console);
  pane().type("2");
  pane().press("Enter");
  answer(kQuestion3, "360");
  answer(kQuestionJ, "12");
  EXPECT_EQ(status(), 0);
  EXPECT_EQ(shownConsole().rows, kExampleScreen);
}

TEST_F(TerminalWindow, AtTheKeyPromptThePaneShowsTheWindowOntoTheReport) {
  pid_t pid = programPid();
  answer(kQuestion1, "220000");
  answer(kQuestion2, "0");
  answer(kQuestion3, "360");
  ASSERT_TRUE(pane().waitForText(kKeyPrompt));
  ASSERT_TRUE(pane().waitUntil([&] { return waitsForInputWithoutTimeLimit(pid); }))
      << "the program does not wait for a key";
  Console console = shownConsole();
  std::size_t prompt = 0;
  while (prompt < console.rows.size() && console.rows[prompt] != kKeyPrompt) ++prompt;
  ASSERT_LT(prompt, console.rows.size());
  ASSERT_EQ(console.cursor, (std::pair{static_cast<int>(prompt) + 1, 32}));
  // The report, above an empty row, is wider than 40 columns: it is cut there, never
  // wrapped onto the rows below.
  ASSERT_GE(prompt, 2u);
  ASSERT_GT(console.rows[prompt - 2].size(), 40u);

  for (Size size : kSmallerSizes) {
    pane().resize(size.columns, size.rows);
    expectWindow(console, size);
  }
  expectWholeScreen(console);

  pane().type("x");
  EXPECT_EQ(status(), 0);
  EXPECT_EQ(pane().cursor(), (std::pair{static_cast<int>(prompt) + 2, 1}));
}

// Refused answers and the last line end scroll the console while the pane is 40 x 10; the
// pane shows the console's last rows each time, and is left so at the end.
TEST_F(TerminalWindow, TheConsoleScrollsInASmallWindow) {
  ASSERT_TRUE(pane().waitForText(kQuestion1));
  const Size small = kSmall;
  pane().resize(small.columns, small.rows);

  std::vector<std::string> lines = {kTitle};
  lines.insert(lines.end(), kExampleScreen.begin(), kExampleScreen.begin() + 11);
  // Each answer is typed once the window shows its question (cut, the pane no longer shows
  // it whole); `refused` is an answer that is not a number.
  lines.push_back(kQuestion1);
  auto typed = [&](const std::string& text, bool refused, const char* next) {
    expectWindow(consoleAfter(lines), small);
    pane().type(text);
    pane().press("Enter");
    lines.back() += text;
    if (refused) lines.insert(lines.end(), {"", "Redo from start", "? "});
    if (next) lines.push_back(next);
  };
  typed("abc", true, nullptr);
  typed("220000", false, kQuestion2);
  typed("x", true, nullptr);
  typed("8.2", false, kQuestion3);
  typed("360", false, nullptr);
  // From the blank row after the third answer to the J question, as in the example.
  lines.insert(lines.end(), kExampleScreen.begin() + 14, kExampleScreen.begin() + 18);
  lines.push_back(kQuestionJ);
  Console atJ = consoleAfter(lines);
  ASSERT_EQ(atJ.cursor, (std::pair{24, 44}));  // the window is 5 columns to the right
  expectWindow(atJ, small);

  pane().type("12");
  pane().press("Enter");
  EXPECT_EQ(status(), 0);
  lines.back() += "12";
  lines.insert(lines.end(), kExampleScreen.begin() + 19, kExampleScreen.begin() + 23);
  lines.push_back("");
  Console atEnd = consoleAfter(lines);
  ASSERT_EQ(atEnd.cursor, (std::pair{24, 1}));
  expectWindow(atEnd, small);
}

// A terminal of two rows at the start gets the screen of 25 rows all the same, shown through
// a window of two that follows the cursor; the whole screen shows once the terminal is
// large enough.
class TerminalWindowAtStart : public TerminalTest {};

TEST_F(TerminalWindowAtStart, TwoRowsShowAWindowOntoTheWholeScreen) {
  start({.width = kWidth, .height = 2});
  ASSERT_TRUE(pane().waitForText(kQuestion1));
  std::vector<std::string> rows = run().rows();
  rows.resize(2);
  EXPECT_EQ(rows[0], "");  // the row above the question: the banner's last
  EXPECT_EQ(rows[1] + " ", kQuestion1);  // trailing blanks dropped
  pane().type("220000\r8.2\r360\r");
  ASSERT_TRUE(pane().waitForText(kQuestionJ));
  pane().resize(kWidth, kHeight);
  answer(kQuestionJ, "12");
  EXPECT_EQ(status(), 0);
  EXPECT_EQ(consoleRows(pane().rows()), kExampleScreen);
}

}  // namespace
}  // namespace quentale
