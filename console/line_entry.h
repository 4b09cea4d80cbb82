// Keyboard line entry: one line typed and edited in place on the screen, with overwrite
// and insert modes, word moves, erase keys and a limit of 255 characters, returned when
// Enter is pressed.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "console/line_view.h"
#include "terminal/key_source.h"

namespace quentale {

inline constexpr int kMaxLineLength = 255;

// The line being edited. Invariant: 0 <= cursor <= length <= kMaxLineLength and
// text[length] == 0.
struct InputLine {
  std::array<std::uint8_t, kMaxLineLength + 1> text{};
  int length = 0;
  int cursor = 0;           // where the next typed character goes
  bool insertMode = false;  // false: typed characters overwrite
  bool done = false;        // line entry has ended

  std::string contents() const { return std::string(text.begin(), text.begin() + length); }
  // The code at `index`, from 0 to length. Indices are ints: the editor steps them back
  // and compares them with 0.
  std::uint8_t& operator[](int index) { return text[static_cast<std::size_t>(index)]; }
  std::uint8_t operator[](int index) const { return text[static_cast<std::size_t>(index)]; }
};

// What a key does in line entry.
enum class EditAction {
  Store,  // the key's character joins the line
  Enter,
  Backspace,
  Delete,
  Tab,
  EraseLine,
  EraseToEnd,
  Home,
  End,
  Right,
  Left,
  NextWord,
  PreviousWord,
  ToggleInsert,
  ToggleFunctionKeyRow,
  Break,
  Nothing,  // no change, but insert mode goes off
  Bell,
  Ignore,  // no effect at all: not even the waiting characters are applied
};

struct KeyMeaning {
  EditAction action = EditAction::Ignore;
  std::uint8_t code = 0;  // the character stored, for Store
  friend constexpr bool operator==(KeyMeaning, KeyMeaning) = default;
};

// The key table of line entry.
KeyMeaning keyMeaning(Key key);

// Where whole lines can be read without line entry: redirected input that already holds
// the next line, when every key of it would only store its own character.
class StoredLines {
 public:
  virtual ~StoredLines() = default;
  // A line of codes 32 to 255, at most kMaxLineLength long, already arrived whole, read
  // with the Enter that ends it: its codes, valid until the next read. None when the next
  // keys must go through line entry (a key of another kind, a line too long, or one not all
  // arrived yet); nothing is read then.
  virtual std::optional<std::string_view> readStoredLine() = 0;
};

class LineEditor {
 public:
  LineEditor(KeySource& keys, LineView& view) : keys_(keys), view_(view) {}

  // Reads one line, starting at the view's cursor, and returns its text when Enter is
  // pressed; the view's cursor is left where the editing cursor stood. Writes no line end.
  // Calls breakProgram on Ctrl-C or Ctrl-Break; at the end of the input raises run-time
  // error 62 with the cursor at the end of the line.
  std::string readLine();

  const InputLine& line() const { return line_; }

  // Receives the finished text however line entry ends (Enter, break, end of input).
  void setTranscript(std::function<void(std::string_view)> sink) { transcript_ = std::move(sink); }

 private:
  static constexpr int kTypeAheadCapacity = 16;

  void perform(EditAction action);
  void applyTypeAhead();
  void applyGroup(const std::uint8_t* group, int count);
  void removeAt(int index, int newCursor);
  void truncateAt(int index);
  void redraw(int firstChanged, int oldLength, int newCursor);
  void moveCursor(int index);
  void moveScreenTo(int index);
  void moveOffRowEnd();
  void writeRest();
  void finish();
  [[noreturn]] void endOfInput();

  KeySource& keys_;
  LineView& view_;
  InputLine line_;
  // Typed characters not yet applied: applied as one group, or refused as one.
  std::array<std::uint8_t, kTypeAheadCapacity> typeAheadBatch_{};
  int typeAheadSize_ = 0;
  // The index of the line whose cell the view's cursor stands on (or just past the last
  // column before it). Equal to line_.cursor whenever a key is awaited.
  int screenIndex_ = 0;
  std::function<void(std::string_view)> transcript_;
};

}  // namespace quentale
