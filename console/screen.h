// The console's screen: a grid of character cells with colours, the cursor the console
// keeps itself, and the one character writer through which all dialogue output passes.
// While standard output is redirected the writer sends bytes to it instead.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

#include "console/line_view.h"
#include "console/screen_position.h"
#include "platform/byte_streams.h"
#include "platform/frame.h"

namespace quentale {

struct ScreenGeometry {
  int width = 80;
  int height = 25;
};

class Screen : public LineView {
 public:
  // `output` is standard output; `outputRedirected` says it is not the screen.
  Screen(ByteOutput& output, bool outputRedirected, ScreenGeometry geometry = {},
         ScreenPosition cursorAtStart = {1, 1});

  // Colours for later output. Each argument is optional; none at all, more than three, or
  // one out of range raises error 5.
  void setColors(std::initializer_list<std::optional<int>> arguments);
  void clearScreen();

  void writeChar(std::uint8_t code);
  void writeText(std::string_view text);
  // Columns already used on the current line (0 to 80; the output column while redirected).
  int cursorColumn() const;
  int lineWidth() const { return geometry_.width; }

  // Text written straight to standard output (reports, the key prompt, "*Break*"): no
  // line-width wrapping and no colours of its own. On the screen it wraps at the last
  // column as a terminal does, and the cursor follows it.
  void writeStraight(std::string_view text);
  // Shows the screen on its display and sends everything held.
  void flush();
  // Paints the whole display again from the cells (after a resume or a resize).
  void repaint();

  // Where the screen is shown; none in tests and while no terminal is the screen.
  void attachDisplay(Display* display) { display_ = display; }
  Frame frame() const;

  void drawFunctionKeyRow();
  void restoreScreen();

  // Ends the row of an answer on the screen itself, when the dialogue's own line ends go
  // to redirected output.
  void endEchoedLine();
  // While redirected: the output has already been given the line end of an answer (the
  // terminal that shows plain lines echoed it), so the next line end is not written again.
  void lineEndShown();

  // LineView: line entry's echo, always on the screen itself.
  void writeSymbol(std::uint8_t code) override;
  void stepLeft() override;
  bool pastLineEnd() const override { return cursor_.column > geometry_.width; }
  ScreenPosition position() const override { return cursor_; }
  void moveTo(ScreenPosition position) override;
  void showCursor(CursorShape shape) override;
  void hideCursor() override { visibility_ = CursorVisibility::Hidden; }
  void ringBell() override;
  void toggleFunctionKeyRow() override;

  // What the screen holds, for the display and for tests.
  const Cell& cell(int row, int column) const;
  std::uint8_t attribute() const { return attribute_; }
  bool started() const { return started_; }
  bool functionKeyRowShown() const { return functionKeyRow_; }
  bool outputRedirected() const { return outputRedirected_; }
  int bellCount() const { return bells_; }

 private:
  void prepare();
  void putPrintable(std::uint8_t code);
  void lineEnd();
  void scrollTextArea();
  void fillRow(int row);
  Cell& at(int row, int column);
  int textRows() const { return geometry_.height - 1; }

  ByteOutput& output_;
  Display* display_ = nullptr;
  bool outputRedirected_;
  ScreenGeometry geometry_;
  std::vector<Cell> cells_;
  ScreenPosition cursor_;
  bool scrollAtStart_ = false;
  std::uint8_t attribute_ = 0x07;
  int foreground_ = 7;
  int background_ = 0;
  int border_ = 0;
  CursorVisibility visibility_ = CursorVisibility::Hidden;
  bool started_ = false;
  bool ended_ = false;  // handed back to the terminal: nothing more is shown
  bool functionKeyRow_ = false;
  int outputColumn_ = 1;
  bool lineEndShown_ = false;
  int bells_ = 0;
};

}  // namespace quentale
