// What the screen holds, as the display sees it: character cells with colour attributes,
// and the cursor.
#pragma once

#include <cstdint>
#include <optional>

namespace quentale {

// A character code (0-255, shown as the PC character set's glyph) and its attribute:
// foreground in bits 0-3, background in bits 4-6, blink in bit 7.
struct Cell {
  std::uint8_t code = ' ';
  std::uint8_t attribute = 0x07;
  friend constexpr bool operator==(Cell, Cell) = default;
};

// The shapes of the cursor while it is shown: overwrite mode's thin underline, and insert
// mode's block. Terminals offer no block over half the cell, so the block fills the cell.
enum class CursorShape { Underline, Block };

// A view of the whole screen. `cells` holds width * height cells, row by row from the top.
// The cursor is 1-based; its column is at most `width` (a full line shows it on the last
// column).
struct Frame {
  int width = 80;
  int height = 25;
  const Cell* cells = nullptr;
  int cursorRow = 1;
  int cursorColumn = 1;
  std::optional<CursorShape> cursorShape;  // none while the cursor is hidden

  const Cell& at(int row, int column) const { return cells[(row - 1) * width + (column - 1)]; }
};

// Where the screen is shown. The screen reports its clears, scrolls and bells as they
// happen, so the display can use the terminal's own clearing and scrolling, and presents the
// whole frame before every wait for a key and at the end.
class Display {
 public:
  virtual ~Display() = default;
  // The cells changed somewhere; show the frame (bytes may be held until `flush`).
  virtual void present(const Frame& frame) = 0;
  // The whole screen was just cleared to blanks in `attribute`.
  virtual void cleared(const Frame& frame, std::uint8_t attribute) = 0;
  // Rows 1 to height-1 are about to scroll up by one, the new bottom text row blank in
  // `attribute`: the display shows `frame`, the cells before the scroll, then scrolls what
  // it shows.
  virtual void scrolling(const Frame& frame, std::uint8_t attribute) = 0;
  virtual void bell() = 0;
  // Sends everything held, in one write.
  virtual void flush() = 0;
  // Forgets what the terminal shows and paints the whole frame again.
  virtual void repaint(const Frame& frame) = 0;
  // Restores the terminal: scrolling region and attributes reset, the cursor at the frame's
  // cursor, visible, in the terminal's default shape; flushed.
  virtual void restore(const Frame& frame) = 0;
};

}  // namespace quentale
