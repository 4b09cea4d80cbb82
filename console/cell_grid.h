// The screen's cells and the console's cursor: where a character lands, the wrap that waits
// at the last column, line ends and the scrolling of the text area, and the cursor's steps.
// The display, when there is one, is told of every scroll as it happens.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "console/screen_position.h"
#include "platform/frame.h"

namespace quentale {

struct ScreenGeometry {
  int width = 80;
  int height = 25;
};

// Rows 1 to height - 1 are the text area, where line ends and scrolls stay; the last row is
// the function-key row, which they never touch.
class CellGrid {
 public:
  CellGrid(ScreenGeometry geometry, ScreenPosition cursor);

  int width() const { return geometry_.width; }
  int textRows() const { return geometry_.height - 1; }
  const Cell& cell(int row, int column) const;
  // Given to every character put and every cell filled or scrolled in.
  std::uint8_t attribute() const { return attribute_; }
  void setAttribute(std::uint8_t attribute) { attribute_ = attribute; }

  ScreenPosition cursor() const { return cursor_; }
  void moveTo(ScreenPosition position) { cursor_ = position; }
  // The cursor stands just past the last column: the row is full.
  bool pastLineEnd() const { return cursor_.column > geometry_.width; }
  void showCursor(CursorShape shape) { cursorShape_ = shape; }
  void hideCursor() { cursorShape_.reset(); }

  // The code at the cursor in the current attribute; the cursor advances.
  void put(std::uint8_t code);
  // The same as put for each code in turn, each row's share copied as one block.
  void putRun(std::string_view codes);
  void lineEnd();
  void scrollTextArea();
  void fillRow(int row);
  // The function-key row: each key's number, eight columns apart, or blanks only.
  void drawFunctionKeyRow(bool labelsShown);
  // Steps of the cursor that stay inside the text area and never scroll. A step left from
  // column 1 goes to the last column of the row above, a step right from the last column
  // to column 1 of the row below.
  void stepRight();
  void stepLeft();
  void stepUp();
  void stepDown();

  void attachDisplay(Display* display) { display_ = display; }
  Frame frame() const;

 private:
  Cell& at(int row, int column);

  ScreenGeometry geometry_;
  std::vector<Cell> cells_;
  ScreenPosition cursor_;
  std::optional<CursorShape> cursorShape_;  // none while the cursor is hidden
  std::uint8_t attribute_ = 0x07;
  Display* display_ = nullptr;
};

}  // namespace quentale
