// Fuzzes line entry: any key sequence, keys of every KeyName, typed on an 80 x 25 screen
// filled with a known pattern. After every key the line keeps its bounds, the screen shows
// exactly the line with the cursor on its cell, and no cell outside the answer changes.
// Line entry reaches the screen through a view that notes each cell it writes, so a check
// after a key compares only the cells written and the characters changed since the last
// one; the whole screen is compared when each line ends.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "console/line_entry.h"
#include "console/line_view.h"
#include "console/screen.h"
#include "errors/run_time_error.h"
#include "terminal/byte_streams.h"
#include "support/scripted_keys.h"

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

// Cells compared as bytes: two bytes each, with nothing between them.
static_assert(sizeof(Cell) == 2);
bool sameCells(const Cell* a, const Cell* b, int count) {
  return count <= 0 || std::memcmp(a, b, static_cast<std::size_t>(count) * sizeof(Cell)) == 0;
}

// The span of indices below `count` where two texts of 256 characters may differ, found
// eight characters at a time; empty (first > last) when they agree.
std::pair<int, int> changedSpan(const std::uint8_t* a, const std::uint8_t* b, int count) {
  constexpr int kWord = 8;
  static_assert((kMaxLineLength + 1) % kWord == 0);
  const auto word = [](const std::uint8_t* text, int index) {
    std::uint64_t bits;
    std::memcpy(&bits, text + index * kWord, kWord);
    return bits;
  };
  const int words = (count + kWord - 1) / kWord;
  int first = 0;
  while (first < words && word(a, first) == word(b, first)) ++first;
  if (first == words) return {1, 0};
  int last = words - 1;
  while (word(a, last) == word(b, last)) --last;
  return {first * kWord, std::min(last * kWord + kWord - 1, count - 1)};
}

// What the screen must hold, kept in one place: the cells as each line began (moved up
// with every scroll), where the answer starts, and what changed since the last check.
struct Expected {
  std::array<Cell, kWidth * kHeight> cells{};
  int answerStart = 0;  // the offset of the answer's first cell
  bool keyRowShown = false;
  bool keyRowToggled = false;  // during this line
  // The answer's cells to compare at the next check, as indices of the answer: those
  // written since the last check (and a scrolled-in row), as one span; empty when
  // firstDirty > lastDirty.
  int firstDirty = 0;
  int lastDirty = -1;
  // The line as the last check saw it, to find the characters changed since.
  std::array<std::uint8_t, kMaxLineLength + 1> checkedText{};
  int checkedLength = 0;

  void touch(int first, int last) {
    if (firstDirty > lastDirty) {
      firstDirty = first;
      lastDirty = last;
    } else {
      firstDirty = std::min(firstDirty, first);
      lastDirty = std::max(lastDirty, last);
    }
  }
};

// Follows the screen's scrolling, so the expected cells and the answer move up with it.
class ScrollWatch : public Display {
 public:
  explicit ScrollWatch(Expected& expected) : expected_(expected) {}
  void present(const Frame&) override {}
  void cleared(const Frame&, std::uint8_t) override { fail("line entry cleared the screen"); }
  void scrolling(const Frame&, std::uint8_t attribute) override {
    auto& cells = expected_.cells;
    std::copy(cells.begin() + kWidth, cells.begin() + kTextCells, cells.begin());
    std::fill(cells.begin() + kTextCells - kWidth, cells.begin() + kTextCells,
              Cell{' ', attribute});
    expected_.answerStart -= kWidth;
    // The new bottom row changed without a write: compare its answer cells too.
    const int first = kTextCells - kWidth - expected_.answerStart;
    if (first <= kMaxLineLength)
      expected_.touch(std::max(first, 0), std::min(first + kWidth - 1, kMaxLineLength));
  }
  void bell() override {}
  void flush() override {}
  void repaint(const Frame&) override {}
  void restore(const Frame&) override {}

 private:
  Expected& expected_;
};

// Line entry's view: the screen itself, with every cell written noted as an index of the
// answer. The view is all that line entry can change the screen through, so the cells
// not noted here (nor scrolled in) are as the last check saw them.
class WatchedView : public LineView {
 public:
  WatchedView(Screen& screen, Expected& expected) : screen_(screen), expected_(expected) {}

  void writeSymbol(std::uint8_t code) override {
    screen_.writeSymbol(code);
    // The cursor stands one cell past the cell written, after any wrap and scroll.
    const int index = offsetOf(screen_.cursorPosition()) - 1 - expected_.answerStart;
    require(0 <= index && index <= kMaxLineLength, "line entry wrote a cell outside the answer");
    expected_.touch(index, index);
  }
  void stepLeft() override { screen_.stepLeft(); }
  bool pastLineEnd() const override { return screen_.pastLineEnd(); }
  ScreenPosition cursorPosition() const override { return screen_.cursorPosition(); }
  void setCursor(ScreenPosition position) override { screen_.setCursor(position); }
  void showCursor(CursorShape shape) override { screen_.showCursor(shape); }
  void hideCursor() override { screen_.hideCursor(); }
  void ringBell() override { screen_.ringBell(); }
  void toggleFunctionKeyRow() override {
    screen_.toggleFunctionKeyRow();
    expected_.keyRowToggled = true;
  }

 private:
  Screen& screen_;
  Expected& expected_;
};

// Rows 1 to 24 hold letters in colours that change from row to row; row 25 blanks. Made
// once: each input starts from a copy.
const Screen& patternScreen() {
  static MemoryOutput unused;  // the screen is not redirected: nothing is written here
  static const Screen pattern = [] {
    Screen screen(unused, false, ScreenGeometry{kWidth, kHeight});
    for (int row = 1; row < kHeight; ++row) {
      screen.setColors({row % 16, row % 8});
      for (int column = 1; column <= kWidth; ++column)
        screen.writeChar(static_cast<std::uint8_t>('A' + (row * 7 + column) % 26));
    }
    screen.setColors({3, 1});
    screen.drawFunctionKeyRow();
    screen.setColors({15, 4});  // the answer's colours: bright white on red
    return screen;
  }();
  return pattern;
}

// Keys decoded from the fuzz bytes, two bytes a key: the first picks the KeyName (half the
// time a character) and whether the key is typed ahead of the next one, the second is the
// code. Before each key is handed out, the state the keys before it left is checked.
test_support::ScriptedKeys fuzzKeys(const std::uint8_t* data, std::size_t size) {
  test_support::ScriptedKeys keys;
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    const int selector = data[i] & 0x7F;
    const auto name =
        selector < 64 ? KeyName::Character : static_cast<KeyName>(selector % kKeyNames);
    keys.ahead(Key{name, data[i + 1]});
    if (!(data[i] & 0x80)) keys.pause();  // nothing waits
  }
  return keys;
}

class Run {
 public:
  Run(ScreenPosition start, const std::uint8_t* keys, std::size_t size)
      : screen_(patternScreen()),
        keys_(fuzzKeys(keys, size)),
        view_(screen_, expected_),
        editor_(keys_, view_),
        watch_(expected_) {
    screen_.attachDisplay(&watch_);
    screen_.setCursor(start);
    keys_.onRead([this] { checkWhileEditing(); });
  }

  // Lines until the keys run out or a break; each further line starts after "? " on the
  // next row, as the input statement asks again.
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
      // On the bottom row the next line starts over the last answer, rather than scrolling
      // the whole screen for every line: answers that wrap past the bottom row still scroll
      // while they are edited.
      if (screen_.cursorPosition().row < kHeight - 1) {
        screen_.writeText("\r? ");
      } else {
        screen_.setCursor({kHeight - 1, 1});
        screen_.writeText("? ");
      }
    }
  }

 private:
  void beginLine() {
    const Frame frame = screen_.frame();
    std::copy(frame.cells, frame.cells + kWidth * kHeight, expected_.cells.begin());
    expected_.answerStart = offsetOf(screen_.cursorPosition());
    expected_.keyRowShown = screen_.functionKeyRow();
    expected_.keyRowToggled = false;
    expected_.firstDirty = 0;
    expected_.lastDirty = -1;
    expected_.checkedText.fill(0);
    expected_.checkedLength = 0;
  }

  // At every wait for a key the answer's cells show the line and the editing cursor stands
  // on its own cell. Only the cells that can differ from the last check are compared: those
  // written since, and those whose character changed (an edit that is not redrawn). A write
  // outside the answer fails as it happens; the whole screen is compared again when the
  // line ends.
  void checkWhileEditing() {
    const InputLine& line = editor_.line();
    checkLine(line);
    require(!screen_.pastLineEnd(), "the cursor waits past the end of a row");
    require(offsetOf(screen_.cursorPosition()) == expected_.answerStart + line.cursor,
            "the screen cursor is not on the cell of the editing cursor");
    const auto [first, last] =
        changedSpan(line.text.data(), expected_.checkedText.data(),
                    std::max(line.length, expected_.checkedLength));
    if (first <= last) expected_.touch(first, last);
    checkCells(line, expected_.firstDirty, expected_.lastDirty);
    expected_.checkedText = line.text;
    expected_.checkedLength = line.length;
    expected_.firstDirty = 0;
    expected_.lastDirty = -1;
  }

  void checkFinished(int index) {
    const InputLine& line = editor_.line();
    checkLine(line);
    checkCells(line, 0, kMaxLineLength);
    checkOutside();
    require(offsetOf(screen_.cursorPosition()) == expected_.answerStart + index,
            "line entry ended with the screen cursor away from its place");
  }

  void checkLine(const InputLine& line) {
    // At most 256 cells from a row of the text area: never more than four scrolls.
    require(expected_.answerStart >= 0, "the start of the answer scrolled off the screen");
    require(0 <= line.cursor && line.cursor <= line.length && line.length <= kMaxLineLength,
            "the line is out of its bounds");
    require(line.text[static_cast<std::size_t>(line.length)] == 0, "the text is not ended");
  }

  // The answer's cells from index `first` to `last`: the line's characters, then cells the
  // answer used and gave up again (blanks) or never touched.
  void checkCells(const InputLine& line, int first, int last) {
    const Frame frame = screen_.frame();
    const Cell blank{' ', screen_.attribute()};
    last = std::min(last, kTextCells - 1 - expected_.answerStart);
    for (int index = first; index <= last; ++index) {
      const int offset = expected_.answerStart + index;
      const Cell& cell = frame.cells[offset];
      if (index < line.length)
        require(cell == Cell{line.text[static_cast<std::size_t>(index)], screen_.attribute()},
                "the screen does not show the line");
      else
        require(cell == expected_.cells[static_cast<std::size_t>(offset)] || cell == blank,
                "a stale character after the line");
    }
  }

  // Everything outside the answer as the line found it (the answer's colours differ from
  // every colour of the pattern, so a pattern cell cannot have been written and put back),
  // and the function-key row as it was or, after Ctrl-T, showing its labels or blanks.
  void checkOutside() {
    const Frame frame = screen_.frame();
    const Cell* expected = expected_.cells.data();
    const int end = std::min(expected_.answerStart + kMaxLineLength + 1, kTextCells);
    require(sameCells(frame.cells, expected, expected_.answerStart) &&
                sameCells(frame.cells + end, expected + end, kTextCells - end),
            "a cell outside the answer changed");
    require(expected_.keyRowToggled || screen_.functionKeyRow() == expected_.keyRowShown,
            "the function-key row was shown or hidden without Ctrl-T");
    if (!expected_.keyRowToggled) {
      require(sameCells(frame.cells + kTextCells, expected + kTextCells, kWidth),
              "the function-key row changed");
      return;
    }
    for (int offset = kTextCells; offset < kTextCells + kWidth; ++offset) {
      const Cell& cell = frame.cells[offset];
      require(cell.attribute == screen_.attribute() &&
                  (cell.code == ' ' || (cell.code >= '0' && cell.code <= '9')),
              "the function-key row holds something other than its labels");
    }
  }

  Screen screen_;
  test_support::ScriptedKeys keys_;
  Expected expected_;
  WatchedView view_;
  LineEditor editor_;
  ScrollWatch watch_;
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
