// The character writer, colours, clearing and scrolling of the console's screen.
#include "console/screen.h"

#include <string>
#include <utility>

#include "console/code_sites.h"
#include "errors/run_time_error.h"

namespace quentale {

Screen::Screen(ByteOutput& output, bool outputRedirected, ScreenGeometry geometry,
               ScreenPosition cursorAtStart)
    : output_(output),
      outputRedirected_(outputRedirected),
      geometry_(geometry),
      cells_(static_cast<std::size_t>(geometry.width * geometry.height)),
      cursor_(cursorAtStart) {
  // The cursor never rests on the function-key row: the text area moves up to make room.
  if (cursor_.row >= geometry_.height) {
    cursor_.row = textRows();
    scrollAtStart_ = true;
  }
}

Cell& Screen::at(int row, int column) {
  return cells_[static_cast<std::size_t>((row - 1) * geometry_.width + (column - 1))];
}

const Cell& Screen::cell(int row, int column) const {
  return cells_[static_cast<std::size_t>((row - 1) * geometry_.width + (column - 1))];
}

void Screen::prepare() {
  if (started_) return;
  if (scrollAtStart_) scrollTextArea();
  started_ = true;
}

void Screen::setColors(std::initializer_list<std::optional<int>> arguments) {
  prepare();
  if (arguments.size() == 0 || arguments.size() > 3)
    raiseRunTimeError(error_code::kIllegalFunctionCall, console_site::kSetColors);
  const int limits[] = {31, 15, 15};
  int values[] = {foreground_, background_, border_};
  int index = 0;
  for (const std::optional<int>& argument : arguments) {
    if (argument) {
      if (*argument < 0 || *argument > limits[index])
        raiseRunTimeError(error_code::kIllegalFunctionCall, console_site::kSetColors);
      values[index] = *argument;
    }
    ++index;
  }
  foreground_ = values[0];
  background_ = values[1];
  border_ = values[2];
  // Foreground 16-31 is colour foreground-16, blinking; background 8-15 shows as background-8.
  attribute_ = static_cast<std::uint8_t>((foreground_ >= 16 ? 0x80 : 0) | (background_ % 8) << 4 |
                                         (foreground_ % 16));
}

void Screen::fillRow(int row) {
  for (int column = 1; column <= geometry_.width; ++column) at(row, column) = Cell{' ', attribute_};
}

void Screen::clearScreen() {
  prepare();
  for (int row = 1; row <= textRows(); ++row) fillRow(row);
  drawFunctionKeyRow();
  cursor_ = {1, 1};
  if (display_) display_->cleared(frame(), attribute_);
}

void Screen::drawFunctionKeyRow() {
  int row = geometry_.height;
  fillRow(row);
  if (!functionKeyRow_) return;
  // Eight cells per key: its number, its (empty) label padded, one blank.
  for (int key = 1; key <= geometry_.width / 8; ++key) {
    std::string number = std::to_string(key);
    int column = (key - 1) * 8 + 1;
    for (char digit : number) at(row, column++).code = static_cast<std::uint8_t>(digit);
  }
}

void Screen::toggleFunctionKeyRow() {
  functionKeyRow_ = !functionKeyRow_;
  drawFunctionKeyRow();
}

void Screen::scrollTextArea() {
  // The display scrolls what it shows, so it must show everything up to here first.
  if (display_) display_->present(frame());
  for (int row = 1; row < textRows(); ++row)
    for (int column = 1; column <= geometry_.width; ++column) at(row, column) = at(row + 1, column);
  fillRow(textRows());
  if (display_) display_->scrolled(frame(), attribute_);
}

// A character in the last column leaves the cursor at width + 1, and the wrap happens only
// when the next character arrives: a line that fills the row exactly does not leave an
// empty row below it.
void Screen::lineEnd() {
  cursor_.column = 1;
  if (cursor_.row >= textRows()) {
    cursor_.row = textRows();
    scrollTextArea();
  } else {
    ++cursor_.row;
  }
}

void Screen::putPrintable(std::uint8_t code) {
  if (cursor_.column > geometry_.width) lineEnd();
  at(cursor_.row, cursor_.column) = Cell{code, attribute_};
  ++cursor_.column;
}

void Screen::writeChar(std::uint8_t code) {
  if (outputRedirected_) {
    if (std::exchange(lineEndShown_, false) && (code == 10 || code == 13)) return;
    if (code == 10 || code == 13) {
      output_.write("\r\n");
    } else {
      output_.write(std::string_view(reinterpret_cast<const char*>(&code), 1));
    }
    outputColumn_ = (code >= 10 && code <= 13) ? 1 : outputColumn_ + 1;
    return;
  }
  prepare();
  switch (code) {
    case 7:
      ringBell();
      return;
    case 9:
      do putPrintable(' ');
      while ((cursor_.column - 1) % 8 != 0);
      return;
    case 10:
    case 13:
      lineEnd();
      return;
    case 11:
      cursor_ = {1, 1};
      return;
    case 12:
      clearScreen();
      return;
    case 28:
      if (cursor_.column < geometry_.width)
        ++cursor_.column;
      else if (cursor_.row < textRows())
        cursor_ = {cursor_.row + 1, 1};
      return;
    case 29:
      if (cursor_.column > 1)
        --cursor_.column;
      else if (cursor_.row > 1)
        cursor_ = {cursor_.row - 1, geometry_.width};
      return;
    case 30:
      if (cursor_.row > 1) --cursor_.row;
      return;
    case 31:
      if (cursor_.row < textRows()) ++cursor_.row;
      return;
    default:
      putPrintable(code);
      return;
  }
}

void Screen::writeText(std::string_view text) {
  for (char c : text) writeChar(static_cast<std::uint8_t>(c));
}

int Screen::cursorColumn() const {
  return outputRedirected_ ? outputColumn_ - 1 : cursor_.column - 1;
}

void Screen::writeStraight(std::string_view text) {
  if (outputRedirected_) {
    lineEndShown_ = false;
    output_.write(text);
    return;
  }
  // Standard output is the screen: the text goes into the cells as the terminal would
  // show it, so the console's cursor follows it, wrap included.
  prepare();
  for (char c : text) {
    if (c == '\r')
      cursor_.column = 1;
    else if (c == '\n') {
      int column = cursor_.column;
      lineEnd();
      cursor_.column = column > geometry_.width ? geometry_.width : column;
    } else
      putPrintable(static_cast<std::uint8_t>(c));
  }
}

Frame Screen::frame() const {
  Frame view;
  view.width = geometry_.width;
  view.height = geometry_.height;
  view.cells = cells_.data();
  view.cursorRow = cursor_.row;
  view.cursorColumn = cursor_.column > geometry_.width ? geometry_.width : cursor_.column;
  view.cursor = visibility_;
  return view;
}

void Screen::flush() {
  // Before the screen is prepared there is nothing of the program's to show, and once it
  // is handed back the terminal belongs to the shell again.
  if (display_ && started_ && !ended_) {
    display_->present(frame());
    display_->flush();
  }
  output_.flush();
}

void Screen::repaint() {
  if (display_ && started_ && !ended_) {
    display_->repaint(frame());
    display_->flush();
  }
}

void Screen::endEchoedLine() {
  prepare();
  lineEnd();
}

void Screen::lineEndShown() {
  lineEndShown_ = true;
  outputColumn_ = 1;
}

void Screen::writeSymbol(std::uint8_t code) {
  prepare();
  putPrintable(code);
}

void Screen::stepLeft() {
  if (cursor_.column > 1)
    --cursor_.column;
  else if (cursor_.row > 1)
    cursor_ = {cursor_.row - 1, geometry_.width};
}

void Screen::moveTo(ScreenPosition position) {
  cursor_ = position;
}

void Screen::showCursor(CursorShape shape) {
  visibility_ = shape == CursorShape::Insert ? CursorVisibility::Insert : CursorVisibility::Normal;
}

void Screen::ringBell() {
  ++bells_;
  if (display_) display_->bell();
}

void Screen::restoreScreen() {
  if (!started_) return;
  if (functionKeyRow_) {
    functionKeyRow_ = false;
    drawFunctionKeyRow();
  }
  visibility_ = CursorVisibility::Normal;
  if (display_) display_->leave(frame());
  ended_ = true;
  output_.flush();
}

}  // namespace quentale
