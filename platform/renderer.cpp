// The terminal renderer: a front buffer of what the terminal shows, the window of the frame
// it shows, and the shortest sequences that turn it into the frame (see the list of
// sequences in the header).
#include "platform/renderer.h"

#include <algorithm>
#include <string>

#include "platform/pc_glyphs.h"

namespace quentale {
namespace {

constexpr char kCsi[] = "\x1b[";

// The terminal numbers its eight colours black, red, green, yellow, blue, magenta, cyan,
// white; the PC palette has blue where the terminal has red, and so on.
constexpr int kTerminalColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The PC palette exactly, for true-colour terminals.
constexpr std::uint32_t kPalette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

std::string CUP(int row, int column) {
  if (row == 1 && column == 1) return std::string(kCsi) + "H";
  std::string sequence = kCsi + std::to_string(row);
  if (column != 1) sequence += ';' + std::to_string(column);
  return sequence + 'H';
}

// CUU, CUD, CUF, CUB: the count 1 is the default and is left out.
std::string relativeMove(int count, char final) {
  return (count == 1 ? std::string(kCsi) : kCsi + std::to_string(count)) + final;
}

void appendColour(std::string& parameters, bool trueColor, bool background, int colour) {
  if (!parameters.empty()) parameters += ';';
  if (trueColor) {
    std::uint32_t rgb = kPalette[colour];
    parameters += background ? "48;2;" : "38;2;";
    parameters += std::to_string(rgb >> 16) + ';' + std::to_string(rgb >> 8 & 0xFF) + ';' +
                  std::to_string(rgb & 0xFF);
  } else {
    // Colours 8-15 exist only as foregrounds, the bright forms 90-97.
    int base = background ? 40 : colour < 8 ? 30 : 90;
    parameters += std::to_string(base + kTerminalColour[colour & 7]);
  }
}

// The SGR that turns the terminal's attributes `from` (none: unknown, or the terminal's
// defaults) into `to`: only what differs, or everything after a reset.
std::string SGR(std::optional<std::uint8_t> from, std::uint8_t to, bool trueColor) {
  std::string parameters;
  bool reset = !from;
  if (reset) parameters = "0";
  std::uint8_t was = from.value_or(0);
  bool blink = to & 0x80;
  if (reset ? blink : blink != bool(was & 0x80)) parameters += reset ? ";5" : blink ? "5" : "25";
  if (reset || (was & 0x0F) != (to & 0x0F)) appendColour(parameters, trueColor, false, to & 0x0F);
  if (reset || (was & 0x70) != (to & 0x70)) appendColour(parameters, trueColor, true, to >> 4 & 7);
  return kCsi + parameters + 'm';
}

// A cell that shows a glyph; blanks and the codes shown as blanks are not text.
bool holdsText(const Frame& frame, int row) {
  for (int column = 1; column <= frame.width; ++column) {
    std::uint8_t code = frame.at(row, column).code;
    if (code != ' ' && code != 0 && code != 255) return true;
  }
  return false;
}

}  // namespace

Renderer::Renderer(ByteOutput& terminal, RendererOptions options)
    : terminal_(terminal), options_(options) {
  for (int code = 0; code < 256; ++code) {
    bool ascii = code >= 32 && code <= 126;
    bool blank = code == 0 || code == 255;
    glyphs_[code] = ascii || blank || options_.utf8 ? pcGlyphUtf8(static_cast<std::uint8_t>(code))
                                                    : std::string_view("?");
  }
}

Cell& Renderer::front(int row, int column) {
  return front_[static_cast<std::size_t>((row - 1) * view_.columns + (column - 1))];
}

Renderer::Viewport Renderer::viewportFor(const Frame& frame) const {
  Viewport view;
  view.rows = std::min(options_.terminalRows, frame.height);
  view.columns = std::min(options_.terminalColumns, frame.width);
  int cursorRow = std::clamp(frame.cursorRow, 1, frame.height);
  int cursorColumn = std::clamp(frame.cursorColumn, 1, frame.width);
  view.left = std::max(1, cursorColumn - view.columns + 1);
  if (view.rows < frame.height) {
    int bottom = cursorRow;
    for (int row = frame.height; row > cursorRow; --row) {
      if (holdsText(frame, row)) {
        bottom = row;
        break;
      }
    }
    view.top = std::clamp(bottom - view.rows + 1, 1, cursorRow);
  }
  return view;
}

const Cell& Renderer::shown(const Frame& frame, int row, int column) const {
  return frame.at(view_.top + row - 1, view_.left + column - 1);
}

int Renderer::textAreaBottom() const {
  return std::min(view_.rows, frameHeight_ - view_.top);
}

Renderer::Position Renderer::cursorOnTerminal(const Frame& frame) const {
  Viewport view = view_.rows > 0 ? view_ : viewportFor(frame);
  return {std::clamp(frame.cursorRow - view.top + 1, 1, view.rows),
          std::clamp(frame.cursorColumn - view.left + 1, 1, view.columns)};
}

// Takes the window the frame is to be shown in. A window of another size (the first frame,
// or after a resize) makes what is known worthless; one that moved does not: the front
// buffer holds what the terminal shows, wherever that came from in the frame.
void Renderer::adopt(const Frame& frame) {
  Viewport view = viewportFor(frame);
  if (frame.width != frameWidth_ || frame.height != frameHeight_ || view.rows != view_.rows ||
      view.columns != view_.columns) {
    front_.assign(static_cast<std::size_t>(view.rows * view.columns), Cell{});
    frontKnown_ = false;
  }
  frameWidth_ = frame.width;
  frameHeight_ = frame.height;
  view_ = view;
}

int Renderer::bottomMargin() const {
  return regionBottom_;  // unknown (0): no relative vertical move is safe
}

std::string Renderer::cheapestMove(int row, int column) const {
  std::string best = CUP(row, column);
  if (!cursor_.known) return best;

  // The horizontal part goes first: once it is done no wrap is pending.
  std::string across[4];
  int acrossCount = 0;
  if (!cursor_.pendingWrap && cursor_.column == column) across[acrossCount++] = "";
  across[acrossCount++] = column == 1 ? "\r" : '\r' + relativeMove(column - 1, 'C');
  if (!cursor_.pendingWrap && column > cursor_.column)
    across[acrossCount++] = relativeMove(column - cursor_.column, 'C');
  if (!cursor_.pendingWrap && column < cursor_.column) {
    int count = cursor_.column - column;
    across[acrossCount++] = relativeMove(count, 'D');
    if (count <= 4) across[acrossCount++] = std::string(static_cast<std::size_t>(count), '\b');
  }

  // CUU and CUD stop at the margins, so they serve only between rows inside them. LF also
  // moves to column 1 on terminals in newline mode, so it serves only a move to column 1;
  // on the bottom margin it would scroll.
  std::string down[3];
  int downCount = 0;
  int bottom = bottomMargin();
  if (row == cursor_.row) {
    down[downCount++].clear();
  } else if (cursor_.row <= bottom && row <= bottom) {
    bool below = row > cursor_.row;
    down[downCount++] =
        relativeMove(below ? row - cursor_.row : cursor_.row - row, below ? 'B' : 'A');
  }
  if (row == cursor_.row + 1 && column == 1 && cursor_.row < bottom)
    down[downCount++].assign(1, '\n');

  int bestAcross = -1, bestDown = -1;
  std::size_t bestSize = best.size();
  for (int a = 0; a < acrossCount; ++a)
    for (int d = 0; d < downCount; ++d)
      if (across[a].size() + down[d].size() < bestSize) {
        bestSize = across[a].size() + down[d].size();
        bestAcross = a;
        bestDown = d;
      }
  if (bestAcross < 0) return best;
  return across[bestAcross] + down[bestDown];
}

void Renderer::moveTo(int row, int column) {
  if (cursor_.known && !cursor_.pendingWrap && cursor_.row == row && cursor_.column == column)
    return;
  held_ += cheapestMove(row, column);
  cursor_ = {true, row, column, false};
}

// Gets the cursor to a cell about to be written. When `frontValid`, the cells between the
// cursor and that cell may be written again instead, if that is shorter than a move.
void Renderer::reach(int row, int column, bool frontValid) {
  if (cursor_.known && !cursor_.pendingWrap && cursor_.row == row && cursor_.column == column)
    return;
  if (frontValid && attribute_ && cursor_.known && !cursor_.pendingWrap && cursor_.row == row &&
      cursor_.column < column) {
    std::string move = cheapestMove(row, column);
    std::string again;
    bool usable = true;
    for (int c = cursor_.column; c < column && usable; ++c) {
      const Cell& shown = front(row, c);
      again += glyphs_[shown.code];
      usable = shown.attribute == *attribute_ && again.size() < move.size();
    }
    held_ += usable ? again : move;
    cursor_.column = column;
    return;
  }
  moveTo(row, column);
}

// Writing the terminal's last column leaves the cursor on it with the wrap pending; the
// wrap waits for the next character, which is never sent before an explicit CR or CUP.
void Renderer::advanceAfterGlyph() {
  if (cursor_.column >= options_.terminalColumns)
    cursor_.pendingWrap = true;
  else
    ++cursor_.column;
}

// The renderer draws in these modes and no other sequence it sends sets them; until it
// has set them, whatever was written before (a value echoed at start-up, another program
// while this one was stopped) may have left them otherwise.
void Renderer::setModes() {
  if (modesSet_) return;
  held_ += "\x1b\\\x0f\x1b(B";
  held_ += kCsi + std::string("4l");
  held_ += kCsi + std::string("?6l");
  modesSet_ = true;
}

void Renderer::setAttribute(std::uint8_t attribute) {
  if (attribute_ == attribute) return;
  held_ += SGR(attribute_, attribute, options_.trueColor);
  attribute_ = attribute;
}

void Renderer::setScrollingRegion(int bottom) {
  held_ += kCsi + std::string("1;") + std::to_string(bottom) + 'r';
  regionBottom_ = bottom;
  cursor_ = {true, 1, 1, false};  // DECSTBM homes the cursor
}

void Renderer::eraseDisplay(std::uint8_t attribute) {
  setModes();
  setAttribute(attribute);
  // The region is set here once, for the scrolls that follow the clear.
  int bottom = textAreaBottom();
  if (regionBottom_ != bottom && bottom >= 2) setScrollingRegion(bottom);
  held_ += kCsi + std::string("2J");  // the cursor stays where it is
  front_.assign(front_.size(), Cell{' ', attribute});
  frontKnown_ = true;
  eraseAttribute_ = attribute;
}

// A row that ends in a run of like blanks, several of them changed, is finished by EL in
// their colours. Only when the window ends at the terminal's last column: EL also colours
// the columns beyond it.
bool Renderer::eraseRowEnd(const Frame& frame, int row, int column, bool frontValid) {
  if (options_.terminalColumns != view_.columns) return false;
  int changed = 0;
  for (int c = column; c <= view_.columns; ++c)
    if (!frontValid || front(row, c) != shown(frame, row, c)) ++changed;
  if (changed < 4) return false;  // a few blanks are no longer than EL
  const Cell blank = shown(frame, row, column);
  reach(row, column, frontValid);
  setAttribute(blank.attribute);
  held_ += kCsi + std::string("K");
  for (int c = column; c <= view_.columns; ++c) front(row, c) = blank;
  return true;
}

// Row by row of the window; cells of a row beyond the terminal's last column are never
// sent, so nothing wraps.
void Renderer::drawCells(const Frame& frame) {
  setModes();
  const bool frontValid = frontKnown_;
  const int columns = view_.columns;
  for (int row = 1; row <= view_.rows; ++row) {
    // Where the run of blanks like the last cell's that closes the row begins.
    int blankFrom = columns + 1;
    const Cell last = shown(frame, row, columns);
    if (last.code == ' ') {
      blankFrom = columns;
      while (blankFrom > 1 && shown(frame, row, blankFrom - 1) == last) --blankFrom;
    }
    for (int column = 1; column <= columns; ++column) {
      const Cell& wanted = shown(frame, row, column);
      Cell& showing = front(row, column);
      if (frontValid && showing == wanted) continue;
      if (column >= blankFrom && eraseRowEnd(frame, row, column, frontValid)) break;
      reach(row, column, frontValid);
      setAttribute(wanted.attribute);
      held_ += glyphs_[wanted.code];
      showing = wanted;
      advanceAfterGlyph();
    }
  }
  frontKnown_ = true;
}

void Renderer::placeCursor(const Frame& frame) {
  Position cursor = cursorOnTerminal(frame);
  moveTo(cursor.row, cursor.column);
  if (!frame.cursorShape) {
    if (visibility_ != Visibility::Hidden) held_ += kCsi + std::string("?25l");
    visibility_ = Visibility::Hidden;
    return;
  }
  const CursorShape wanted = *frame.cursorShape;
  if (shape_ != wanted) held_ += kCsi + std::string(wanted == CursorShape::Block ? "1 q" : "3 q");
  shape_ = wanted;
  if (visibility_ != Visibility::Shown) held_ += kCsi + std::string("?25h");
  visibility_ = Visibility::Shown;
}

void Renderer::present(const Frame& frame) {
  adopt(frame);
  // A cursor that is to disappear goes before the drawing, not after it.
  if (!frame.cursorShape && visibility_ != Visibility::Hidden) {
    held_ += kCsi + std::string("?25l");
    visibility_ = Visibility::Hidden;
  }
  drawCells(frame);
  placeCursor(frame);
}

void Renderer::cleared(const Frame& frame, std::uint8_t attribute) {
  adopt(frame);
  eraseDisplay(attribute);
}

// The window stays where the frame before the scroll was presented: the terminal's rows
// that show the text area move up with it, and the row that comes into the window's last
// text row (new, or from below the window) is drawn at the next present.
void Renderer::scrolled(const Frame& frame, std::uint8_t attribute) {
  eraseAttribute_ = attribute;
  if (frame.width != frameWidth_ || frame.height != frameHeight_) adopt(frame);
  if (!frontKnown_) return;  // nothing known to move: the next present paints everything
  int bottom = textAreaBottom();
  if (bottom < 2) return;  // no region to scroll: the next present redraws the row
  if (regionBottom_ != bottom) setScrollingRegion(bottom);
  setAttribute(attribute);
  moveTo(bottom, 1);
  held_ += '\n';  // on the bottom margin: the region moves up, the new row in the background
  auto rowStart = [this](int row) { return front_.begin() + (row - 1) * view_.columns; };
  std::copy(rowStart(2), rowStart(bottom + 1), rowStart(1));
  std::fill(rowStart(bottom), rowStart(bottom + 1), Cell{' ', attribute});
}

void Renderer::bell() {
  held_ += '\a';
}

void Renderer::flush() {
  if (!held_.empty()) {
    terminal_.write(held_);
    held_.clear();
  }
  terminal_.flush();
}

void Renderer::repaint(const Frame& frame) {
  adopt(frame);
  cursor_.known = false;
  attribute_.reset();
  regionBottom_ = kRegionUnknown;
  visibility_ = Visibility::Unknown;
  shape_.reset();
  modesSet_ = false;
  eraseDisplay(eraseAttribute_);
  present(frame);
}

void Renderer::leave(const Frame& frame) {
  adopt(frame);
  // A terminal that never showed the screen keeps what it shows.
  if (frontKnown_) drawCells(frame);
  held_ += leaveSequence(frame);
  regionBottom_ = kWholeScreen;
  attribute_.reset();
  Position cursor = cursorOnTerminal(frame);
  cursor_ = {true, cursor.row, cursor.column, false};
  visibility_ = Visibility::Shown;
  shape_.reset();  // DECSCUSR 0: the terminal's default
  flush();
}

std::string Renderer::leaveSequence(const Frame& frame) const {
  std::string sequence = kCsi + std::string("r");  // also homes the cursor, placed again below
  sequence += kCsi + std::string("0m");
  Position cursor = cursorOnTerminal(frame);
  sequence += CUP(cursor.row, cursor.column);
  sequence += kCsi + std::string("?25h");
  sequence += kCsi + std::string("0 q");
  return sequence;
}

void Renderer::setTerminalSize(int rows, int columns) {
  options_.terminalRows = rows;
  options_.terminalColumns = columns;
  // A resized terminal may have moved the cursor, cut or reflowed the cells and reset the
  // scrolling region.
  cursor_.known = false;
  frontKnown_ = false;
  view_ = Viewport{};
  regionBottom_ = kRegionUnknown;
}

}  // namespace quentale
