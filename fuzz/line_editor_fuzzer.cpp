// Fuzzes line entry: any key sequence, keys of every KeyName, typed on an 80 x 25 screen
// filled with a known pattern. After every key the line keeps its bounds, the screen shows
// exactly the line with the cursor on its cell, and no cell outside the answer changes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/line_entry.h"
#include "console/screen.h"
#include "errors/run_time_error.h"

namespace quentale {
namespace {

constexpr int kWidth = 80;
constexpr int kHeight = 25;
constexpr int kTextCells = kWidth * (kHeight - 1);  // rows 1 to 24; row 25 is the key row
constexpr int kKeyNames = static_cast<int>(KeyName::Unrepresentable) + 1;  // the last name

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "line editor: %s\n", what);
  std::abort();
}
void require(bool condition, const char* what) {
  if (!condition) fail(what);
}

// Cells as a line: row r, column c is (r - 1) * 80 + c - 1. A column of 81 (the row is
// full) gives the first cell of the next row, which is where the next character goes.
int offsetOf(ScreenPosition position) {
  return (position.row - 1) * kWidth + position.column - 1;
}

// Follows the screen's scrolling, so the expected cells and the answer move up with it.
class ScrollWatch : public Display {
 public:
  explicit ScrollWatch(std::vector<Cell>& expected, int& answerStart)
      : expected_(expected), answerStart_(answerStart) {}
  void present(const Frame&) override {}
  void cleared(const Frame&, std::uint8_t) override { fail("line entry cleared the screen"); }
  void scrolled(const Frame&, std::uint8_t attribute) override {
    for (int i = 0; i + kWidth < kTextCells; ++i) expected_[i] = expected_[i + kWidth];
    for (int i = kTextCells - kWidth; i < kTextCells; ++i) expected_[i] = Cell{' ', attribute};
    answerStart_ -= kWidth;
  }
  void bell() override {}
  void flush() override {}
  void repaint(const Frame&) override {}
  void leave(const Frame&) override {}

 private:
  std::vector<Cell>& expected_;
  int& answerStart_;
};

// Keys decoded from the fuzz bytes, two bytes a key: the first picks the KeyName (half the
// time a character) and whether the key is typed ahead of the next one, the second is the
// code. Before each key is handed out, the state the keys before it left is checked.
class FuzzKeys : public KeySource {
 public:
  FuzzKeys(const std::uint8_t* data, std::size_t size) {
    for (std::size_t i = 0; i + 1 < size; i += 2) {
      const int selector = data[i] & 0x7F;
      const auto name =
          selector < 64 ? KeyName::Character : static_cast<KeyName>(selector % kKeyNames);
      script_.push_back(Key{name, data[i + 1]});
      if (!(data[i] & 0x80)) script_.push_back(std::nullopt);  // a pause: nothing waits
    }
  }
  void onRead(std::function<void()> check) { check_ = std::move(check); }

  bool keyWaiting() override { return !script_.empty() && script_.front().has_value(); }
  std::optional<Key> readKey() override {
    check_();
    while (!script_.empty() && !script_.front()) script_.pop_front();
    if (script_.empty()) return std::nullopt;
    Key key = *script_.front();
    script_.pop_front();
    return key;
  }
  void discardTypeAhead() override {
    while (keyWaiting()) script_.pop_front();
  }
  bool ended() const { return script_.empty(); }

 private:
  std::deque<std::optional<Key>> script_;
  std::function<void()> check_;
};

class Run {
 public:
  Run(ScreenPosition start, const std::uint8_t* keys, std::size_t size)
      : screen_(output_, false, ScreenGeometry{kWidth, kHeight}),
        keys_(keys, size),
        editor_(keys_, screen_),
        watch_(expected_, answerStart_) {
    fillWithPattern();
    screen_.setColors({15, 4});  // the answer's colours: bright white on red
    screen_.attachDisplay(&watch_);
    screen_.moveTo(start);
    keys_.onRead([this] { checkWhileEditing(); });
  }

  // Lines until the keys run out or a break; each further line starts after "? " on a
  // fresh row, as the input statement asks again.
  void go() {
    for (;;) {
      beginLine();
      std::string transcript;
      editor_.setTranscript([&](std::string_view text) { transcript = text; });
      try {
        std::string text = editor_.readLine();
        require(text == editor_.line().contents(), "Enter returned another text than the line");
        checkFinished(editor_.line().cursor);
      } catch (const BreakRequest&) {
        checkFinished(editor_.line().cursor);
        return;
      } catch (const RunTimeError& error) {
        require(error.code() == error_code::kInputPastEndOfFile, "a run-time error other than 62");
        require(keys_.ended(), "error 62 before the end of the keys");
        require(editor_.line().cursor == editor_.line().length,
                "the end of input left the cursor inside the line");
        checkFinished(editor_.line().length);
        return;
      }
      require(transcript == editor_.line().contents(), "the transcript differs from the line");
      screen_.writeText("\r? ");
    }
  }

 private:
  // Rows 1 to 24 hold letters in colours that change from row to row; row 25 blanks.
  void fillWithPattern() {
    for (int row = 1; row < kHeight; ++row) {
      screen_.setColors({row % 16, row % 8});
      for (int column = 1; column <= kWidth; ++column)
        screen_.writeChar(static_cast<std::uint8_t>('A' + (row * 7 + column) % 26));
    }
    screen_.setColors({3, 1});
    screen_.drawFunctionKeyRow();
  }

  void beginLine() {
    expected_.clear();
    for (int row = 1; row <= kHeight; ++row)
      for (int column = 1; column <= kWidth; ++column)
        expected_.push_back(screen_.cell(row, column));
    answerStart_ = offsetOf(screen_.position());
    keyRowShown_ = screen_.functionKeyRowShown();
  }

  // At every wait for a key the answer's cells show the line and the editing cursor stands
  // on its own cell. The cells outside the answer are compared when the line ends: the
  // answer's colours differ from every colour of the pattern, so a pattern cell written in
  // passing cannot have been put back.
  void checkWhileEditing() {
    const InputLine& line = editor_.line();
    checkAnswer(line);
    if (screen_.functionKeyRowShown() != keyRowShown_) keyRowToggled_ = true;
    require(!screen_.pastLineEnd(), "the cursor waits past the end of a row");
    require(offsetOf(screen_.position()) == answerStart_ + line.cursor,
            "the screen cursor is not on the cell of the editing cursor");
  }

  void checkFinished(int index) {
    const InputLine& line = editor_.line();
    checkAnswer(line);
    checkOutside();
    require(offsetOf(screen_.position()) == answerStart_ + index,
            "line entry ended with the screen cursor away from its place");
  }

  // The cells the answer may use: one for each character a full line can hold and one for
  // the cursor behind it.
  bool inAnswer(int offset) const {
    return offset >= answerStart_ && offset <= answerStart_ + kMaxLineLength;
  }

  void checkAnswer(const InputLine& line) {
    // At most 256 cells from a row of the text area: never more than four scrolls.
    require(answerStart_ >= 0, "the start of the answer scrolled off the screen");
    require(0 <= line.cursor && line.cursor <= line.length && line.length <= kMaxLineLength,
            "the line is out of its bounds");
    require(line.text[static_cast<std::size_t>(line.length)] == 0, "the text is not ended");
    const Frame frame = screen_.frame();
    const Cell blank{' ', screen_.attribute()};
    const int last = std::min(answerStart_ + kMaxLineLength, kTextCells - 1);
    for (int offset = answerStart_; offset <= last; ++offset) {
      const Cell& cell = frame.cells[offset];
      const int index = offset - answerStart_;
      if (index < line.length)
        require(cell == Cell{line.text[static_cast<std::size_t>(index)], screen_.attribute()},
                "the screen does not show the line");
      else  // used by the answer and given up again, or never touched
        require(cell == expected_[offset] || cell == blank, "a stale character after the line");
    }
  }

  void checkOutside() {
    const Frame frame = screen_.frame();
    for (int offset = 0; offset < kTextCells; ++offset)
      if (!inAnswer(offset))
        require(frame.cells[offset] == expected_[offset], "a cell outside the answer changed");
    if (screen_.functionKeyRowShown() != keyRowShown_) keyRowToggled_ = true;
    for (int offset = kTextCells; offset < kTextCells + kWidth; ++offset) {
      const Cell& cell = frame.cells[offset];
      if (!keyRowToggled_)
        require(cell == expected_[offset], "the function-key row changed");
      else
        require(cell.attribute == screen_.attribute() &&
                    (cell.code == ' ' || (cell.code >= '0' && cell.code <= '9')),
                "the function-key row holds something other than its labels");
    }
  }

  MemoryOutput output_;
  Screen screen_;
  FuzzKeys keys_;
  LineEditor editor_;
  std::vector<Cell> expected_;
  int answerStart_ = 0;
  ScrollWatch watch_;
  bool keyRowShown_ = false;
  bool keyRowToggled_ = false;
};

}  // namespace
}  // namespace quentale

// Two bytes for where the answer starts (row 1 to 24, column 1 to 81), then the keys.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quentale;
  if (size < 2) return 0;
  const ScreenPosition start{data[0] % (kHeight - 1) + 1, data[1] % (kWidth + 1) + 1};
  Run run(start, data + 2, size - 2);
  run.go();
  return 0;
}
