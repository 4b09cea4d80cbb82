// The fixture of the tests that run the program in a real terminal: skipped (with the
// reason shown) when the terminal tests cannot run, one program pane per test, and the
// checks every such test makes: an answer typed at its question, the run's end, the
// terminal's settings handed back, and the console's rows on the pane.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/program_pane.h"

namespace quentale::test_support {

// The console's 25 rows of 80 columns as a pane shows them, without trailing blanks (a
// larger pane shows more, a smaller one fewer).
std::vector<std::string> consoleRows(std::vector<std::string> rows);
std::vector<std::vector<ScreenCell>> consoleCells(std::vector<std::vector<ScreenCell>> cells);

class TerminalTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override { run_.reset(); }

  void start(const PaneLaunch& launch = {});
  ProgramPane& run() { return *run_; }
  TmuxSession& pane() { return run_->pane(); }
  const std::string& dir() const { return run_->folder(); }

  // Waits for the program to end; its exit status as the shell saw it.
  int status();
  pid_t programPid();
  void expectSettingsRestored();
  // Types `text` and Enter once `question` shows.
  void answer(const std::string& question, const std::string& text);

 private:
  std::unique_ptr<ProgramPane> run_;
};

}  // namespace quentale::test_support
