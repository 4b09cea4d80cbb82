// Keyboard line entry: the key table, the typed-ahead batch, the edits and the redraw
// that keeps the screen equal to the line.
#include "console/line_entry.h"

#include <algorithm>
#include <cstring>

#include "console/code_sites.h"
#include "errors/run_time_error.h"
#include "numbers/answer.h"

namespace quentale {
namespace {

// What the line holds is what an answer may hold, wherever answers are read.
static_assert(static_cast<std::size_t>(kMaxLineLength) == kLongestAnswer);

constexpr std::uint8_t kBlank = ' ';

constexpr KeyMeaning act(EditAction action) {
  return {action, 0};
}
constexpr KeyMeaning store(std::uint8_t code) {
  return {EditAction::Store, code};
}

// Control codes 0 to 31, typed as Ctrl with a letter or sign.
constexpr KeyMeaning kControlCodes[32] = {
    store(254),                             // 0, stored as 254: a zero ends the text
    store(1),                               // Ctrl-A
    act(EditAction::PreviousWord),          // Ctrl-B
    act(EditAction::Break),                 // Ctrl-C
    store(4),                               // Ctrl-D
    act(EditAction::EraseToEnd),            // Ctrl-E
    act(EditAction::NextWord),              // Ctrl-F
    act(EditAction::Bell),                  // Ctrl-G
    act(EditAction::Backspace),             // Ctrl-H, Backspace
    act(EditAction::Tab),                   // Ctrl-I, Tab
    act(EditAction::Nothing),               // Ctrl-J
    act(EditAction::Home),                  // Ctrl-K
    act(EditAction::Bell),                  // Ctrl-L
    act(EditAction::Enter),                 // Ctrl-M, Enter
    act(EditAction::End),                   // Ctrl-N
    store(15),                              // Ctrl-O
    store(16),                              // Ctrl-P
    store(17),                              // Ctrl-Q
    act(EditAction::ToggleInsert),          // Ctrl-R
    store(19),                              // Ctrl-S
    act(EditAction::ToggleFunctionKeyRow),  // Ctrl-T
    act(EditAction::EraseLine),             // Ctrl-U
    store(22),                              // Ctrl-V
    store(23),                              // Ctrl-W
    store(24),                              // Ctrl-X
    store(25),                              // Ctrl-Y
    store(26),                              // Ctrl-Z
    act(EditAction::EraseLine),             // Esc
    act(EditAction::Right),                 // Ctrl-backslash
    act(EditAction::Left),                  // Ctrl-]
    act(EditAction::Bell),                  // Ctrl-^
    act(EditAction::Bell),                  // Ctrl-_
};

KeyMeaning characterMeaning(std::uint8_t code) {
  if (code < 32) return kControlCodes[code];
  // Typed at the keyboard, code 253 (the PC set's superscript two) does nothing at all, not
  // even the bell, so the line it was typed into is the line without it. A byte 253 of
  // redirected input is no keystroke; it comes as a Literal and is stored.
  if (code == 253) return act(EditAction::Ignore);
  return store(code);  // 32-252 (127 included), 254, 255
}

bool isWordCharacter(std::uint8_t code) {
  return (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') ||
         (code >= 'a' && code <= 'z');
}

// The start of the next word after index `p` (past the rest of this one and the separators
// after it), or the line's end.
int nextWordStart(const InputLine& line, int p) {
  while (p < line.length && isWordCharacter(line[p])) ++p;
  while (p < line.length && !isWordCharacter(line[p])) ++p;
  return p;
}

// The start of the word before index `p`, or the line's start.
int previousWordStart(const InputLine& line, int p) {
  while (p > 0 && !isWordCharacter(line[p - 1])) --p;
  while (p > 0 && isWordCharacter(line[p - 1])) --p;
  return p;
}

constexpr std::uint8_t kTabBlanks[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};

bool isBellingAltCharacter(std::uint8_t code) {
  return isWordCharacter(code) || code == '-' || code == '=';
}

bool turnsInsertOff(EditAction action) {
  switch (action) {
    case EditAction::EraseLine:
    case EditAction::EraseToEnd:
    case EditAction::Home:
    case EditAction::End:
    case EditAction::Right:
    case EditAction::Left:
    case EditAction::NextWord:
    case EditAction::PreviousWord:
    case EditAction::Nothing:
      return true;
    default:
      return false;
  }
}

}  // namespace

KeyMeaning keyMeaning(Key key) {
  switch (key.name) {
    case KeyName::Character:
      return characterMeaning(key.code);
    case KeyName::Literal:
      return store(key.code);
    case KeyName::Left:
      return act(EditAction::Left);
    case KeyName::Right:
      return act(EditAction::Right);
    case KeyName::Home:
      return act(EditAction::Home);
    case KeyName::End:
      return act(EditAction::End);
    case KeyName::Insert:
      return act(EditAction::ToggleInsert);
    case KeyName::Delete:
      return act(EditAction::Delete);
    case KeyName::CtrlLeft:
      return act(EditAction::PreviousWord);
    case KeyName::CtrlRight:
      return act(EditAction::NextWord);
    case KeyName::CtrlEnd:
      return act(EditAction::EraseToEnd);
    case KeyName::CtrlBreak:
      return act(EditAction::Break);
    case KeyName::Up:
    case KeyName::Down:
    case KeyName::CtrlHome:
    case KeyName::CtrlPageDown:
    case KeyName::PageUp:
    case KeyName::PageDown:
    case KeyName::ShiftTab:
    case KeyName::CtrlPageUp:
    case KeyName::CtrlPrintScreen:
    case KeyName::Ctrl2:
    case KeyName::ShiftFunction:
    case KeyName::CtrlFunction:
    case KeyName::AltFunction:
    case KeyName::Unrepresentable:
      return act(EditAction::Bell);
    case KeyName::AltCharacter:
      return act(isBellingAltCharacter(key.code) ? EditAction::Bell : EditAction::Ignore);
    case KeyName::Function:  // the labels are empty: F1 to F12 type nothing
    case KeyName::Other:
      return act(EditAction::Ignore);
  }
  return act(EditAction::Ignore);
}

std::string LineEditor::readLine() {
  line_ = InputLine{};
  typeAheadSize_ = 0;
  screenIndex_ = 0;
  moveOffRowEnd();  // the prompt may have filled its row
  // Keys typed before line entry began are read and handled here like any other.
  for (;;) {
    if (typeAheadSize_ > 0 && !keys_.keyWaiting()) applyTypeAhead();
    view_.showCursor(line_.insertMode ? CursorShape::Block : CursorShape::Underline);
    std::optional<Key> key = keys_.readKey();
    view_.hideCursor();
    if (!key) endOfInput();

    KeyMeaning meaning = keyMeaning(*key);
    if (meaning.action == EditAction::Ignore) continue;
    if (meaning.action == EditAction::Store) {
      // Characters typed ahead go into the line as one group, drawn once, so that a burst
      // or a paste is not echoed cell by cell. Near the 255-character limit a group is
      // accepted or refused whole, so the 16 decides which characters of a long burst are
      // kept: it is part of how the editor behaves, not a figure to tune.
      if (typeAheadSize_ == kTypeAheadCapacity) applyTypeAhead();
      typeAheadBatch_[static_cast<std::size_t>(typeAheadSize_++)] = meaning.code;
      continue;
    }
    // Every other key sees the characters typed before it already in the line.
    applyTypeAhead();
    if (meaning.action == EditAction::Enter) {
      finish();
      return line_.contents();
    }
    if (meaning.action == EditAction::Break) {
      finish();
      breakProgram();
    }
    perform(meaning.action);
    if (turnsInsertOff(meaning.action)) line_.insertMode = false;
  }
}

void LineEditor::perform(EditAction action) {
  const int p = line_.cursor;
  switch (action) {
    case EditAction::Backspace:
      if (p > 0)
        removeAt(p - 1, p - 1);
      else if (line_.length > 0)
        removeAt(0, 0);
      return;
    case EditAction::Delete:
      if (p < line_.length) removeAt(p, p);
      return;
    case EditAction::Tab:  // stops count from the line's first character, not the screen's
      applyGroup(kTabBlanks, 8 - p % 8);
      return;
    case EditAction::EraseLine:
      truncateAt(0);
      return;
    case EditAction::EraseToEnd:
      truncateAt(p);
      return;
    case EditAction::Home:
      moveCursor(0);
      return;
    case EditAction::End:
      moveCursor(line_.length);
      return;
    case EditAction::Right:
      if (p < line_.length)
        moveCursor(p + 1);
      else
        applyGroup(&kBlank, 1);  // lengthens the line as a typed blank would
      return;
    case EditAction::Left:
      if (p > 0) moveCursor(p - 1);
      return;
    case EditAction::NextWord:
      moveCursor(nextWordStart(line_, p));
      return;
    case EditAction::PreviousWord:
      moveCursor(previousWordStart(line_, p));
      return;
    case EditAction::ToggleInsert:
      line_.insertMode = !line_.insertMode;
      return;
    case EditAction::ToggleFunctionKeyRow:
      view_.toggleFunctionKeyRow();
      return;
    case EditAction::Bell:
      view_.ringBell();
      return;
    case EditAction::Nothing:
    case EditAction::Store:
    case EditAction::Enter:
    case EditAction::Break:
    case EditAction::Ignore:
      return;
  }
}

void LineEditor::applyTypeAhead() {
  if (typeAheadSize_ == 0) return;
  int count = typeAheadSize_;
  typeAheadSize_ = 0;
  applyGroup(typeAheadBatch_.data(), count);
}

// A group goes in whole or not at all: one that would pass the limit changes nothing.
void LineEditor::applyGroup(const std::uint8_t* group, int count) {
  const int p = line_.cursor;
  const int oldLength = line_.length;
  const bool fits =
      line_.insertMode ? oldLength + count <= kMaxLineLength : p + count <= kMaxLineLength;
  if (!fits) {
    view_.ringBell();
    return;
  }
  std::uint8_t* text = line_.text.data();
  if (line_.insertMode) {
    std::memmove(text + p + count, text + p, static_cast<std::size_t>(oldLength - p));
    line_.length = oldLength + count;
  } else {
    line_.length = std::max(oldLength, p + count);
  }
  std::memcpy(text + p, group, static_cast<std::size_t>(count));
  text[line_.length] = 0;
  redraw(p, oldLength, p + count);
}

void LineEditor::removeAt(int index, int newCursor) {
  const int oldLength = line_.length;
  std::uint8_t* text = line_.text.data();
  std::memmove(text + index, text + index + 1, static_cast<std::size_t>(oldLength - index - 1));
  line_.length = oldLength - 1;
  text[line_.length] = 0;
  redraw(index, oldLength, newCursor);
}

void LineEditor::truncateAt(int index) {
  const int oldLength = line_.length;
  line_.length = index;
  line_[index] = 0;
  redraw(index, oldLength, index);
}

// The screen is brought back in line with the text from `firstChanged` on: the line is
// written to its end, the cells a longer old line used are blanked, and the cursor steps
// back to its new index.
void LineEditor::redraw(int firstChanged, int oldLength, int newCursor) {
  moveScreenTo(firstChanged);
  for (int i = firstChanged; i < line_.length; ++i) view_.writeSymbol(line_[i]);
  for (int i = line_.length; i < oldLength; ++i) view_.writeSymbol(kBlank);
  screenIndex_ = std::max(line_.length, oldLength);
  line_.cursor = newCursor;
  moveScreenTo(newCursor);
  moveOffRowEnd();
}

void LineEditor::moveCursor(int index) {
  line_.cursor = index;
  moveScreenTo(index);
  moveOffRowEnd();
}

// A step left is a step of the view; a step right writes the character under the cursor
// again, which advances it with the wrap of the character writer.
void LineEditor::moveScreenTo(int index) {
  for (; screenIndex_ > index; --screenIndex_) view_.stepLeft();
  for (; screenIndex_ < index; ++screenIndex_)
    view_.writeSymbol(line_.text.at(static_cast<std::size_t>(screenIndex_)));
}

// The cursor must show on a real cell. Just past the last column it stands before the
// cell of its index at column 1 of the next row: writing what belongs in that cell (a blank
// past the end of the line) wraps, scrolling if need be, and a step back lands on it.
void LineEditor::moveOffRowEnd() {
  if (!view_.pastLineEnd()) return;
  const int index = line_.cursor;
  view_.writeSymbol(index < line_.length ? line_[index] : kBlank);
  view_.stepLeft();
}

void LineEditor::writeRest() {
  moveScreenTo(line_.length);
}

// Enter and break: the whole line stands on the screen, and the view's cursor goes back to
// where the editing cursor was, so that what the caller writes next starts there.
void LineEditor::finish() {
  const ScreenPosition place = view_.cursorPosition();
  const int cursor = line_.cursor;
  writeRest();
  view_.setCursor(place);
  screenIndex_ = cursor;
  line_.insertMode = false;
  line_.done = true;
  if (transcript_) transcript_(line_.contents());
}

void LineEditor::endOfInput() {
  applyTypeAhead();
  writeRest();
  line_.cursor = line_.length;
  line_.done = true;
  if (transcript_) transcript_(line_.contents());
  raiseRunTimeError(error_code::kInputPastEndOfFile, console_site::kEndOfInput);
}

}  // namespace quentale
