// A tmux pane that runs the program by a shell command line and records what a user of
// the terminal would see around it: the terminal's settings before and after, the exit
// status, and every byte the terminal was sent (the program's output and its echo).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "calculator/tmux_session.h"

namespace quentale::testing {

class ShellPane {
 public:
  // `command` runs in `sh` with $BIN naming the program; `environment` holds assignments
  // for `env` (such as "TERM=dumb" or "-u TERM").
  ShellPane(int width, int height, const std::string& command, const std::string& environment);
  ~ShellPane();
  ShellPane(const ShellPane&) = delete;
  ShellPane& operator=(const ShellPane&) = delete;

  TmuxSession& pane() { return *session_; }
  // Waits for the command to end; its exit status, or -1 when it did not end.
  int status();
  std::string settingsBefore() const;
  std::string settingsAfter() const;
  // The pane's terminal settings now, while the program runs, as `stty -g` writes them.
  std::string settingsNow() { return session_->terminalSettings() + "\n"; }
  // The bytes sent to the terminal so far.
  std::string received() const;
  // A file the command wrote into its folder, "$DIR".
  std::string file(const std::string& name) const;
  // The pane's rows without their trailing blanks.
  std::vector<std::string> rows();

 private:
  std::string dir_;
  std::unique_ptr<TmuxSession> session_;
};

}  // namespace quentale::testing
