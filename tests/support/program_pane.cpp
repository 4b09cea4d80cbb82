// The script around the program in a pane, and reading back what it kept.
#include "support/program_pane.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "support/files.h"

namespace quentale::test_support {

ProgramPane::ProgramPane(const PaneLaunch& launch) {
  dir_ = newTestFolder();
  if (dir_.empty()) return;
  for (const auto& [name, content] : launch.files) std::ofstream(dir_ + "/" + name) << content;
  std::string environment =
      "env " + launch.environment + " DIR=" + dir_ + " BIN=" + QUENTALE_BINARY;
  if (!launch.interactiveShell.empty()) {
    session_ = std::make_unique<TmuxSession>(
        launch.width, launch.height,
        environment + " PS1='$ ' HISTFILE=" + dir_ + "/history " + launch.interactiveShell);
    return;
  }
  // Like an interactive shell, the script outlives a Ctrl-C that the terminal sends to the
  // whole foreground group, and goes on after the command. A held-back or recorded command
  // waits for "go", so that keys can be typed ahead of it or its output is recorded from its
  // first byte.
  bool waits = launch.heldBack || launch.recorded;
  std::ofstream(dir_ + "/run") << "cd \"$DIR\" || exit 1\n"
                                  "ulimit -c 0\n"  // a quit signal leaves no core behind
                                  "trap : INT\n"
                                  "stty -g > \"$DIR/before\"\n"
                               << (waits ? "while [ ! -e \"$DIR/go\" ]; do sleep 0.01; done\n" : "")
                               << launch.before << "\n{ " << launch.command << " "
                               << launch.redirections << "\necho $? > \"$DIR/status.new\"; } "
                               << (launch.pipedTo.empty() ? "" : "| " + launch.pipedTo)
                               << "\n"
                                  "stty -g > \"$DIR/after\"\n"
                                  "mv \"$DIR/status.new\" \"$DIR/status\"\n"
                                  "exec sleep 600\n";
  session_ = std::make_unique<TmuxSession>(launch.width, launch.height,
                                           environment + " sh " + dir_ + "/run");
  if (launch.recorded) session_->tmux("pipe-pane -t 0 'cat > " + dir_ + "/received'");
  if (!launch.heldBack && waits) go();
}

ProgramPane::~ProgramPane() {
  session_.reset();
  if (!dir_.empty()) removeTestFolder(dir_);
}

void ProgramPane::go() {
  std::ofstream(dir_ + "/go") << "";
}

int ProgramPane::status() {
  std::string path = dir_ + "/status";
  if (!session_->waitUntil([&] { return ::access(path.c_str(), F_OK) == 0; })) return -1;
  return std::atoi(readFile(path).c_str());
}

std::string ProgramPane::settingsBefore() const {
  return readFile(dir_ + "/before");
}

std::string ProgramPane::settingsAfter() const {
  return readFile(dir_ + "/after");
}

pid_t ProgramPane::programPid() {
  std::string pid;
  session_->waitUntil([&] { return !(pid = readFile(dir_ + "/pid")).empty(); });
  return static_cast<pid_t>(std::atoi(pid.c_str()));
}

std::string ProgramPane::file(const std::string& name) const {
  return readFile(dir_ + "/" + name);
}

std::string ProgramPane::received() const {
  // The recording lags a little behind the terminal: wait until it has stopped growing.
  std::string bytes = readFile(dir_ + "/received");
  for (int still = 0; still < 3;) {
    ::usleep(50 * 1000);
    std::string now = readFile(dir_ + "/received");
    still = now == bytes ? still + 1 : 0;
    bytes = now;
  }
  return bytes;
}

std::vector<std::string> ProgramPane::rows() {
  std::vector<std::string> rows = session_->rows();
  for (std::string& row : rows) row.erase(row.find_last_not_of(' ') + 1);
  return rows;
}

}  // namespace quentale::test_support
