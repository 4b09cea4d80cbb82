// The terminal tests' fixture.
#include "support/terminal_test.h"

namespace quentale::test_support {
namespace {

// Gives a terminal test its program pane and the checks made on it. SetUp decides about skipping
// before a pane exists, start launches one, and the methods after it dereference that pane, so
// start must have run first. Captured screens are cut to 25 rows of 80 columns so that a larger
// pane compares the same.
constexpr std::size_t kConsoleRows = 25;
constexpr std::size_t kConsoleColumns = 80;

}  // namespace

std::vector<std::string> consoleRows(std::vector<std::string> rows) {
  rows.resize(kConsoleRows);
  for (std::string& row : rows) {
    if (row.size() > kConsoleColumns) row.resize(kConsoleColumns);
    // In a row of blanks alone find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
    // row is erased.
    row.erase(row.find_last_not_of(' ') + 1);
  }
  return rows;
}

std::vector<std::vector<ScreenCell>> consoleCells(std::vector<std::vector<ScreenCell>> cells) {
  cells.resize(kConsoleRows);
  for (auto& row : cells)
    if (row.size() > kConsoleColumns) row.resize(kConsoleColumns);
  return cells;
}

void TerminalTest::SetUp() {
  if (std::string skipped = terminalTestsSkipped(); !skipped.empty()) GTEST_SKIP() << skipped;
}

void TerminalTest::start(const PaneLaunch& launch) {
  run_ = std::make_unique<ProgramPane>(launch);
  ASSERT_TRUE(run_->started()) << "no folder for the test";
}

int TerminalTest::status() {
  int status = run_->status();
  EXPECT_NE(status, -1) << "the program did not end";
  return status;
}

pid_t TerminalTest::programPid() {
  pid_t pid = run_->programPid();
  EXPECT_NE(pid, 0) << "the program's process id was not written";
  return pid;
}

void TerminalTest::expectSettingsRestored() {
  std::string before = run_->settingsBefore(), after = run_->settingsAfter();
  EXPECT_FALSE(before.empty());
  EXPECT_EQ(before, after) << "the terminal's settings changed";
}

void TerminalTest::answer(const std::string& question, const std::string& text) {
  // A failed wait leaves here, so nothing is typed at a program that has not asked.
  ASSERT_TRUE(pane().waitForText(question)) << "no question: " << question;
  pane().type(text);
  pane().press("Enter");
}

}  // namespace quentale::test_support
