// What line entry needs of the screen to show the line being edited. The screen is one
// implementation; with no screen to show it on, a silent view stands in.
#pragma once

#include <cstdint>

#include "console/screen_position.h"
#include "terminal/frame.h"

namespace quentale {

class LineView {
 public:
  virtual ~LineView() = default;
  // Writes a stored character as its symbol at the cursor and advances; every code is a
  // symbol here (none acts as a control code). Wraps and scrolls as the character writer.
  virtual void writeSymbol(std::uint8_t code) = 0;
  // One cell left; from column 1 to the last column of the row above.
  virtual void stepLeft() = 0;
  // The cursor stands just past the last column of its row (the row is full).
  virtual bool pastLineEnd() const = 0;
  virtual ScreenPosition cursorPosition() const = 0;
  // Moves the cursor to the cell (the column may be one past the last: the row is full).
  virtual void setCursor(ScreenPosition position) = 0;
  virtual void showCursor(CursorShape shape) = 0;
  virtual void hideCursor() = 0;
  virtual void ringBell() = 0;
  virtual void toggleFunctionKeyRow() = 0;
};

// Shows nothing: line entry with no screen to echo on.
class SilentLineView : public LineView {
 public:
  void writeSymbol(std::uint8_t) override {}
  void stepLeft() override {}
  bool pastLineEnd() const override { return false; }
  ScreenPosition cursorPosition() const override { return {}; }
  void setCursor(ScreenPosition) override {}
  void showCursor(CursorShape) override {}
  void hideCursor() override {}
  void ringBell() override {}
  void toggleFunctionKeyRow() override {}
};

}  // namespace quentale
