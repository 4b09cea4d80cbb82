// Running a shell command line in a tmux pane, with its terminal's settings, its status
// and the bytes its terminal received kept in a folder of its own.
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "calculator/shell_pane.h"

namespace quentale::testing {
namespace {

std::string readWhole(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace

ShellPane::ShellPane(int width, int height, const std::string& command,
                     const std::string& environment) {
  char pattern[] = "/tmp/quentale-pane-XXXXXX";
  if (!::mkdtemp(pattern)) return;
  dir_ = pattern;
  // The command waits for "go" so that the pane's output is recorded from its first byte.
  // Like an interactive shell, the script outlives a Ctrl-C that the terminal sends to the
  // whole foreground group, and goes on after the command.
  std::ofstream(dir_ + "/run") << "trap : INT\n"
                                  "while [ ! -e \"$DIR/go\" ]; do sleep 0.02; done\n"
                                  "stty -g > \"$DIR/before\"\n"
                               << command
                               << "\n"
                                  "echo $? > \"$DIR/status.new\"\n"
                                  "stty -g > \"$DIR/after\"\n"
                                  "mv \"$DIR/status.new\" \"$DIR/status\"\n"
                                  "exec sleep 600\n";
  session_ = std::make_unique<TmuxSession>(
      width, height,
      "env " + environment + " DIR=" + dir_ + " BIN=" + QUENTALE_BINARY + " sh " + dir_ + "/run");
  session_->tmux("pipe-pane -t 0 'cat > " + dir_ + "/received'");
  std::ofstream(dir_ + "/go") << "";
}

ShellPane::~ShellPane() {
  session_.reset();
  if (!dir_.empty()) removeTestFolder(dir_);
}

int ShellPane::status() {
  std::string path = dir_ + "/status";
  if (!session_->waitUntil([&] { return ::access(path.c_str(), F_OK) == 0; })) return -1;
  return std::atoi(readWhole(path).c_str());
}

std::string ShellPane::settingsBefore() const {
  return readWhole(dir_ + "/before");
}
std::string ShellPane::settingsAfter() const {
  return readWhole(dir_ + "/after");
}
std::string ShellPane::file(const std::string& name) const {
  return readWhole(dir_ + "/" + name);
}

std::string ShellPane::received() const {
  // The recording lags a little behind the terminal: wait until it has stopped growing.
  std::string bytes = readWhole(dir_ + "/received");
  for (int still = 0; still < 3;) {
    ::usleep(50 * 1000);
    std::string now = readWhole(dir_ + "/received");
    still = now == bytes ? still + 1 : 0;
    bytes = now;
  }
  return bytes;
}

std::vector<std::string> ShellPane::rows() {
  std::vector<std::string> rows = session_->rows();
  for (std::string& row : rows) row.erase(row.find_last_not_of(' ') + 1);
  return rows;
}

}  // namespace quentale::testing
