// The console's screen as the statements see it: colours, clearing, the one character writer
// through which all dialogue output passes, and the screen's start and end. The cells and
// the cursor are the cell grid's; while standard output is redirected the writer sends the
// dialogue there instead, through the redirected output.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "console/cell_grid.h"
#include "console/control_codes.h"
#include "console/line_view.h"
#include "console/redirected_output.h"
#include "console/screen_position.h"
#include "platform/byte_streams.h"
#include "platform/frame.h"

namespace quentale {

// The screen's state is this one object: the cells, the cursor and the current attribute in
// `grid_`, the output column in `redirected_`, the colours, the start and end and the
// function-key row here. Whether the streams are the console is the Console's to know.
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
  int lineWidth() const { return grid_.width(); }

  // Text written straight to standard output (reports, the key prompt, "*Break*"): no
  // line-width wrapping and no colours of its own. On the screen it wraps at the last
  // column as a terminal does, and the cursor follows it.
  void writeStraight(std::string_view text);
  // Shows the screen on its display and sends everything held.
  void flush();
  // Paints the whole display again from the cells (after a resume or a resize).
  void repaint();

  // Where the screen is shown; none in tests and while no terminal is the screen.
  void attachDisplay(Display* display);
  Frame frame() const { return grid_.frame(); }

  void drawFunctionKeyRow() { grid_.drawFunctionKeyRow(functionKeyRow_); }
  void restoreScreen();

  // Ends the row of an answer on the screen itself, when the dialogue's own line ends go
  // to redirected output.
  void endEchoedLine();
  // While redirected: the output has already been given the line end of an answer.
  void lineEndShown();

  // LineView: line entry's echo, always on the screen itself.
  void writeSymbol(std::uint8_t code) override;
  void stepLeft() override { grid_.stepLeft(); }
  bool pastLineEnd() const override { return grid_.pastLineEnd(); }
  ScreenPosition position() const override { return grid_.cursor(); }
  void moveTo(ScreenPosition position) override { grid_.moveTo(position); }
  void showCursor(CursorShape shape) override { grid_.showCursor(shape); }
  void hideCursor() override { grid_.hideCursor(); }
  void ringBell() override;
  void toggleFunctionKeyRow() override;

  // What the screen holds.
  const Cell& cell(int row, int column) const { return grid_.cell(row, column); }
  std::uint8_t attribute() const { return grid_.attribute(); }
  bool started() const { return use_ != Use::NotStarted; }
  bool functionKeyRowShown() const { return functionKeyRow_; }

 private:
  // Not started (the screen untouched) until the first operation that touches it; handed
  // back to the terminal by restoreScreen, after which nothing more is shown.
  enum class Use { NotStarted, Started, HandedBack };

  void startOnFirstUse();
  void writeCharOnScreen(std::uint8_t code);
  void writeTextOnScreen(std::string_view text);
  void actOn(ControlCode code);
  bool shown() const { return display_ && use_ == Use::Started; }

  ByteOutput& output_;
  std::optional<RedirectedOutput> redirected_;  // while standard output is not the screen
  CellGrid grid_;
  Display* display_ = nullptr;
  int foreground_ = 7;
  int background_ = 0;
  int border_ = 0;
  Use use_ = Use::NotStarted;
  bool scrollAtStart_ = false;  // the cursor was found on the function-key row
  bool functionKeyRow_ = false;
};

}  // namespace quentale
