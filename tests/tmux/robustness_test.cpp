// The whole program under rough handling in a real terminal (a tmux pane of 80 x 25): every
// way out hands the terminal's settings back, a stop and a resize repaint the screen, a paste
// loses nothing.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/example_screen.h"
#include "support/terminal_test.h"

namespace quentale {
namespace {

using namespace test_support;  // the pane, its fixture and the example's questions and screen

constexpr int kWidth = 80;
constexpr int kHeight = 25;

const char* const kKeyPrompt = "Hit any key to return to system";

// The first cell that looks different, described; empty when the screens look the same. A
// blank shows no foreground, so only its background counts.
std::string cellDifference(const std::vector<std::vector<ScreenCell>>& expected,
                           const std::vector<std::vector<ScreenCell>>& actual) {
  for (std::size_t row = 0; row < expected.size() && row < actual.size(); ++row) {
    std::size_t width = std::max(expected[row].size(), actual[row].size());
    for (std::size_t column = 0; column < width; ++column) {
      auto describe = [&](const std::vector<ScreenCell>& cells) -> std::string {
        if (column >= cells.size()) return "erased";
        const ScreenCell& cell = cells[column];
        std::string background = " on background \"" + cell.background + "\"";
        if (cell.glyph == U' ') return "blank" + background;
        return "U+" + std::to_string(static_cast<unsigned long>(cell.glyph)) + " in \"" +
               cell.foreground + "\"" + background;
      };
      std::string was = describe(expected[row]), now = describe(actual[row]);
      if (was != now)
        return "row " + std::to_string(row + 1) + " column " + std::to_string(column + 1) + ": " +
               now + ", expected " + was;
    }
  }
  return expected.size() == actual.size() ? "" : "a different number of rows";
}

// Fills the console's whole area with '#', as another program writing on the terminal would.
std::string garbage() {
  std::string bytes = "\x1b[0m";
  for (int row = 1; row <= kHeight; ++row)
    bytes += "\x1b[" + std::to_string(row) + ";1H" + std::string(kWidth, '#');
  return bytes;
}
bool showsGarbage(const std::vector<std::string>& rows) {
  std::vector<std::string> shown = consoleRows(rows);
  for (const std::string& row : shown)
    if (row != std::string(kWidth, '#')) return false;
  return true;
}

// The program's command name as the process table shows it.
std::string programName() {
  std::string path = QUENTALE_BINARY;
  return path.substr(path.find_last_of('/') + 1).substr(0, 15);
}

// One run of the program in a pane, in a folder of its own where the terminal's settings
// from before and after the run and the exit status as the shell saw it are kept.
class PaneRun : public TerminalTest {
 protected:
  // The screen comes back as it was: its rows, its cells' colours and the cursor.
  void expectRepainted(const std::vector<std::string>& shown,
                       const std::vector<std::vector<ScreenCell>>& shownCells,
                       std::pair<int, int> cursor) {
    EXPECT_TRUE(pane().waitUntil([&] {
      return consoleRows(pane().rows()) == shown && pane().cursor() == cursor;
    })) << "the screen was not repainted";
    EXPECT_EQ(consoleRows(pane().rows()), shown);
    EXPECT_EQ(cellDifference(shownCells, consoleCells(pane().cells())), "");
    EXPECT_EQ(pane().cursor(), cursor);
  }

  // The program started by a script of `sh`. With `holdBack`, the script waits for go()
  // before it starts the program, so that keys can be typed ahead of it.
  void startScript(bool holdBack = false) {
    start({.width = kWidth, .height = kHeight, .command = "\"$BIN\"", .heldBack = holdBack});
  }

  // An interactive shell with job control (`shell` is its command line), in which a stopped
  // program stays stopped. The program is started by `runInShell`, and `finishInShell`
  // records how it ended.
  void startShell(const std::string& shell) {
    start({.width = kWidth, .height = kHeight, .interactiveShell = shell});
  }
  void shellLine(const std::string& line) {
    pane().type(line);
    pane().press("Enter");
  }
  void runInShell() {
    shellLine("stty -g > \"$DIR/before\"");
    ASSERT_TRUE(pane().waitUntil([&] { return !settingsBefore().empty(); }));
    shellLine("\"$BIN\"");
  }
  void finishInShell() {
    shellLine(
        "s=$?; stty -g > \"$DIR/after\"; echo $s > \"$DIR/status.new\"; "
        "mv \"$DIR/status.new\" \"$DIR/status\"");
  }

  std::string settingsBefore() { return run().settingsBefore(); }
  // Raw mode is taken while the program runs: otherwise a restored setting proves nothing.
  void expectRawModeTaken() {
    std::string before = settingsBefore();
    before.erase(before.find_last_not_of('\n') + 1);
    EXPECT_NE(pane().terminalSettings(), before) << "the program runs in the shell's modes";
  }
  // Found on the pane's terminal by its name.
  pid_t programPid() {
    pid_t pid = 0;
    EXPECT_TRUE(pane().waitUntil([&] { return (pid = pane().processNamed(programName())) != 0; }))
        << "the program is not on the pane's terminal";
    return pid;
  }
};

// ---------------------------------------------------------------------------------------
// Every way out of a run started from the keyboard.

struct WayOut {
  const char* name;
  std::vector<std::string> answers;  // typed, each ended with Enter
  std::string typed;                 // then typed at the next question, without Enter
  std::string keys;                  // then these keys pressed (tmux key names), if any
  int signal;                        // or this signal sent to the program, if not 0
  // The rows just above "Hit any key to return to system"; none when no key is awaited.
  std::vector<std::string> abovePrompt;
  int status;
};

std::ostream& operator<<(std::ostream& out, const WayOut& way) {
  return out << way.name;
}

const char* const kQuestions[] = {kQuestion1, kQuestion2, kQuestion3, kQuestionJ};

const WayOut kWaysOut[] = {
    {"NormalEndAfterTheLastAnswer", {"220000", "8.2", "360", "12"}, "", "", 0, {}, 0},
    {"NormalEndAtJZero", {"220000", "8.2", "360", "0"}, "", "", 0, {}, 0},
    {"OverflowAtRateZero",
     {"220000", "0", "360"},
     "",
     "",
     0,
     {"Overflow in module QUENTAL  at address ####:####", ""},
     0},
    {"DivisionByZeroAtNoPayments",
     {"220000", "8.2", "0"},
     "",
     "",
     0,
     {"Division by zero in module QUENTAL  at address ####:####", ""},
     0},
    {"IllegalFunctionCallAtRateMinus1200",
     {"220000", "-1200", "360"},
     "",
     "",
     0,
     {"Illegal function call in module QUENTAL  at address ####:####", ""},
     0},
    {"BreakByCtrlC",
     {"220000", "8.2"},
     "123",
     "C-c",
     0,
     {"How many monthly payments will you make? 123*Break*"},
     0},
    {"BreakBySigint",
     {"220000", "8.2"},
     "123",
     "",
     SIGINT,
     {"How many monthly payments will you make? 123*Break*"},
     0},
    {"SigtermDuringLineEntry", {"220000"}, "8.", "", SIGTERM, {}, 128 + SIGTERM},
    {"SighupDuringLineEntry", {"220000"}, "8.", "", SIGHUP, {}, 128 + SIGHUP},
    {"SigquitDuringLineEntry", {"220000"}, "8.", "", SIGQUIT, {}, 128 + SIGQUIT},
};

class WaysOut : public PaneRun, public ::testing::WithParamInterface<WayOut> {};

TEST_P(WaysOut, HandTheTerminalsSettingsBackUnchanged) {
  const WayOut& way = GetParam();
  startScript();
  ASSERT_TRUE(pane().waitForText(kQuestion1));
  pid_t pid = programPid();
  expectRawModeTaken();
  for (std::size_t i = 0; i < way.answers.size(); ++i) answer(kQuestions[i], way.answers[i]);
  if (!way.typed.empty()) {
    std::string question = kQuestions[way.answers.size()];
    ASSERT_TRUE(pane().waitForText(question));
    pane().type(way.typed);
    ASSERT_TRUE(pane().waitForText(question + way.typed));
  }
  if (!way.keys.empty()) pane().press(way.keys);
  if (way.signal != 0) ::kill(pid, way.signal);

  if (!way.abovePrompt.empty()) {
    ASSERT_TRUE(pane().waitForText(kKeyPrompt));
    std::vector<std::string> rows = consoleRows(pane().rows());
    std::size_t prompt = 0;
    while (prompt < rows.size() && rows[prompt] != kKeyPrompt) ++prompt;
    ASSERT_LT(prompt, rows.size()) << "the key prompt has scrolled";
    ASSERT_GE(prompt, way.abovePrompt.size());
    for (std::size_t i = 0; i < way.abovePrompt.size(); ++i) {
      const std::string& row = rows[prompt - way.abovePrompt.size() + i];
      EXPECT_TRUE(rowMatches(row, way.abovePrompt[i]))
          << "row " << prompt - way.abovePrompt.size() + i + 1 << ": \"" << row << "\", expected \""
          << way.abovePrompt[i] << "\"";
    }
    // Keys typed before the program waits for its key are thrown away; one key after that
    // ends it.
    ASSERT_TRUE(pane().waitUntil([&] { return waitsForInputWithoutTimeLimit(pid); }))
        << "the program does not wait for a key";
    pane().type("x");
    EXPECT_EQ(status(), way.status);
    EXPECT_EQ(pane().cursor(), (std::pair{static_cast<int>(prompt) + 2, 1}))
        << "no line end after the key";
  } else {
    EXPECT_EQ(status(), way.status);
  }
  expectSettingsRestored();
}

INSTANTIATE_TEST_SUITE_P(Robustness, WaysOut, ::testing::ValuesIn(kWaysOut),
                         [](const auto& instance) { return std::string(instance.param.name); });

// ---------------------------------------------------------------------------------------
// A stop, a resize and a paste.

struct Shell {
  const char* name;
  const char* command;
  // The shell leaves the terminal's modes as it finds them (it edits no line itself and
  // restores nothing after a job), so while the program is stopped, and after it has been
  // continued and has ended, the modes are the ones the program handed back. A shell that
  // keeps modes of its own (bash) hides them; there only the screen tells.
  bool leavesModes;
};

std::ostream& operator<<(std::ostream& out, const Shell& shell) {
  return out << shell.name;
}

const Shell kShells[] = {
    {"Bash", "bash --norc --noprofile -i", false},
    {"Dash", "dash -i", true},
};

class StoppedInShell : public PaneRun, public ::testing::WithParamInterface<Shell> {};

TEST_P(StoppedInShell, TheScreenIsRepaintedWhenContinuedAndTheRunGoesOnToItsEnd) {
  const Shell& shell = GetParam();
  startShell(shell.command);
  runInShell();
  answer(kQuestion1, "220000");
  answer(kQuestion2, "8.2");
  ASSERT_TRUE(pane().waitForText(kQuestion3));
  pane().type("36");
  ASSERT_TRUE(pane().waitForText(std::string(kQuestion3) + "36"));
  pid_t pid = programPid();
  std::vector<std::string> shown = consoleRows(pane().rows());
  std::vector<std::vector<ScreenCell>> shownCells = consoleCells(pane().cells());
  std::pair<int, int> cursor = pane().cursor();

  ::kill(pid, SIGTSTP);
  ASSERT_TRUE(pane().waitUntil([&] { return processStopped(pid); })) << "the program did not stop";
  // The shell's prompt below the dialogue, in the terminal's own colours: the screen was
  // handed back.
  std::size_t promptRow = 0, promptColumn = 0;
  ASSERT_TRUE(pane().waitUntil([&] {
    std::vector<std::string> rows = consoleRows(pane().rows());
    for (promptRow = 13; promptRow < rows.size(); ++promptRow) {
      if (rows[promptRow].empty() || rows[promptRow].back() != '$') continue;
      promptColumn = rows[promptRow].size() - 1;
      return true;
    }
    return false;
  })) << "no prompt from the shell";
  std::vector<std::vector<ScreenCell>> stoppedCells = pane().cells();
  ASSERT_GT(stoppedCells.size(), promptRow);
  ASSERT_GT(stoppedCells[promptRow].size(), promptColumn);
  const ScreenCell& promptCell = stoppedCells[promptRow][promptColumn];
  EXPECT_TRUE(promptCell.foreground.empty() && promptCell.background.empty())
      << "the shell writes in the program's colours: \"" << promptCell.foreground << "\" on \""
      << promptCell.background << "\"";
  EXPECT_EQ(promptColumn, 0u) << "the shell's line ends do not return the cursor";
  if (shell.leavesModes) {
    std::string before = settingsBefore();
    before.erase(before.find_last_not_of('\n') + 1);
    // Without them the shell cannot even read the line that continues the program.
    ASSERT_EQ(pane().terminalSettings(), before) << "the program stopped in its own modes";
  }

  // Something else writes on the terminal while the program is stopped.
  pane().writeToTerminal(garbage());
  ASSERT_TRUE(pane().waitUntil([&] { return showsGarbage(pane().rows()); }));
  shellLine("fg");
  expectRepainted(shown, shownCells, cursor);

  pane().type("0");
  pane().press("Enter");
  answer(kQuestionJ, "12");
  ASSERT_TRUE(pane().waitUntil([&] { return processGone(pid); }));
  std::vector<std::string> expected = kExampleScreen;
  expected[23] = "$";  // the shell's prompt, where the program left the cursor
  EXPECT_EQ(consoleRows(pane().rows()), expected);
  finishInShell();
  EXPECT_EQ(status(), 0);
  expectSettingsRestored();
}

INSTANTIATE_TEST_SUITE_P(Robustness, StoppedInShell, ::testing::ValuesIn(kShells),
                         [](const auto& instance) { return std::string(instance.param.name); });

struct Resize {
  const char* name;
  std::vector<std::pair<int, int>> sizes;  // width and height, in turn
};

std::ostream& operator<<(std::ostream& out, const Resize& resize) {
  return out << resize.name;
}

const Resize kResizes[] = {
    {"Grown", {{100, 30}}},
    {"ShrunkThenGrownBack", {{60, 15}, {80, 25}}},
    {"NarrowedAndHeightened", {{64, 40}, {90, 40}}},
};

class Resized : public PaneRun, public ::testing::WithParamInterface<Resize> {};

TEST_P(Resized, TheScreenIsRepaintedAndTheConsoleKeepsItsSize) {
  startScript();
  answer(kQuestion1, "220000");
  ASSERT_TRUE(pane().waitForText(kQuestion2));
  pane().type("8.");
  ASSERT_TRUE(pane().waitForText(std::string(kQuestion2) + "8."));
  std::vector<std::string> shown = consoleRows(pane().rows());
  std::vector<std::vector<ScreenCell>> shownCells = consoleCells(pane().cells());
  std::pair<int, int> cursor = pane().cursor();

  pane().writeToTerminal(garbage());
  ASSERT_TRUE(pane().waitUntil([&] { return showsGarbage(pane().rows()); }));
  for (auto [width, height] : GetParam().sizes) pane().resize(width, height);
  expectRepainted(shown, shownCells, cursor);

  // Still 25 rows: the last line end scrolls the title away as on the first size.
  pane().type("2");
  pane().press("Enter");
  answer(kQuestion3, "360");
  answer(kQuestionJ, "12");
  EXPECT_EQ(status(), 0);
  std::vector<std::string> rows = pane().rows();
  EXPECT_EQ(consoleRows(rows), kExampleScreen);
  for (std::size_t row = kHeight; row < rows.size(); ++row)
    EXPECT_EQ(rows[row].find_first_not_of(' '), std::string::npos)
        << "row " << row + 1 << " is outside the console: \"" << rows[row] << "\"";
  EXPECT_EQ(pane().cursor(), (std::pair{24, 1}));
  expectSettingsRestored();
}

INSTANTIATE_TEST_SUITE_P(Robustness, Resized, ::testing::ValuesIn(kResizes),
                         [](const auto& instance) { return std::string(instance.param.name); });

struct Paste {
  const char* name;
  std::string typedFirst;  // typed at the first question before the paste
  std::string pasted;
  bool beforeStart;  // pasted while the shell still holds the terminal in its own modes
};

std::ostream& operator<<(std::ostream& out, const Paste& paste) {
  return out << paste.name;
}

const Paste kPastes[] = {
    {"AllFourAnswersAtTheFirstQuestion", "", kExampleAnswers, false},
    {"TheRestOfAHalfTypedFirstAnswerAndTheOthers", "22", "0000\n8.2\n360\n12\n", false},
    {"AllFourAnswersBeforeTheProgramStarts", "", kExampleAnswers, true},
};

class Pasted : public PaneRun, public ::testing::WithParamInterface<Paste> {};

TEST_P(Pasted, AnswersAreTakenInOrderWithNothingLost) {
  const Paste& paste = GetParam();
  startScript(paste.beforeStart);
  if (paste.beforeStart) {
    ASSERT_TRUE(pane().waitUntil([&] { return !settingsBefore().empty(); }));
    pane().paste(paste.pasted);
    // The terminal echoes what it has queued; once the last answer shows, all of it waits.
    ASSERT_TRUE(pane().waitUntil([&] { return consoleRows(pane().rows())[3] == "12"; }));
    run().go();
  } else {
    ASSERT_TRUE(pane().waitForText(kQuestion1));
    if (!paste.typedFirst.empty()) {
      pane().type(paste.typedFirst);
      ASSERT_TRUE(pane().waitForText(kQuestion1 + paste.typedFirst));
    }
    pane().paste(paste.pasted);
  }
  EXPECT_EQ(status(), 0);
  EXPECT_EQ(consoleRows(pane().rows()), kExampleScreen);
  EXPECT_EQ(pane().cursor(), (std::pair{24, 1}));
  expectSettingsRestored();
}

INSTANTIATE_TEST_SUITE_P(Robustness, Pasted, ::testing::ValuesIn(kPastes),
                         [](const auto& instance) { return std::string(instance.param.name); });

}  // namespace
}  // namespace quentale
