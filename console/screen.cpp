// The character writer and its control codes, colours, clearing, and the screen's start and
// end.
#include "console/screen.h"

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
      grid_(geometry, cursorInTextArea(geometry, cursorAtStart)),
      scrollAtStart_(cursorAtStart.row >= geometry.height) {
  if (outputRedirected) redirected_.emplace(output);
}

void Screen::attachDisplay(Display* display) {
  display_ = display;
  grid_.attachDisplay(display);  // which shows the grid's scrolls as they happen
}

// The screen is taken as it was found until an operation touches it.
void Screen::startOnFirstUse() {
  if (use_ != Use::NotStarted) return;
  if (scrollAtStart_) grid_.scrollTextArea();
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
  grid_.setAttribute(static_cast<std::uint8_t>((foreground_ >= 16 ? 0x80 : 0) |
                                               (background_ % 8) << 4 | (foreground_ % 16)));
}

void Screen::clearScreen() {
  startOnFirstUse();
  for (int row = 1; row <= grid_.textRows(); ++row) grid_.fillRow(row);
  drawFunctionKeyRow();
  grid_.moveTo({1, 1});
  if (display_) display_->cleared(frame(), grid_.attribute());
}

void Screen::toggleFunctionKeyRow() {
  functionKeyRow_ = !functionKeyRow_;
  drawFunctionKeyRow();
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
      do grid_.put(' ');
      while ((grid_.cursor().column - 1) % 8 != 0);
      return;
    case ControlCode::LineFeed:
    case ControlCode::CarriageReturn:
      grid_.lineEnd();
      return;
    case ControlCode::Home:
      grid_.moveTo({1, 1});
      return;
    case ControlCode::FormFeed:
      clearScreen();
      return;
    case ControlCode::CursorRight:
      grid_.stepRight();
      return;
    case ControlCode::CursorLeft:
      grid_.stepLeft();
      return;
    case ControlCode::CursorUp:
      grid_.stepUp();
      return;
    case ControlCode::CursorDown:
      grid_.stepDown();
      return;
  }
  grid_.put(static_cast<std::uint8_t>(code));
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
    grid_.putRun(text.substr(0, run));
    text.remove_prefix(run);
  }
}

int Screen::cursorColumn() const {
  return redirected_ ? redirected_->columnsUsed() : grid_.cursor().column - 1;
}

void Screen::writeStraight(std::string_view text) {
  if (redirected_) {
    redirected_->writeStraight(text);
    return;
  }
  // Standard output is the screen: the text goes into the cells as the terminal would
  // show it, so the console's cursor follows it, wrap included.
  startOnFirstUse();
  for (char c : text) {
    if (c == '\r') {
      grid_.moveTo({grid_.cursor().row, 1});
    } else if (c == '\n') {
      const int column = grid_.pastLineEnd() ? grid_.width() : grid_.cursor().column;
      grid_.lineEnd();
      grid_.moveTo({grid_.cursor().row, column});
    } else {
      grid_.put(static_cast<std::uint8_t>(c));
    }
  }
}

void Screen::flush() {
  // Before the screen is started there is nothing of the program's to show, and once it
  // is handed back the terminal belongs to the shell again.
  if (shown()) {
    display_->present(frame());
    display_->flush();
  }
  output_.flush();
}

void Screen::repaint() {
  if (shown()) {
    display_->repaint(frame());
    display_->flush();
  }
}

void Screen::endEchoedLine() {
  startOnFirstUse();
  grid_.lineEnd();
}

void Screen::lineEndShown() {
  if (redirected_) redirected_->lineEndShown();
}

void Screen::writeSymbol(std::uint8_t code) {
  startOnFirstUse();
  grid_.put(code);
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
  grid_.showCursor(CursorShape::Underline);
  if (display_) display_->leave(frame());
  use_ = Use::HandedBack;
  output_.flush();
}

}  // namespace quentale
