// Putting characters into the cells, line ends and scrolling, and the cursor's steps.
#include "console/cell_grid.h"

#include <algorithm>
#include <string>

namespace quentale {

CellGrid::CellGrid(ScreenGeometry geometry, ScreenPosition cursor)
    : geometry_(geometry),
      cells_(static_cast<std::size_t>(geometry.width * geometry.height)),
      cursor_(cursor) {}

Cell& CellGrid::at(int row, int column) {
  return cells_[static_cast<std::size_t>((row - 1) * geometry_.width + (column - 1))];
}

const Cell& CellGrid::cell(int row, int column) const {
  return cells_[static_cast<std::size_t>((row - 1) * geometry_.width + (column - 1))];
}

void CellGrid::fillRow(int row) {
  for (int column = 1; column <= geometry_.width; ++column) at(row, column) = Cell{' ', attribute_};
}

void CellGrid::drawFunctionKeyRow(bool labelsShown) {
  const int row = geometry_.height;
  fillRow(row);
  if (!labelsShown) return;
  // Eight cells per key: its number, its (empty) label padded, one blank.
  for (int key = 1; key <= geometry_.width / 8; ++key) {
    std::string number = std::to_string(key);
    int column = (key - 1) * 8 + 1;
    for (char digit : number) at(row, column++).code = static_cast<std::uint8_t>(digit);
  }
}

void CellGrid::scrollTextArea() {
  // The display scrolls what it shows, so it must show everything up to here first.
  if (display_) display_->present(frame());
  for (int row = 1; row < textRows(); ++row)
    for (int column = 1; column <= geometry_.width; ++column) at(row, column) = at(row + 1, column);
  fillRow(textRows());
  if (display_) display_->scrolled(frame(), attribute_);
}

// A cursor on the function-key row counts as one on the last text row.
void CellGrid::lineEnd() {
  cursor_.column = 1;
  if (cursor_.row >= textRows()) {
    cursor_.row = textRows();
    scrollTextArea();
  } else {
    ++cursor_.row;
  }
}

// A character in the last column leaves the cursor one past it, on the same row, and the
// wrap waits for the next character: a line of exactly the line width followed by a line
// end leaves no empty row.
void CellGrid::put(std::uint8_t code) {
  if (pastLineEnd()) lineEnd();
  at(cursor_.row, cursor_.column) = Cell{code, attribute_};
  ++cursor_.column;
}

void CellGrid::putRun(std::string_view codes) {
  while (!codes.empty()) {
    if (pastLineEnd()) lineEnd();
    const std::size_t room = static_cast<std::size_t>(geometry_.width - cursor_.column + 1);
    const std::size_t count = std::min(room, codes.size());
    Cell* cell = &at(cursor_.row, cursor_.column);
    for (std::size_t i = 0; i < count; ++i)
      cell[i] = Cell{static_cast<std::uint8_t>(codes[i]), attribute_};
    cursor_.column += static_cast<int>(count);
    codes.remove_prefix(count);
  }
}

void CellGrid::stepRight() {
  if (cursor_.column < geometry_.width)
    ++cursor_.column;
  else if (cursor_.row < textRows())
    cursor_ = {cursor_.row + 1, 1};
}

void CellGrid::stepLeft() {
  if (cursor_.column > 1)
    --cursor_.column;
  else if (cursor_.row > 1)
    cursor_ = {cursor_.row - 1, geometry_.width};
}

void CellGrid::stepUp() {
  if (cursor_.row > 1) --cursor_.row;
}

void CellGrid::stepDown() {
  if (cursor_.row < textRows()) ++cursor_.row;
}

Frame CellGrid::frame() const {
  Frame view;
  view.width = geometry_.width;
  view.height = geometry_.height;
  view.cells = cells_.data();
  view.cursorRow = cursor_.row;
  view.cursorColumn = pastLineEnd() ? geometry_.width : cursor_.column;
  view.cursorShape = cursorShape_;
  return view;
}

}  // namespace quentale
