// The console's screen: colours, clearing, the one character writer through which all
// dialogue output passes, the cells and the cursor it writes to, with the wrap that waits at
// the last column and the scrolling of the text area, and the screen's start and end. While
// standard output is redirected the writer sends the dialogue there instead.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

#include "console/control_codes.h"
#include "console/line_view.h"
#include "console/redirected_output.h"
#include "console/screen_position.h"
#include "terminal/byte_streams.h"
#include "terminal/frame.h"

namespace quentale {

struct ScreenGeometry {
  int width = 80;
  int height = 25;
};

// The screen's state is this one object: the cells, the cursor, the current attribute and
// the colours, the output column (in `redirected_`), the start and end and the function-key
// row. Whether the streams are the console is the Console's to know.
//
// Rows 1 to height - 1 are the text area, where line ends and scrolls stay; the last row is
// the function-key row, which they never touch. The display, when there is one, hears of
// every clear, scroll and bell as it happens, and is shown the whole frame at each flush;
// nothing else calls it.
class Screen : public LineView {
 public:
  // `output` is standard output; `outputRedirected` says it is not the screen.
  Screen(ByteOutput& output, bool outputRedirected, ScreenGeometry geometry = {},
         ScreenPosition cursorAtStart = {1, 1});

  // Colours for later output. Each argument is optional; none at all, more than three, or
  // one out of range raises error 5.
  void setColors(std::initializer_list<std::optional<int>> arguments);
  void clearScreen();

  void writeChar(std::uint8_t code) {
    if (redirected_)
      redirected_->writeChar(code);
    else
      writeCharOnScreen(code);
  }
  void writeChar(ControlCode code) { writeChar(static_cast<std::uint8_t>(code)); }
  void writeText(std::string_view text) {
    if (redirected_)
      redirected_->writeText(text);
    else
      writeTextOnScreen(text);
  }
  // Columns already used on the current line (0 to 80; the output column while redirected).
  int cursorColumn() const;
  int lineWidth() const { return geometry_.width; }

  // Text written to standard output directly (reports, the key prompt, "*Break*"): not the
  // dialogue's, so no print item's line-width rule and no colours of its own. On the screen
  // it goes into the cells as a terminal would show it, wrapping at the last column, and
  // the cursor follows it.
  void writeDirectly(std::string_view text);
  // Shows the screen on its display and sends everything held.
  void flush();
  // Paints the whole display again from the cells (after a resume or a resize).
  void repaint();

  // Where the screen is shown; none in tests and while no terminal is the screen.
  void attachDisplay(Display* display) { display_ = display; }
  Frame frame() const;

  // Redraws the last row from the function-key row's state.
  void drawFunctionKeyRow();
  void restoreScreen();

  // Ends the row of an answer on the screen itself, when the dialogue's own line ends go
  // to redirected output.
  void endEchoedLine();
  // While redirected: the output has been given the line end of an answer already (the
  // terminal showed it), so the next line end is not written.
  void noteLineEndEchoed();

  // LineView: line entry's echo, always on the screen itself.
  void writeSymbol(std::uint8_t code) override;
  void stepLeft() override;
  bool pastLineEnd() const override { return cursor_.column > geometry_.width; }
  ScreenPosition cursorPosition() const override { return cursor_; }
  void setCursor(ScreenPosition position) override { cursor_ = position; }
  void showCursor(CursorShape shape) override { cursorShape_ = shape; }
  void hideCursor() override { cursorShape_.reset(); }
  void ringBell() override;
  void toggleFunctionKeyRow() override;

  // What the screen holds.
  const Cell& cell(int row, int column) const;
  std::uint8_t attribute() const { return attribute_; }
  bool started() const { return use_ != Use::NotStarted; }
  bool functionKeyRow() const { return functionKeyRow_; }

 private:
  // Not started (the screen untouched) until the first operation that touches it; restored
  // to the terminal by restoreScreen, after which nothing more is shown.
  enum class Use { NotStarted, Started, Restored };

  void startOnFirstUse();
  void writeCharOnScreen(std::uint8_t code);
  void writeTextOnScreen(std::string_view text);
  void actOn(ControlCode code);
  bool shown() const { return display_ && use_ == Use::Started; }

  int textRows() const { return geometry_.height - 1; }
  Cell& at(int row, int column);
  // The code at the cursor in the current attribute; the cursor advances.
  void put(std::uint8_t code);
  // The same as put for each code in turn, each row's share copied as one block.
  void putRun(std::string_view codes);
  void lineEnd();
  void scrollTextArea();
  void fillRow(int row);
  // Steps of the cursor that stay inside the text area and never scroll.
  void stepRight();
  void stepUp();
  void stepDown();

  ByteOutput& output_;
  std::optional<RedirectedOutput> redirected_;  // while standard output is not the screen
  ScreenGeometry geometry_;
  std::vector<Cell> cells_;  // row by row from the top
  ScreenPosition cursor_;
  std::optional<CursorShape> cursorShape_;  // none while the cursor is hidden
  // Given to every character put and every cell filled or scrolled in.
  std::uint8_t attribute_ = 0x07;
  Display* display_ = nullptr;
  int foreground_ = 7;
  int background_ = 0;
  int border_ = 0;
  Use use_ = Use::NotStarted;
  bool scrollAtStart_ = false;  // the cursor was found on the function-key row
  bool functionKeyRow_ = false;
};

}  // namespace quentale
