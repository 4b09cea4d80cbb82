// Driving a tmux pane from a test.
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "calculator/tmux_session.h"

namespace quentale::testing {
namespace {

// Closes the quoted string at a single quote, adds an escaped quote and opens the string again, so
// it's becomes 'it'\''s'. An empty text becomes '' and still counts as an argument.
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

// A final newline adds no extra line, but empty lines inside the text are kept: "a\n\nb\n" gives
// "a", "" and "b". Empty text gives no lines at all.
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
  // A sequence without parameters is a reset, the same as 0.
  if (parts.empty()) parts.push_back("0");
  for (std::size_t i = 0; i < parts.size(); ++i) {
    int value = parts[i].empty() ? 0 : std::atoi(parts[i].c_str());
    if (value == 0) {
      foreground.clear();
      background.clear();
    } else if ((value >= 30 && value <= 37) || (value >= 90 && value <= 97)) {
      // The colour is kept as the parameter text, such as "31", and empty text stands for the
      // default colour.
      foreground = parts[i];
    } else if (value == 39) {
      foreground.clear();
    } else if ((value >= 40 && value <= 47) || (value >= 100 && value <= 107)) {
      background = parts[i];
    } else if (value == 49) {
      background.clear();
    } else if ((value == 38 || value == 48) && i + 1 < parts.size()) {
      std::string colour = parts[i];
      // The number of parts the colour takes, counting the 38 or 48 itself: 38;2;r;g;b has five,
      // 38;5;n has three.
      std::size_t count = parts[i + 1] == "2" ? 5 : 3;
      for (std::size_t k = 1; k < count && i + k < parts.size(); ++k) colour += ";" + parts[i + k];
      (value == 38 ? foreground : background) = colour;
      // Skips the colour's own parts, with the loop's ++i taking the last step. Otherwise the 31
      // in "38;5;31" would be read again as a plain foreground colour.
      i += count - 1;
    }
  }
}

}  // namespace

// A pipe that can't be opened gives an empty string, and the exit status is dropped, so a caller
// can't tell a failed command from a silent one.
std::string shellOutput(const std::string& command) {
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return output;
  std::array<char, 4096> buffer;
  std::size_t got;
  while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
    output.append(buffer.data(), got);
  ::pclose(pipe);
  return output;
}

bool TmuxSession::available() {
  return std::system("tmux -V >/dev/null 2>&1") == 0;
}

TmuxSession::TmuxSession(int width, int height, const std::string& command) {
  static std::atomic<int> sessions{0};
  // The process id keeps parallel test processes apart, and the counter keeps apart the sessions
  // of one process.
  socket_ = "quentale-test-" + std::to_string(::getpid()) + "-" + std::to_string(sessions++);
  std::string config = "/tmp/" + socket_ + ".conf";
  // The temporary stream is destroyed at the end of this statement, so the file is written and
  // closed before tmux reads it.
  std::ofstream(config) << "set -g status off\nset -g escape-time 0\nset -g history-limit 0\n";
  tmux("-f " + config + " new-session -d -x " + std::to_string(width) + " -y " +
       std::to_string(height) + " " + quote(command));
  // The call above returns only after the tmux client has ended, and by then the new server has
  // read its configuration.
  std::remove(config.c_str());
}

TmuxSession::~TmuxSession() {
  // The server listens on this session's own socket, so other tmux servers keep running.
  tmux("kill-server");
}

std::string TmuxSession::tmux(const std::string& arguments) {
  return shellOutput("tmux -L " + socket_ + " " + arguments + " 2>/dev/null");
}

void TmuxSession::type(const std::string& text) {
  // With -l a text such as "Enter" is typed as five letters, and -- lets the text begin with a
  // dash.
  tmux("send-keys -l -t 0 -- " + quote(text));
}

void TmuxSession::press(const std::string& keyNames) {
  // The names are left unquoted so that the shell splits them: "Left Enter" presses two keys.
  tmux("send-keys -t 0 " + keyNames);
}

std::vector<std::string> TmuxSession::rows() {
  return splitLines(tmux("capture-pane -p -t 0"));
}

std::vector<std::vector<ScreenCell>> TmuxSession::cells() {
  std::vector<std::vector<ScreenCell>> screen;
  // Declared outside the loop because a colour set on one row holds on the next until a code
  // changes it.
  std::string foreground, background;
  // -e adds the colour sequences and -N keeps trailing blanks, which may carry a background
  // colour.
  for (const std::string& line : splitLines(tmux("capture-pane -p -e -N -t 0"))) {
    std::vector<ScreenCell> row;
    for (std::size_t i = 0; i < line.size();) {
      unsigned char byte = static_cast<unsigned char>(line[i]);
      if (byte == 0x1B && i + 1 < line.size() && line[i + 1] == '[') {
        std::size_t end =
            line.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", i + 2);
        // A sequence without its final letter ends the row here.
        if (end == std::string::npos) break;
        if (line[end] == 'm') applySgr(line.substr(i + 2, end - i - 2), foreground, background);
        i = end + 1;
        continue;
      }
      char32_t glyph = byte;
      std::size_t length = 1;
      // The lead byte tells the length and gives the top bits, then each following byte adds six:
      // E2 96 88 becomes 0x2, 0x96 and at last 0x2588.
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
  int row = 0, column = 0;
  // tmux counts from 0 and the result from 1. If nothing can be read, the zeros stay and the
  // result is {1, 1}.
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
  // One last look after the deadline catches a change made during the final sleep, and gives a
  // zero timeout one check.
  return done();
}

bool TmuxSession::waitForText(const std::string& text) {
  // The pane's rows come without their trailing blanks.
  std::string shown = text.substr(0, text.find_last_not_of(' ') + 1);
  // A text of blanks alone has been cut to nothing by now, since npos + 1 is 0, and is found at
  // once.
  return waitUntil([&] { return tmux("capture-pane -p -t 0").find(shown) != std::string::npos; });
}

void TmuxSession::resize(int width, int height) {
  tmux("resize-window -t 0 -x " + std::to_string(width) + " -y " + std::to_string(height));
}

}  // namespace quentale::testing
