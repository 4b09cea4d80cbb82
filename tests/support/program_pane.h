// The program run in a tmux pane by a small shell script, in a folder of the test's own
// ("$DIR") where the script keeps what a user of the terminal would see around the run: the
// terminal's settings before and after, the exit status and the program's process id; and,
// when asked, every byte the terminal was sent.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/tmux_session.h"

namespace quentale::test_support {

// The program started by the script, with its process id written to "$DIR/pid".
inline const char* const kProgramCommand = "sh -c 'echo $$ > \"$DIR/pid\"; exec \"$BIN\"'";

struct PaneLaunch {
  int width = 80;
  int height = 25;
  // For `env`, ahead of DIR and BIN: "TERM=dumb", "-u TERM", "LC_ALL=C".
  std::string environment{};
  // Files put in the folder before the script starts: name and content.
  std::vector<std::pair<std::string, std::string>> files{};
  std::string before{};                   // shell commands run first
  std::string command = kProgramCommand;  // "$BIN" names the program
  std::string redirections{};             // of the command's streams
  std::string pipedTo{};                  // a command its output is piped to
  bool heldBack = false;                  // the command waits for go()
  bool recorded = false;                  // every byte the terminal is sent is kept
  // When set, the pane runs this interactive shell instead of the script (with DIR, BIN,
  // PS1='$ ' and a history file of its own); the test types the command lines itself.
  std::string interactiveShell{};
};

class ProgramPane {
 public:
  explicit ProgramPane(const PaneLaunch& launch = {});
  ~ProgramPane();
  ProgramPane(const ProgramPane&) = delete;
  ProgramPane& operator=(const ProgramPane&) = delete;

  // False when the test's folder could not be made.
  bool started() const { return session_ != nullptr; }
  TmuxSession& pane() { return *session_; }
  const std::string& folder() const { return dir_; }

  // Lets a held-back command start.
  void go();
  // Waits for the command to end; its exit status as the shell saw it, or -1 when it did
  // not end.
  int status();
  // The terminal's settings, as `stty -g` writes them, before and after the command; and
  // now, while it runs.
  std::string settingsBefore() const;
  std::string settingsAfter() const;
  std::string settingsNow() { return session_->terminalSettings() + "\n"; }
  // The program's process id once the script has written it; 0 when it did not in time.
  pid_t programPid();
  // A file in the folder.
  std::string file(const std::string& name) const;
  // The bytes sent to the terminal so far (with `recorded`).
  std::string received() const;
  // The pane's rows without their trailing blanks.
  std::vector<std::string> rows();

 private:
  std::string dir_;
  std::unique_ptr<TmuxSession> session_;
};

}  // namespace quentale::test_support
