// The program in a real terminal (a tmux pane of 80 x 25): the final screen of the
// example, every cell bright white on red, the cursor, the key prompt, a break, a
// signal, and the terminal's settings handed back unchanged on every way out; NO87's echo,
// signals ignored at start, and standard streams closed or elsewhere.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "support/example_screen.h"
#include "support/terminal_test.h"

namespace quentale {
namespace {

using namespace test_support;  // the pane, its fixture and the example's questions and screen

// One run of the program in a pane, with the terminal's settings saved before and after it.
class TerminalRun : public TerminalTest {
 protected:
  // capture-pane leaves out the erased cells at the end of each row; writing a mark in
  // the last column makes the cells before it show. The last column itself is then lost.
  std::vector<std::vector<ScreenCell>> revealedCells() {
    std::ofstream tty(pane().paneTty());
    for (int row = 1; row <= 25; ++row) tty << "\x1b[" << row << ";80H\x1b[0m|";
    tty.flush();
    pane().waitUntil([&] { return pane().rows().size() >= 25 && pane().rows()[24].size() == 80; });
    return pane().cells();
  }
  // The run ended normally on the example's last screen, the terminal handed back.
  void expectTheExampleEnded() {
    EXPECT_EQ(status(), 0);
    EXPECT_EQ(consoleRows(pane().rows()), kExampleScreen);
    EXPECT_EQ(pane().cursor(), (std::pair{24, 1}));
    expectSettingsRestored();
  }
};

void expectBrightWhiteOnRed(const std::vector<std::vector<ScreenCell>>& screen) {
  ASSERT_GE(screen.size(), 25u);
  for (std::size_t row = 0; row < 25; ++row) {
    ASSERT_GE(screen[row].size(), 80u) << "row " << row + 1;
    for (std::size_t column = 0; column < 79; ++column) {
      const ScreenCell& cell = screen[row][column];
      ASSERT_TRUE(cell.background == "41" || cell.background == "48;2;170;0;0")
          << "row " << row + 1 << " column " << column + 1 << " background " << cell.background;
      if (cell.glyph != U' ') {
        ASSERT_TRUE(cell.foreground == "97" || cell.foreground == "38;2;255;255;255")
            << "row " << row + 1 << " column " << column + 1 << " foreground " << cell.foreground;
      }
    }
  }
}

TEST_F(TerminalRun, TheExampleEndsOnItsScreenAllRed) {
  start();
  answer(kQuestion1, "220000");
  answer(kQuestion2, "8.2");
  answer(kQuestion3, "360");
  answer(kQuestionJ, "12");
  expectTheExampleEnded();
  expectBrightWhiteOnRed(revealedCells());
}

// NO_COLOR set to a value asks for no colours: the same screen in the terminal's own
// colours, no colour ever sent. Set but empty, it asks for nothing.
TEST_F(TerminalRun, NoColorGivesTheTerminalsOwnColours) {
  start({.environment = "NO_COLOR=1", .recorded = true});
  pane().type("220000\r8.2\r360\r12\r");
  expectTheExampleEnded();
  // Every control sequence the program sent, and not one of them an SGR.
  const std::string bytes = run().received();
  for (std::size_t at = bytes.find("\x1b["); at != std::string::npos;
       at = bytes.find("\x1b[", at + 2)) {
    const std::size_t end = bytes.find_first_of("@ABCDHJKPlhmqr", at + 2);
    ASSERT_NE(end, std::string::npos);
    EXPECT_NE(bytes[end], 'm') << "a colour sent: " << bytes.substr(at, end - at + 1);
  }
  for (const std::vector<ScreenCell>& row : revealedCells())
    for (std::size_t column = 0; column + 1 < row.size(); ++column)
      ASSERT_TRUE(row[column].background.empty() && row[column].foreground.empty())
          << "column " << column + 1 << ": " << row[column].foreground << " on "
          << row[column].background;
}

TEST_F(TerminalRun, NoColorSetButEmptyKeepsTheColours) {
  start({.environment = "NO_COLOR="});
  pane().type("220000\r8.2\r360\r12\r");
  expectTheExampleEnded();
  expectBrightWhiteOnRed(revealedCells());
}

TEST_F(TerminalRun, AnswersTypedAheadAllAtOnceGiveTheSameScreen) {
  start();
  pane().type("220000\r8.2\r360\r12\r");
  expectTheExampleEnded();
}

// An answer over three rows edited in the middle and rubbed out: each edit shows as the
// answer's text, its cells in the screen's colours, and the example then ends as always.
TEST_F(TerminalRun, AnAnswerOverRowsEditedInTheMiddleShowsItsText) {
  start();
  ASSERT_TRUE(pane().waitForText(kQuestion1));
  std::string digits;
  while (digits.size() < 150) digits += "1234567890";
  digits.resize(150);
  pane().type(digits);
  const int row = 13, start = static_cast<int>(std::string(kQuestion1).size()) + 1;
  // The answer as the pane must show it on the question's row and the two below, and the
  // cursor.
  auto shows = [&](const std::string& answer, int index) {
    const std::string text = kQuestion1 + answer;
    std::vector<std::string> rows;
    for (std::size_t from = 0; from < 240; from += 80) {
      std::string part = from < text.size() ? text.substr(from, 80) : "";
      rows.push_back(part.substr(0, part.find_last_not_of(' ') + 1));
    }
    const int place = start - 1 + index;
    return pane().waitUntil([&] {
      std::vector<std::string> shown = consoleRows(pane().rows());
      return std::equal(rows.begin(), rows.end(), shown.begin() + row - 1) &&
             pane().cursor() == std::pair{row + place / 80, place % 80 + 1};
    });
  };
  ASSERT_TRUE(shows(digits, 150));
  struct Edit {
    const char* keys;  // tmux key names
    std::string answer;
    int cursor;
  };
  const std::string head = digits.substr(0, 5);
  const Edit edits[] = {
      {"Home Right Right Right Right Right", digits, 5},
      {"IC a b", head + "ab" + digits.substr(5), 7},  // the rest moves right, over rows
      {"BSpace", head + "a" + digits.substr(5), 6},   // and left
      {"DC", head + "a" + digits.substr(6), 6},
      {"C-u", "", 0},  // Esc's other key: all three rows rubbed out
  };
  for (const Edit& edit : edits) {
    SCOPED_TRACE(edit.keys);
    pane().press(edit.keys);
    ASSERT_TRUE(shows(edit.answer, edit.cursor));
  }
  pane().type("220000");
  pane().press("Enter");
  answer(kQuestion2, "8.2");
  answer(kQuestion3, "360");
  answer(kQuestionJ, "12");
  expectTheExampleEnded();
  expectBrightWhiteOnRed(revealedCells());
}

TEST_F(TerminalRun, ARateOfZeroShowsTheReportAndWaitsForAKey) {
  start();
  answer(kQuestion1, "220000");
  answer(kQuestion2, "0");
  answer(kQuestion3, "360");
  ASSERT_TRUE(pane().waitForText("Hit any key to return to system"));
  std::vector<std::string> rows = consoleRows(pane().rows());
  EXPECT_EQ(rows[14], std::string(kQuestion3) + "360");
  EXPECT_EQ(rows[15], "");
  EXPECT_EQ(rows[16], "Overflow in module QUENTAL  at address 1B6E:0101");
  EXPECT_EQ(rows[17], "");
  EXPECT_EQ(rows[18], "Hit any key to return to system");
  std::this_thread::sleep_for(std::chrono::milliseconds(400));  // past the prompt's pause
  pane().type("x");
  EXPECT_EQ(status(), 0);
  EXPECT_EQ(pane().cursor(), (std::pair{20, 1}));
  expectSettingsRestored();
}

TEST_F(TerminalRun, CtrlCBreaksOffTheAnswer) {
  start();
  answer(kQuestion1, "220000");
  answer(kQuestion2, "8.2");
  ASSERT_TRUE(pane().waitForText(kQuestion3));
  pane().type("123");
  pane().press("C-c");
  ASSERT_TRUE(pane().waitForText("Hit any key to return to system"));
  std::vector<std::string> rows = consoleRows(pane().rows());
  EXPECT_EQ(rows[14], std::string(kQuestion3) + "123*Break*");
  EXPECT_EQ(rows[15], "Hit any key to return to system");
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  pane().press("Enter");
  EXPECT_EQ(status(), 0);
  expectSettingsRestored();
}

TEST_F(TerminalRun, SigtermDuringLineEntryHandsTheTerminalBack) {
  start();
  ASSERT_TRUE(pane().waitForText(kQuestion1));
  pane().type("22");
  ASSERT_TRUE(pane().waitForText("? 22"));
  ::kill(programPid(), SIGTERM);
  EXPECT_EQ(status(), 128 + SIGTERM);
  expectSettingsRestored();
}

// ---------------------------------------------------------------------------------------
// The cursor's shape, asked of the terminal once at start-up, before the first frame, is
// given back at the end, by a normal end and by a signal handler alike: the shape
// reported, or the terminal's default. tmux answers DA1 but not DECRQSS, so a report is
// typed ahead of the program here, where it comes as a terminal's answer among the keys; the
// answer typed after it is still the first question's.

struct ShapeRun {
  const char* name;
  std::string typedAhead;
  bool signalled;  // SIGTERM during line entry; else the example to its end
  const char* shapeGivenBack;
};

std::ostream& operator<<(std::ostream& out, const ShapeRun& shapeRun) {
  return out << shapeRun.name;
}

const std::string kReportedBlinkingBar = "\x1bP1$r5 q\x1b\\";

const ShapeRun kShapeRuns[] = {
    {"NoneReportedTheDefault", "220000\r", false, "\x1b[0 q"},
    {"TheOneReported", kReportedBlinkingBar + "220000\r", false, "\x1b[5 q"},
    {"TheOneReportedAfterSigterm", kReportedBlinkingBar + "220000\r", true, "\x1b[5 q"},
};

class CursorShapeFound : public TerminalRun, public ::testing::WithParamInterface<ShapeRun> {};

// The last DECSCUSR in the bytes, or nothing.
std::string lastCursorShape(const std::string& bytes) {
  std::string last;
  std::size_t lastAt = 0;
  for (char shape = '0'; shape <= '6'; ++shape) {
    const std::string sequence = std::string("\x1b[") + shape + " q";
    const std::size_t at = bytes.rfind(sequence);
    if (at != std::string::npos && (last.empty() || at > lastAt)) {
      last = sequence;
      lastAt = at;
    }
  }
  return last;
}

TEST_P(CursorShapeFound, IsGivenBack) {
  const ShapeRun& shapeRun = GetParam();
  start({.heldBack = true, .recorded = true});
  pane().type(shapeRun.typedAhead);
  run().go();
  if (shapeRun.signalled) {
    ASSERT_TRUE(pane().waitForText(kQuestion2));
    pane().type("8");
    ASSERT_TRUE(pane().waitForText(std::string(kQuestion2) + "8"));
    ::kill(programPid(), SIGTERM);
    EXPECT_EQ(status(), 128 + SIGTERM);
    expectSettingsRestored();
  } else {
    answer(kQuestion2, "8.2");
    answer(kQuestion3, "360");
    answer(kQuestionJ, "12");
    expectTheExampleEnded();
  }
  const std::string bytes = run().received();
  const std::string question = "\x1bP$q q\x1b\\\x1b[c";
  const std::size_t asked = bytes.find(question);
  ASSERT_NE(asked, std::string::npos) << "the question was not asked";
  EXPECT_EQ(bytes.find(question, asked + 1), std::string::npos) << "the question asked again";
  EXPECT_LT(asked, bytes.find("\x1b[2J")) << "the question came after the first frame";
  EXPECT_EQ(lastCursorShape(bytes), shapeRun.shapeGivenBack);
}

INSTANTIATE_TEST_SUITE_P(TerminalRun, CursorShapeFound, ::testing::ValuesIn(kShapeRuns),
                         [](const auto& instance) { return std::string(instance.param.name); });

// ---------------------------------------------------------------------------------------
// NO87 set: its value is written before the screen is first drawn, whatever it holds, and
// the dialogue's first frame leaves no trace of it: the example ends on its own screen.

// About 3000 characters: words, tabs and every byte from 128 to 255, in long lines.
std::string longValue() {
  std::string value;
  for (int i = 0; value.size() < 3000; ++i) {
    value += "word" + std::to_string(i) + (i % 7 == 0 ? "\t" : " ");
    value += static_cast<char>(128 + i % 128);
  }
  return value;
}

struct No87Value {
  const char* name;
  std::string (*value)();
};

std::ostream& operator<<(std::ostream& out, const No87Value& value) {
  return out << value.name;
}

const No87Value kNo87Values[] = {
    {"AWord", [] { return std::string("hello"); }},
    {"ThousandsOfCharactersWithTabsAndHighBytes", longValue},
    // Insert mode, origin mode, a small scrolling region, bold underlined reverse, the
    // line-drawing set in G0 and in G1, shifted out, the cursor hidden, no auto-wrap; and an
    // operating-system command left open.
    {"ControlSequences",
     [] {
       return std::string(
           "\x1b[4h\x1b[?6h\x1b[5;10r\x1b[1;4;7m\x1b(0\x1b)0\x0e\x1b[?25l\x1b[?7lqqqq"
           "\x1b]2;title");
     }},
    {"ADeviceControlStringLeftOpen", [] { return std::string("text\x1bP1$r"); }},
};

class No87Set : public TerminalRun, public ::testing::WithParamInterface<No87Value> {};

TEST_P(No87Set, TheExampleStillEndsOnItsScreenAllRed) {
  start({.files = {{"no87", GetParam().value()}},
         .before = "NO87=$(cat \"$DIR/no87\"); export NO87"});
  // A character typed over another, and the function-key row shown on the last row and
  // hidden again: the terminal must be in the modes the program draws in.
  ASSERT_TRUE(pane().waitForText(kQuestion1));
  pane().type("220009");
  ASSERT_TRUE(pane().waitForText(std::string(kQuestion1) + "220009"));
  pane().press("Left");
  pane().type("0");
  pane().press("Enter");
  ASSERT_TRUE(pane().waitForText(kQuestion2));
  pane().press("C-t");
  EXPECT_TRUE(pane().waitUntil([&] {
    return consoleRows(pane().rows())[24].rfind("1       2       3", 0) == 0;
  })) << "no function-key row on the last row";
  pane().press("C-t");
  answer(kQuestion2, "8.2");
  answer(kQuestion3, "360");
  answer(kQuestionJ, "12");
  expectTheExampleEnded();
  expectBrightWhiteOnRed(revealedCells());
}

INSTANTIATE_TEST_SUITE_P(TerminalRun, No87Set, ::testing::ValuesIn(kNo87Values),
                         [](const auto& instance) { return std::string(instance.param.name); });

// ---------------------------------------------------------------------------------------
// A signal ignored when the program was started (as nohup ignores SIGHUP) stays ignored:
// sent during line entry, it changes nothing, and the run goes on to its end.

struct IgnoredSignal {
  const char* name;
  int signal;
};

std::ostream& operator<<(std::ostream& out, const IgnoredSignal& ignored) {
  return out << ignored.name;
}

const IgnoredSignal kIgnoredSignals[] = {
    {"HUP", SIGHUP}, {"INT", SIGINT}, {"QUIT", SIGQUIT}, {"TERM", SIGTERM}, {"TSTP", SIGTSTP},
};

class IgnoredAtStart : public TerminalRun, public ::testing::WithParamInterface<IgnoredSignal> {};

TEST_P(IgnoredAtStart, TheSignalStaysIgnored) {
  // With job control (-m) the program runs in a process group of its own, whose parent
  // shell is in the same session, so that a stop signal can stop it.
  start({.before = std::string("set -m; trap '' ") + GetParam().name});
  answer(kQuestion1, "220000");
  ASSERT_TRUE(pane().waitForText(kQuestion2));
  pane().type("8.");
  ASSERT_TRUE(pane().waitForText(std::string(kQuestion2) + "8."));
  pid_t pid = programPid();
  ::kill(pid, GetParam().signal);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_FALSE(processGone(pid)) << "the signal ended the program";
  ASSERT_FALSE(processStopped(pid)) << "the signal stopped the program";
  pane().type("2");
  pane().press("Enter");
  answer(kQuestion3, "360");
  answer(kQuestionJ, "12");
  expectTheExampleEnded();
}

INSTANTIATE_TEST_SUITE_P(TerminalRun, IgnoredAtStart, ::testing::ValuesIn(kIgnoredSignals),
                         [](const auto& instance) { return std::string(instance.param.name); });

// ---------------------------------------------------------------------------------------
// Standard output elsewhere than the terminal, in ways that make its writes fail. The
// screen stays on the terminal, the transcript never goes there, and the first failed write
// ends the run at once with the terminal handed back: one line on standard error and
// status 1, or, for a reader that went away while SIGPIPE is not ignored, no line and death
// by SIGPIPE.

struct FailingOutput {
  const char* name;
  std::string before;
  std::string redirections;
  bool toAReaderThatGoesAway;
  int status;
  std::string message;  // the line on standard error, if any
};

std::ostream& operator<<(std::ostream& out, const FailingOutput& output) {
  return out << output.name;
}

const FailingOutput kFailingOutputs[] = {
    {"Closed", "", ">&-", false, 1, "quentale: write error: Bad file descriptor"},
    {"OnAFullDisk", "", ">/dev/full", false, 1, "quentale: write error: No space left on device"},
    {"ToAReaderThatGoesAway", "", "", true, 128 + SIGPIPE, ""},
    {"ToAReaderThatGoesAwayWithSigpipeIgnored", "trap '' PIPE", "", true, 1,
     "quentale: write error: Broken pipe"},
};

class OutputThatFails : public TerminalRun, public ::testing::WithParamInterface<FailingOutput> {};

TEST_P(OutputThatFails, EndsTheRunWithTheTerminalHandedBack) {
  const FailingOutput& output = GetParam();
  // The reader takes the start of the banner and goes: once "gone" is there, no one holds
  // the pipe's reading end any more.
  start({.before = output.before,
         .redirections = output.redirections,
         .pipedTo = output.toAReaderThatGoesAway
                        ? "{ head -c 10 > \"$DIR/head\"; exec <&-; touch \"$DIR/gone\"; }"
                        : ""});
  programPid();
  if (output.toAReaderThatGoesAway) {
    ASSERT_TRUE(pane().waitUntil([&] { return ::access((dir() + "/gone").c_str(), F_OK) == 0; }));
  }
  pane().type("220000\r8.2\r360\r12\r");
  EXPECT_EQ(status(), output.status);
  expectSettingsRestored();
  std::vector<std::string> rows = consoleRows(pane().rows());
  for (const std::string& row : rows)
    EXPECT_EQ(row.find("Q U E N T A L E"), std::string::npos) << "the transcript is on the screen";
  std::size_t messageRow = 0;
  while (messageRow < rows.size() && rows[messageRow].find("quentale:") == std::string::npos)
    ++messageRow;
  if (output.message.empty()) {
    EXPECT_EQ(messageRow, rows.size()) << "a message: " << rows[messageRow];
    return;
  }
  ASSERT_LT(messageRow, rows.size()) << "no message";
  EXPECT_EQ(rows[messageRow], output.message);
  // Written after the colours were handed back.
  std::vector<std::vector<ScreenCell>> cells = pane().cells();
  ASSERT_FALSE(cells[messageRow].empty());
  EXPECT_EQ(cells[messageRow][0].foreground + "/" + cells[messageRow][0].background, "/");
}

INSTANTIATE_TEST_SUITE_P(TerminalRun, OutputThatFails, ::testing::ValuesIn(kFailingOutputs),
                         [](const auto& instance) { return std::string(instance.param.name); });

// Standard input elsewhere: a closed input reads as an empty one, and the run ends with
// error 62 on the screen as with /dev/null.
struct EmptyInput {
  const char* name;
  std::string redirections;
};

std::ostream& operator<<(std::ostream& out, const EmptyInput& input) {
  return out << input.name;
}

const EmptyInput kEmptyInputs[] = {
    {"Closed", "<&-"},
    {"FromDevNull", "</dev/null"},
};

class InputThatIsEmpty : public TerminalRun, public ::testing::WithParamInterface<EmptyInput> {};

TEST_P(InputThatIsEmpty, EndsWithInputPastEndOfFile) {
  start({.redirections = GetParam().redirections});
  EXPECT_EQ(status(), 0);
  std::vector<std::string> rows = consoleRows(pane().rows());
  EXPECT_EQ(rows[12], std::string(kQuestion1).substr(0, std::string(kQuestion1).size() - 1));
  EXPECT_EQ(rows[13], "Input past end of file in module QUENTAL  at address 1B6E:2046");
  EXPECT_EQ(rows[14], "");
  EXPECT_EQ(pane().cursor(), (std::pair{15, 1}));
  expectSettingsRestored();
}

INSTANTIATE_TEST_SUITE_P(TerminalRun, InputThatIsEmpty, ::testing::ValuesIn(kEmptyInputs),
                         [](const auto& instance) { return std::string(instance.param.name); });

}  // namespace
}  // namespace quentale
