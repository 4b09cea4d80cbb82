// Driving a tmux pane from a test, and the tools and clean-up the terminal tests rely on.
#include "support/tmux_session.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace quentale::test_support {
namespace {

// Drives a tmux pane through shell commands and reads process states from /proc. The constructor
// starts a tmux server on a socket path of its own, and the later commands name that socket, so
// they reach only this session's server. Input goes in by tmux commands or by direct writes to the
// pane's tty, and the screen comes back as text that is split into rows and, for cells, decoded
// into characters with the colours in force. Text handed to the shell as one word is wrapped in
// single quotes, an inner quote becoming '\''.
std::string quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  return quoted + "'";
}

// A final line feed adds no empty line, but empty lines in between are kept, so an index into the
// result is a row of the pane.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream stream(text);
  std::string line;
  while (std::getline(stream, line)) lines.push_back(line);
  return lines;
}

// Applies one SGR parameter list to the colours in force, as tmux writes them.
void applySgr(const std::string& parameters, std::string& foreground, std::string& background) {
  std::vector<std::string> parts;
  std::stringstream stream(parameters);
  std::string part;
  while (std::getline(stream, part, ';')) parts.push_back(part);
  // A bare ESC [ m has no parameters and means a reset, the same as 0.
  if (parts.empty()) parts.push_back("0");
  for (std::size_t i = 0; i < parts.size(); ++i) {
    int value = parts[i].empty() ? 0 : std::atoi(parts[i].c_str());
    if (value == 0) {
      foreground.clear();
      background.clear();
    } else if ((value >= 30 && value <= 37) || (value >= 90 && value <= 97)) {
      foreground = parts[i];
    } else if (value == 39) {
      foreground.clear();
    } else if ((value >= 40 && value <= 47) || (value >= 100 && value <= 107)) {
      background = parts[i];
    } else if (value == 49) {
      background.clear();
    } else if ((value == 38 || value == 48) && i + 1 < parts.size()) {
      std::string colour = parts[i];
      // 38;5;n takes three parts and 38;2;r;g;b five. In 38;5;196;49 the colour is 38;5;196 and i
      // moves from 0 to 2, so the loop goes on at 49. Without the jump the 5 and 196 would be read
      // as attributes of their own, and in 38;2;40;0;0 the 40 would set a background.
      std::size_t count = parts[i + 1] == "2" ? 5 : 3;
      for (std::size_t k = 1; k < count && i + k < parts.size(); ++k) colour += ";" + parts[i + k];
      (value == 38 ? foreground : background) = colour;
      i += count - 1;
    }
  }
}

// One process as /proc shows it.
struct ProcessEntry {
  pid_t pid;
  std::string name;  // the command name, at most 15 characters
  // Equal to the process id of the session's leader, which is how the destructor finds what a pane
  // started.
  long long session;
  long long terminal;  // the controlling terminal's number, 0 for none
};

std::vector<ProcessEntry> processTable() {
  std::vector<ProcessEntry> table;
  DIR* processes = ::opendir("/proc");
  if (!processes) return table;
  while (dirent* entry = ::readdir(processes)) {
    if (entry->d_name[0] < '1' || entry->d_name[0] > '9') continue;
    // "pid (command name) state ppid pgrp session tty_nr ...", where the name may itself
    // hold blanks and parentheses.
    std::string stat = readFile(std::string("/proc/") + entry->d_name + "/stat");
    std::size_t nameStart = stat.find('('), nameEnd = stat.rfind(')');
    if (nameStart == std::string::npos || nameEnd == std::string::npos) continue;
    std::stringstream fields(stat.substr(nameEnd + 1));
    std::string state;
    long long parent = 0, group = 0;
    ProcessEntry process{static_cast<pid_t>(std::atol(entry->d_name)),
                         stat.substr(nameStart + 1, nameEnd - nameStart - 1), 0, 0};
    if (fields >> state >> parent >> group >> process.session >> process.terminal)
      table.push_back(process);
  }
  ::closedir(processes);
  return table;
}

bool onPath(const std::string& tool) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "");
  std::string folder;
  while (std::getline(folders, folder, ':'))
    if (!folder.empty() && ::access((folder + "/" + tool).c_str(), X_OK) == 0) return true;
  return false;
}

// The first tool the terminal tests need that this machine lacks, with the way to get it;
// empty when every one is there.
std::string missingTool() {
  struct Tool {
    const char* name;
    const char* package;
  };
  static constexpr Tool kTools[] = {
      {"tmux", "tmux"},    {"stty", "coreutils"}, {"env", "coreutils"}, {"sleep", "coreutils"},
      {"mv", "coreutils"}, {"bash", "bash"},      {"dash", "dash"},
  };
  for (const Tool& tool : kTools)
    if (!onPath(tool.name))
      return std::string(tool.name) + " not found (apt-get install " + tool.package + ")";
  // The tests tell a program waiting for a key by the system call it sits in.
  std::ifstream syscall("/proc/self/syscall");
  std::string first;
  if (!(syscall >> first)) return "/proc/self/syscall cannot be read (the tests need /proc)";
  return "";
}

}  // namespace

std::string terminalTestsSkipped() {
  static const std::string missing = missingTool();
  if (missing.empty()) return "";
  const char* skip = std::getenv("QUENTALE_SKIP_TERMINAL_TESTS");
  if (skip && std::string(skip) == "1") return "terminal tests skipped: " + missing;
  // exit flushes stdout too, but only after the message, so the flush here keeps the earlier test
  // output ahead of it.
  std::fflush(stdout);
  std::fprintf(stderr, "terminal tests: %s; QUENTALE_SKIP_TERMINAL_TESTS=1 skips them instead\n",
               missing.c_str());
  std::exit(1);
}

TmuxSession::TmuxSession(int width, int height, const std::string& command,
                         const std::string& options) {
  static std::atomic<int> sessions{0};
  socket_ = testProgramFolder() + "/" + std::to_string(sessions++);
  std::string config = socket_ + ".conf";
  // The temporary stream is destroyed at the end of the statement, so the settings are written out
  // before tmux reads them. Without the status line the pane gets the full height, and escape-time
  // 0 passes an ESC on without waiting for more.
  std::ofstream(config) << "set -g status off\nset -g escape-time 0\nset -g history-limit 0\n"
                        << options << "\n";
  tmux("-f " + config + " new-session -d -x " + std::to_string(width) + " -y " +
       std::to_string(height) + " " + quote(command));
  std::remove(config.c_str());
}

TmuxSession::~TmuxSession() {
  // Each pane's command leads a session of its own. Ending the server hangs the panes up,
  // but a process that ignores the hang-up (one started under nohup) would outlive it.
  std::vector<long long> sessions;
  // The panes can be listed only while the server runs, so it is ended last.
  for (const std::string& line : splitLines(tmux("list-panes -a -F '#{pane_pid}'")))
    sessions.push_back(std::atoll(line.c_str()));
  for (const ProcessEntry& process : processTable())
    if (std::find(sessions.begin(), sessions.end(), process.session) != sessions.end())
      ::kill(process.pid, SIGKILL);
  tmux("kill-server");
}

std::string TmuxSession::tmux(const std::string& arguments) {
  // The arguments reach the shell as they are, so a caller quotes whatever the shell must not
  // split. A failed command leaves its message unseen and reads as missing output.
  return shellOutput("tmux -S " + socket_ + " " + arguments + " 2>/dev/null");
}

void TmuxSession::type(const std::string& text) {
  // -l sends the word Enter as five characters instead of the key, and -- lets the text begin with
  // a dash.
  tmux("send-keys -l -t 0 -- " + quote(text));
}

void TmuxSession::press(const std::string& keyNames) {
  // Left unquoted so that the shell splits "C-c Left" into two keys.
  tmux("send-keys -t 0 " + keyNames);
}

std::vector<std::string> TmuxSession::rows() {
  return splitLines(tmux("capture-pane -p -t 0"));
}

std::vector<std::vector<ScreenCell>> TmuxSession::cells() {
  std::vector<std::vector<ScreenCell>> screen;
  // Held outside the row loop: a colour set in one row stays in force in the next until a sequence
  // changes it.
  std::string foreground, background;
  for (const std::string& line : splitLines(tmux("capture-pane -p -e -N -t 0"))) {
    std::vector<ScreenCell> row;
    for (std::size_t i = 0; i < line.size();) {
      unsigned char byte = static_cast<unsigned char>(line[i]);
      if (byte == 0x1B && i + 1 < line.size() && line[i + 1] == '[') {
        std::size_t end =
            line.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", i + 2);
        if (end == std::string::npos) break;
        if (line[end] == 'm') applySgr(line.substr(i + 2, end - i - 2), foreground, background);
        i = end + 1;
        continue;
      }
      // The lead byte gives the length and the top bits, and the bytes after it add six bits each:
      // for C3 A9, 0x03 << 6 | 0x29 is 0xE9.
      char32_t glyph = byte;
      std::size_t length = 1;
      if (byte >= 0xF0)
        glyph = byte & 0x07, length = 4;
      else if (byte >= 0xE0)
        glyph = byte & 0x0F, length = 3;
      else if (byte >= 0xC0)
        glyph = byte & 0x1F, length = 2;
      for (std::size_t k = 1; k < length && i + k < line.size(); ++k)
        glyph = glyph << 6 | (static_cast<unsigned char>(line[i + k]) & 0x3F);
      row.push_back({glyph, foreground, background});
      i += length;
    }
    screen.push_back(row);
  }
  return screen;
}

std::pair<int, int> TmuxSession::cursor() {
  std::string position = tmux("display -p -t 0 '#{cursor_y} #{cursor_x}'");
  // tmux counts from 0, the result from 1. Without an answer both stay 0 and the result is {1, 1}.
  int row = 0, column = 0;
  std::sscanf(position.c_str(), "%d %d", &row, &column);
  return {row + 1, column + 1};
}

std::string TmuxSession::paneTty() {
  std::string tty = tmux("display -p -t 0 '#{pane_tty}'");
  while (!tty.empty() && (tty.back() == '\n' || tty.back() == '\r')) tty.pop_back();
  return tty;
}

bool TmuxSession::waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // One more look after the deadline, for a condition met during the last sleep; with a timeout of
  // 0 it is the only one.
  return done();
}

bool TmuxSession::waitForText(const std::string& text) {
  // The pane's rows come without their trailing blanks.
  std::string shown = text.substr(0, text.find_last_not_of(' ') + 1);
  return waitUntil([&] { return tmux("capture-pane -p -t 0").find(shown) != std::string::npos; });
}

void TmuxSession::resize(int width, int height) {
  tmux("resize-window -t 0 -x " + std::to_string(width) + " -y " + std::to_string(height));
}

void TmuxSession::paste(const std::string& text) {
  // The buffer is deleted after the paste; without -r each line feed becomes a CR.
  tmux("set-buffer -b quentale-paste -- " + quote(text));
  tmux("paste-buffer -d -b quentale-paste -t 0");
}

void TmuxSession::writeToTerminal(const std::string& bytes) {
  // O_NOCTTY keeps the pane's terminal from becoming the test program's controlling terminal.
  int fd = ::open(paneTty().c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  for (std::size_t done = 0; done < bytes.size();) {
    ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) break;
    done += static_cast<std::size_t>(put);
  }
  ::close(fd);
}

std::string TmuxSession::terminalSettings() {
  std::string settings = shellOutput("stty -g < " + quote(paneTty()) + " 2>/dev/null");
  while (!settings.empty() && settings.back() == '\n') settings.pop_back();
  return settings;
}

pid_t TmuxSession::processNamed(const std::string& name) {
  struct stat terminal {};
  if (::stat(paneTty().c_str(), &terminal) != 0) return 0;
  // The terminal's number as /proc gives it.
  unsigned long long major = ::major(terminal.st_rdev), minor = ::minor(terminal.st_rdev);
  // The low 8 bits of the minor number come first, the major from bit 8, the rest of the minor
  // from bit 20. For major 136 and minor 3 that is 34816 + 3 = 34819; for minor 300 it is 1048576
  // + 34816 + 44.
  long long wanted =
      static_cast<long long>((minor & 0xFF) | (major << 8) | ((minor & ~0xFFull) << 12));
  for (const ProcessEntry& process : processTable())
    if (process.terminal == wanted && process.name == name) return process.pid;
  return 0;
}

bool waitsForInputWithoutTimeLimit(pid_t pid) {
  // The file holds "running", or the call number and its six arguments in hexadecimal.
  std::ifstream file("/proc/" + std::to_string(pid) + "/syscall");
  long number = -1;
  if (!(file >> number)) return false;
  std::array<unsigned long long, 6> argument{};
  for (unsigned long long& value : argument) {
    std::string text;
    if (!(file >> text)) return false;
    value = std::strtoull(text.c_str(), nullptr, 16);
  }
  switch (number) {
#ifdef SYS_poll
    case SYS_poll:
      // The timeout is an int in milliseconds, negative for none; the cast turns a register value
      // of 0xffffffff into -1.
      return static_cast<int>(argument[2]) < 0;
#endif
    case SYS_ppoll:
      // Here the timeout is a pointer, and null waits for ever; select and pselect6 have theirs in
      // the fifth place.
      return argument[2] == 0;
#ifdef SYS_select
    case SYS_select:
#endif
    case SYS_pselect6:
      return argument[4] == 0;
    case SYS_read:
      // Only a read of descriptor 0 counts, so one blocked on another descriptor does not.
      return argument[0] == 0;
    default:
      return false;
  }
}

bool processStopped(pid_t pid) {
  // "pid (command name) state ...", where the name may itself hold blanks and parentheses.
  std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
  std::size_t nameEnd = stat.rfind(')');
  // One blank lies between the parenthesis and the state: in "42 (sh) T" they are at 6 and 8.
  return nameEnd != std::string::npos && nameEnd + 2 < stat.size() && stat[nameEnd + 2] == 'T';
}

bool processGone(pid_t pid) {
  // Signal 0 only asks whether the process exists. EPERM means that it does, and an ended process
  // not yet reaped still answers.
  return ::kill(pid, 0) != 0 && errno == ESRCH;
}

}  // namespace quentale::test_support
