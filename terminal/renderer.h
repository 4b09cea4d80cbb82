// The terminal renderer: shows the console's frames on an ECMA-48 terminal with the usual DEC
// private modes, on its normal screen, sending only what differs from what it already shows.
// A terminal smaller than the frame shows a window onto it, each frame row on a row of its
// own, cut at the terminal's edge, never wrapped.
//
// Sequences it sends (ESC is \x1b, CSI is ESC [):
//   BEL      \a              the bell
//   BS       \b              cursor one column left
//   CR       \r              cursor to column 1; ends a pending wrap
//   LF       \n              cursor one row down; on the bottom margin it scrolls the region up
//   CUU/CUD  CSI n A, CSI n B  cursor n rows up, down (only between the margins)
//   CUF/CUB  CSI n C, CSI n D  cursor n columns right, left
//   ICH/DCH  CSI n @, CSI n P  n blank cells put in at the cursor, n cells taken out there: the
//                            rest of the row moves right (cells pushed off its end are lost) or
//                            left (blanks come in at its end, in the current background)
//   CUP      CSI r;c H       cursor to row r, column c (CSI r H: column 1; CSI H: home)
//   ED       CSI 2 J, CSI J  erase the whole display, or from the cursor to its end, in the
//                            current background
//   EL       CSI K           erase to the end of the line in the current background
//   DECSTBM  CSI t;b r       scrolling region rows t to b, cursor home; CSI r: the whole screen
//   SGR      CSI ... m       0 reset; 5, 25 blink on, off; 30-37, 90-97 foreground; 40-47
//                            background; 38;2;r;g;b, 48;2;r;g;b true-colour fore-, background
//   DECTCEM  CSI ? 25 h/l    show, hide the cursor
//   DECSCUSR CSI n SP q      cursor shape: 1 blinking block, 3 blinking underline; at the
//                            end the shape found at start-up (0 the terminal's default)
// and before each repaint, and before the first frame when something was written on the
// terminal ahead of it, for what that output may have changed:
//   ST       ESC \           ends a control string left open
//   SI, SCS  \x0f, ESC ( B   the ASCII set in G0, and G0 in use
//   IRM      CSI 4 l         replace mode: a character takes its cell, moving nothing
//   DECOM    CSI ? 6 l       CUP counts from the screen's corner, not the region's
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/byte_streams.h"
#include "terminal/frame.h"

namespace quentale {

struct RendererOptions {
  bool trueColor = false;    // the exact palette through SGR 38;2 and 48;2
  bool utf8 = true;          // the locale is UTF-8: glyphs outside ASCII as themselves, else "?"
  int terminalColumns = 80;  // the terminal's size, which may be smaller than the frame's
  int terminalRows = 25;
  // Something was written on the terminal before the first frame (a value echoed at
  // start-up): its modes must be set again. Without that the terminal is taken in the
  // modes its user's shell shows its own lines in, which are the ones the renderer needs.
  bool writtenBefore = true;
  bool colours = true;  // false: no SGR at all, the terminal's own colours throughout
  // The cursor's shape given back at the end, as DECSCUSR numbers it: the one the terminal
  // reported at start-up, or 0, the terminal's default, when it reported none.
  std::uint8_t cursorShapeFound = 0;
};

// Frames are at least 3 rows high, so the text area (all rows but the last) can be a
// scrolling region. Columns beyond the frame's width are never written: they take colour
// only from clearing and scrolling (back colour erase), so they match the screen's background.
//
// On a terminal with fewer columns or rows than the frame, a window of the terminal's size
// shows part of the frame, recomputed at every present from the cursor and the cells: it
// always holds the cursor; it starts at column 1 and lies only as far right as the cursor
// needs; it ends at the lowest row that holds text or the cursor (the function-key row too,
// when its labels are shown), or higher when the cursor is further up.
class Renderer : public Display {
 public:
  // `keepRestoreBytes` is given restoreSequence's bytes at the start and again whenever they
  // change, for whoever must send them without the renderer (a signal handler).
  using RestoreKeeper = std::function<void(std::string_view)>;
  Renderer(ByteOutput& terminal, RendererOptions options, RestoreKeeper keepRestoreBytes = {});

  // Sends what differs from what the terminal shows (everything when that is not known),
  // then places the cursor and sets its visibility and shape.
  void present(const Frame& frame) override;
  // SGR, the scrolling region when not set, ED 2.
  void cleared(const Frame& frame, std::uint8_t attribute) override;
  // The frame presented, then LF on the bottom margin of the text area, in `attribute`
  // (back colour erase).
  void scrolling(const Frame& frame, std::uint8_t attribute) override;
  void bell() override;
  void flush() override;
  // Forgets what the terminal shows, clears it in the colours of the last clear or scroll,
  // and paints the frame.
  void repaint(const Frame& frame) override;
  // Shows the frame's cells (when the terminal ever showed any), then sends
  // `restoreSequence`, flushed.
  void restore(const Frame& frame) override;
  // The bytes that restore the terminal with the cursor where the terminal shows the
  // frame's cursor (inside the terminal when it is smaller): scrolling region reset, SGR 0,
  // the cursor placed, shown, in the shape found at start-up. A signal handler can write
  // them as they are.
  std::string restoreSequence(const Frame& frame) const;
  // The terminal reported its cursor's shape after the renderer was made: the restore bytes
  // give that one back (and are kept again when they were kept before).
  void setCursorShapeFound(std::uint8_t shape);

  // The terminal's size changed (after a resize; a repaint must follow).
  void setTerminalSize(int rows, int columns);

 private:
  enum class Visibility { Unknown, Hidden, Shown };

  // Where the terminal's cursor is. Writing the terminal's last column leaves it there with a
  // wrap pending: the next character would go to the next row first, and terminals differ in
  // how relative moves treat that state, so only CR or CUP may follow. A wrap is pending
  // only while cells are drawn: every present ends with the cursor placed.
  struct TerminalCursor {
    bool known = false;
    int row = 1;
    int column = 1;
    bool pendingWrap = false;
  };

  // The part of the frame the terminal shows: the frame's cell at `top`, `left` stands on
  // the terminal's first row and column, and `rows` by `columns` cells are shown. The whole
  // frame, from 1, 1, when the terminal is large enough.
  struct Viewport {
    int top = 1;
    int left = 1;
    int rows = 0;
    int columns = 0;
  };
  struct Position {
    int row;
    int column;
    friend bool operator==(Position, Position) = default;
  };

  Viewport viewportFor(const Frame& frame) const;
  // The frame's cell that the terminal shows at `row`, `column` of the viewport.
  const Cell& shown(const Frame& frame, int row, int column) const;
  // The terminal's last row that shows a row of the text area.
  int textAreaBottom() const;
  Position cursorOnTerminal(const Frame& frame) const;
  void adopt(const Frame& frame);
  void setModes();
  void drawCells(const Frame& frame);
  bool eraseRowEnd(const Frame& frame, int row, int column, bool frontValid);
  bool eraseDisplayEnd(const Frame& frame, int row, int column, bool frontValid);
  int shiftRow(const Frame& frame, int row, int first);
  int drawCost(const Frame& frame, int row, int from, std::vector<Cell> showing,
               int cursorColumn) const;
  int stepCost(int row, int from, int to, const std::vector<Cell>& cells,
               std::optional<std::uint8_t> pen) const;
  void reach(int row, int column, bool frontValid);
  std::string pathTo(int row, int column, bool frontValid) const;
  std::string cheapestMove(int row, int column) const;
  void moveTo(int row, int column);
  void advanceAfterGlyph();
  void setAttribute(std::uint8_t attribute);
  void setScrollingRegion(int bottom);
  void eraseDisplay(std::uint8_t attribute);
  void placeCursor(const Frame& frame);
  Cell& front(int row, int column);
  const Cell& front(int row, int column) const;
  int bottomMargin() const;
  std::string restoreBytes(Position cursor, bool cursorShown) const;
  // Gives the keeper the restore bytes when the cursor's cell on the terminal has moved.
  void keepRestoreBytes(const Frame& frame);

  ByteOutput& terminal_;
  RendererOptions options_;
  RestoreKeeper restoreKeeper_;
  std::optional<Position> restoreCursor_;  // where the bytes last kept put the cursor
  std::string_view glyphs_[256];
  // Everything sent at the next flush: the one buffer the terminal's bytes pass through.
  std::string held_;

  // What the terminal shows, as far as it is known. Invariant: once the bytes held are
  // sent, `front_` (when `frontKnown_`) holds exactly the cells the terminal shows in its
  // first `view_.rows` rows and `view_.columns` columns, in terminal order.
  int frameWidth_ = 0;
  int frameHeight_ = 0;
  Viewport view_;  // the one of the last present (a scroll keeps it)
  std::vector<Cell> front_;
  bool frontKnown_ = false;
  TerminalCursor cursor_;
  std::optional<std::uint8_t> attribute_;  // the SGR state; none after SGR 0 or when unknown
  // The scrolling region's bottom row (its top is row 1): kRegionUnknown, or
  // kWholeScreen once the region is reset.
  static constexpr int kRegionUnknown = 0;
  static constexpr int kWholeScreen = INT_MAX;
  int regionBottom_ = kRegionUnknown;
  // The cursor's visibility once the bytes held are sent, and when the bytes held began. The
  // bytes of a flush reach the terminal in one write, which it shows at once: the cursor's
  // look is sent for where the flush leaves it, and a cursor hidden by the end of the flush
  // is hidden at its start (`hideAtStart_`), before anything it draws.
  Visibility visibility_ = Visibility::Unknown;
  Visibility flushedVisibility_ = Visibility::Unknown;
  bool hideAtStart_ = false;
  // The shape the terminal gives its cursor; none when unknown, or when it is the
  // terminal's own default, which may be either.
  std::optional<CursorShape> shape_;
  bool modesSet_ = false;
  std::uint8_t eraseAttribute_ = 0x07;  // the colours of the last clear or scroll
};

}  // namespace quentale
