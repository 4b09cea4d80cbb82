// The program in a real terminal (a tmux pane of 80 x 25): the final screen of the
// example, every cell bright white on red, the cursor, the key prompt, a break, a
// signal, and the terminal's settings handed back unchanged on every way out.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "calculator/example_screen.h"
#include "calculator/tmux_session.h"

namespace quentale {
namespace {

using testing::TmuxSession;
using namespace testing;  // the example's questions and screen

std::string readFile(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// One run of the program in a pane, with the terminal's settings saved before and after it.
class TerminalRun : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string skipped = testing::terminalTestsSkipped(); !skipped.empty())
      GTEST_SKIP() << skipped;
    dir_ = testing::newTestFolder();
    ASSERT_FALSE(dir_.empty());
    std::ofstream(dir_ + "/run") << "stty -g > \"$DIR/before\"\n"
                                    "sh -c 'echo $$ > \"$DIR/pid\"; exec \"$BIN\"'\n"
                                    "echo $? > \"$DIR/status.new\"\n"
                                    "stty -g > \"$DIR/after\"\n"
                                    "mv \"$DIR/status.new\" \"$DIR/status\"\n"
                                    "exec sleep 600\n";
  }
  void TearDown() override {
    session_.reset();
    if (!dir_.empty()) std::system(("rm -rf " + dir_).c_str());
  }

  void start(const std::string& environment = "") {
    session_ = std::make_unique<TmuxSession>(
        80, 25,
        "env DIR=" + dir_ + " BIN=" + QUENTALE_BINARY + " " + environment + " sh " + dir_ + "/run");
  }
  TmuxSession& pane() { return *session_; }

  // Waits for the program to end; its exit status as the shell saw it.
  int status() {
    EXPECT_TRUE(pane().waitUntil([&] { return ::access((dir_ + "/status").c_str(), F_OK) == 0; }))
        << "the program did not end";
    return std::atoi(readFile(dir_ + "/status").c_str());
  }
  void expectSettingsRestored() {
    std::string before = readFile(dir_ + "/before"), after = readFile(dir_ + "/after");
    EXPECT_FALSE(before.empty());
    EXPECT_EQ(before, after) << "the terminal's settings changed";
  }
  pid_t programPid() {
    EXPECT_TRUE(pane().waitUntil([&] { return !readFile(dir_ + "/pid").empty(); }));
    return static_cast<pid_t>(std::atoi(readFile(dir_ + "/pid").c_str()));
  }
  void answer(const std::string& question, const std::string& text) {
    ASSERT_TRUE(pane().waitForText(question)) << "no question: " << question;
    pane().type(text);
    pane().press("Enter");
  }

  // capture-pane leaves out the erased cells at the end of each row; writing a mark in
  // the last column makes the cells before it show. The last column itself is then lost.
  std::vector<std::vector<testing::ScreenCell>> revealedCells() {
    std::ofstream tty(pane().paneTty());
    for (int row = 1; row <= 25; ++row) tty << "\x1b[" << row << ";80H\x1b[0m|";
    tty.flush();
    pane().waitUntil([&] { return pane().rows().size() >= 25 && pane().rows()[24].size() == 80; });
    return pane().cells();
  }

  std::string dir_;
  std::unique_ptr<TmuxSession> session_;
};

std::vector<std::string> trimmed(std::vector<std::string> rows) {
  for (std::string& row : rows) row.erase(row.find_last_not_of(' ') + 1);
  rows.resize(25);
  return rows;
}

void expectBrightWhiteOnRed(const std::vector<std::vector<testing::ScreenCell>>& screen) {
  ASSERT_GE(screen.size(), 25u);
  for (int row = 0; row < 25; ++row) {
    ASSERT_GE(screen[row].size(), 80u) << "row " << row + 1;
    for (int column = 0; column < 79; ++column) {
      const testing::ScreenCell& cell = screen[row][column];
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
  EXPECT_EQ(status(), 0);
  EXPECT_EQ(trimmed(pane().rows()), kExampleScreen);
  EXPECT_EQ(pane().cursor(), (std::pair{24, 1}));
  expectSettingsRestored();
  expectBrightWhiteOnRed(revealedCells());
}

TEST_F(TerminalRun, AnswersTypedAheadAllAtOnceGiveTheSameScreen) {
  start();
  pane().type("220000\r8.2\r360\r12\r");
  EXPECT_EQ(status(), 0);
  EXPECT_EQ(trimmed(pane().rows()), kExampleScreen);
  EXPECT_EQ(pane().cursor(), (std::pair{24, 1}));
  expectSettingsRestored();
}

TEST_F(TerminalRun, ARateOfZeroShowsTheReportAndWaitsForAKey) {
  start();
  answer(kQuestion1, "220000");
  answer(kQuestion2, "0");
  answer(kQuestion3, "360");
  ASSERT_TRUE(pane().waitForText("Hit any key to return to system"));
  std::vector<std::string> rows = trimmed(pane().rows());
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
  std::vector<std::string> rows = trimmed(pane().rows());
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

}  // namespace
}  // namespace quentale
