// A detached tmux session running one command in a pane of a given size, for tests that
// need a real terminal: keys are sent to it, and its screen and cursor read back. Every
// session's server is ended when the test program ends, however it ends.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/files.h"

namespace quentale::test_support {

// One cell as the terminal shows it.
struct ScreenCell {
  char32_t glyph = U' ';
  std::string foreground;  // the SGR foreground in force ("97", "38;2;255;255;255", "" = default)
  std::string background;
};

// Why the terminal tests are to be skipped, or empty when they run. A tool they need that
// is missing ends the test program at once with one line naming it, for a run without
// them is no pass; QUENTALE_SKIP_TERMINAL_TESTS=1 makes that a skip instead.
std::string terminalTestsSkipped();

class TmuxSession {
 public:
  // For a test's set-up: false means skip (terminalTestsSkipped says why); a missing tool
  // without the opt-out ends the program there.
  static bool available() { return terminalTestsSkipped().empty(); }
  // `options`: more lines for the server's configuration ("set -g remain-on-exit on").
  TmuxSession(int width, int height, const std::string& command, const std::string& options = "");
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  void type(const std::string& text);            // literal characters
  void press(const std::string& keyNames);       // tmux key names: "Enter", "C-c", "Left"
  std::vector<std::string> rows();               // the pane's text, one string per row
  std::vector<std::vector<ScreenCell>> cells();  // with colours (trailing erased cells omitted)
  // 1-based cursor row and column.
  std::pair<int, int> cursor();
  std::string paneTty();
  // Polls until `done` holds; false after the timeout.
  bool waitUntil(const std::function<bool()>& done,
                 std::chrono::milliseconds timeout = std::chrono::seconds(20));
  bool waitForText(const std::string& text);
  void resize(int width, int height);
  // Runs a shell command line inside tmux's server environment (for the reveal trick).
  std::string tmux(const std::string& arguments);

  // Delivers `text` as a terminal delivers a paste: in one piece, each line feed sent as
  // a carriage return.
  void paste(const std::string& text);
  // Writes bytes straight to the pane's terminal, as another program would.
  void writeToTerminal(const std::string& bytes);
  // The pane terminal's settings now, in the form `stty -g` prints.
  std::string terminalSettings();
  // A process on the pane's terminal with this command name (as /proc shows it, at most
  // 15 characters), or 0 when there is none.
  pid_t processNamed(const std::string& name);

 private:
  std::string socket_;  // a path in the test program's own folder of servers
};

// The process sits in a system call that waits for input with no time limit (poll, select
// or read without a timeout), as a program blocked on the next key does.
bool waitsForInputWithoutTimeLimit(pid_t pid);
// The process is stopped by a signal (state T).
bool processStopped(pid_t pid);
// The process has ended and been reaped (by whichever parent it had).
bool processGone(pid_t pid);

}  // namespace quentale::test_support
