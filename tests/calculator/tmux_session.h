// A detached tmux session running one command in a pane of a given size, for tests that
// need a real terminal: keys are sent to it, and its screen and cursor read back.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace quentale::testing {

// One cell as the terminal shows it.
struct ScreenCell {
  char32_t glyph = U' ';
  std::string foreground;  // the SGR foreground in force ("97", "38;2;255;255;255", "" = default)
  std::string background;
};

class TmuxSession {
 public:
  static bool available();
  TmuxSession(int width, int height, const std::string& command);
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

 private:
  std::string socket_;
};

// Runs a shell command and gives its standard output.
std::string shellOutput(const std::string& command);

}  // namespace quentale::testing
