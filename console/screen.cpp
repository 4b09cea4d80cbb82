// The character writer and its control codes, the cells it fills, the wrap at the last
// column and the scrolling of the text area, colours, clearing, and the screen's start and
// end.
#include "console/screen.h"

#include <algorithm>
#include <string>

#include "console/code_sites.h"
#include "errors/run_time_error.h"

namespace quentale {
namespace {

// The cursor never rests on the function-key row: the text area moves up to make room.
ScreenPosition cursorInTextArea(ScreenGeometry geometry, ScreenPosition cursor) {
  if (cursor.row >= geometry.height) cursor.row = geometry.height - 1;
  return cursor;
}

}  // namespace

Screen::Screen(ByteOutput& output, bool outputRedirected, ScreenGeometry geometry,
               ScreenPosition cursorAtStart)
    : output_(output),
      geometry_(geometry),
      cells_(static_cast<std::size_t>(geometry.width * geometry.height)),
      cursor_(cursorInTextArea(geometry, cursorAtStart)),
      scrollAtStart_(cursorAtStart.row >= geometry.height) {
  if (outputRedirected) redirected_.emplace(output);
}

Cell& Screen::at(int row, int column) {
  return cells_[static_cast<std::size_t>((row - 1) * geometry_.width + (column - 1))];
}

const Cell& Screen::cell(int row, int column) const {
  return cells_[static_cast<std::size_t>((row - 1) * geometry_.width + (column - 1))];
}

Frame Screen::frame() const {
  Frame view;
  view.width = geometry_.width;
  view.height = geometry_.height;
  view.cells = cells_.data();
  view.cursorRow = cursor_.row;
  view.cursorColumn = pastLineEnd() ? geometry_.width : cursor_.column;
  view.cursorShape = cursorShape_;
  return view;
}

// The screen is taken as it was found until an operation touches it.
void Screen::startOnFirstUse() {
  if (use_ != Use::NotStarted) return;
  if (scrollAtStart_) scrollTextArea();
  use_ = Use::Started;
}

void Screen::setColors(std::initializer_list<std::optional<int>> arguments) {
  startOnFirstUse();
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

void Screen::clearScreen() {
  startOnFirstUse();
  for (int row = 1; row <= textRows(); ++row) fillRow(row);
  drawFunctionKeyRow();
  cursor_ = {1, 1};
  if (display_) display_->cleared(frame(), attribute_);
}

void Screen::fillRow(int row) {
  std::fill_n(&at(row, 1), geometry_.width, Cell{' ', attribute_});
}

// Eight cells per key: its number, its (empty) label padded, one blank.
void Screen::drawFunctionKeyRow() {
  const int row = geometry_.height;
  fillRow(row);
  if (!functionKeyRow_) return;
  for (int key = 1; key <= geometry_.width / 8; ++key) {
    int column = (key - 1) * 8 + 1;
    for (char digit : std::to_string(key)) at(row, column++).code = static_cast<std::uint8_t>(digit);
  }
}

void Screen::toggleFunctionKeyRow() {
  functionKeyRow_ = !functionKeyRow_;
  drawFunctionKeyRow();
}

// The display scrolls what it shows, so it hears of the scroll before the cells move.
void Screen::scrollTextArea() {
  if (display_) display_->scrolling(frame(), attribute_);
  std::copy(&at(2, 1), &at(textRows(), 1) + geometry_.width, &at(1, 1));
  fillRow(textRows());
}

// A cursor on the function-key row counts as one on the last text row.
void Screen::lineEnd() {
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
void Screen::put(std::uint8_t code) {
  if (pastLineEnd()) lineEnd();
  at(cursor_.row, cursor_.column) = Cell{code, attribute_};
  ++cursor_.column;
}

void Screen::putRun(std::string_view codes) {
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

// A step right from the last column goes to column 1 of the row below, a step left from
// column 1 to the last column of the row above; neither leaves the text area.
void Screen::stepRight() {
  if (cursor_.column < geometry_.width)
    ++cursor_.column;
  else if (cursor_.row < textRows())
    cursor_ = {cursor_.row + 1, 1};
}

void Screen::stepLeft() {
  if (cursor_.column > 1)
    --cursor_.column;
  else if (cursor_.row > 1)
    cursor_ = {cursor_.row - 1, geometry_.width};
}

void Screen::stepUp() {
  if (cursor_.row > 1) --cursor_.row;
}

void Screen::stepDown() {
  if (cursor_.row < textRows()) ++cursor_.row;
}

void Screen::writeCharOnScreen(std::uint8_t code) {
  startOnFirstUse();
  actOn(static_cast<ControlCode>(code));
}

// A code that is no control code is put into its cell.
void Screen::actOn(ControlCode code) {
  switch (code) {
    case ControlCode::Bell:
      ringBell();
      return;
    case ControlCode::Tab:
      do put(' ');
      while ((cursor_.column - 1) % 8 != 0);
      return;
    case ControlCode::LineFeed:
    case ControlCode::CarriageReturn:
      lineEnd();
      return;
    case ControlCode::Home:
      cursor_ = {1, 1};
      return;
    case ControlCode::FormFeed:
      clearScreen();
      return;
    case ControlCode::CursorRight:
      stepRight();
      return;
    case ControlCode::CursorLeft:
      stepLeft();
      return;
    case ControlCode::CursorUp:
      stepUp();
      return;
    case ControlCode::CursorDown:
      stepDown();
      return;
  }
  put(static_cast<std::uint8_t>(code));
}

// Runs of codes 32 and above go into their cells as blocks; control codes act one by one.
void Screen::writeTextOnScreen(std::string_view text) {
  startOnFirstUse();
  while (!text.empty()) {
    const std::size_t run = plainRunLength(text);
    if (run == 0) {
      actOn(static_cast<ControlCode>(static_cast<std::uint8_t>(text.front())));
      text.remove_prefix(1);
      continue;
    }
    putRun(text.substr(0, run));
    text.remove_prefix(run);
  }
}

int Screen::cursorColumn() const {
  return redirected_ ? redirected_->columnsUsed() : cursor_.column - 1;
}

void Screen::writeDirectly(std::string_view text) {
  if (redirected_) {
    redirected_->writeDirectly(text);
    return;
  }
  // Standard output is the screen: the text goes into the cells as the terminal would
  // show it, so the console's cursor follows it, wrap included.
  startOnFirstUse();
  for (char c : text) {
    if (c == '\r') {
      cursor_.column = 1;
    } else if (c == '\n') {
      const int column = pastLineEnd() ? geometry_.width : cursor_.column;
      lineEnd();
      cursor_.column = column;
    } else {
      put(static_cast<std::uint8_t>(c));
    }
  }
}

void Screen::flush() {
  // Before the screen is started there is nothing of the program's to show, and once it
  // is restored the terminal belongs to the shell again.
  if (shown()) {
    display_->present(frame());
    display_->flush();
  }
  // The display has its own output; redirected output has the dialogue's.
  if (redirected_) output_.flush();
}

void Screen::repaint() {
  if (shown()) {
    display_->repaint(frame());
    display_->flush();
  }
}

void Screen::endEchoedLine() {
  startOnFirstUse();
  lineEnd();
}

void Screen::noteLineEndEchoed() {
  if (redirected_) redirected_->noteLineEndEchoed();
}

void Screen::writeSymbol(std::uint8_t code) {
  startOnFirstUse();
  put(code);
}

void Screen::ringBell() {
  if (display_) display_->bell();
}

void Screen::restoreScreen() {
  if (use_ == Use::NotStarted) return;
  if (functionKeyRow_) {
    functionKeyRow_ = false;
    drawFunctionKeyRow();
  }
  showCursor(CursorShape::Underline);
  if (display_) display_->restore(frame());
  use_ = Use::Restored;
  output_.flush();
}

}  // namespace quentale
