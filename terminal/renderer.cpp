// The terminal renderer: a front buffer of what the terminal shows, the window of the frame
// it shows, and the shortest sequences that turn it into the frame (see the list of
// sequences in the header).
#include "terminal/renderer.h"

#include <algorithm>
#include <string>

#include "terminal/pc_glyphs.h"

namespace quentale {
namespace {

// The control functions the renderer sends, each spelt here once and named by its mnemonic
// (the list with their effects is in renderer.h). A count of 1, the default, is left out.
constexpr char kCsi[] = "\x1b[";
constexpr char BEL = '\a';
constexpr char BS = '\b';
constexpr char CR = '\r';
constexpr char LF = '\n';

std::string csi(std::string_view parameters, char final) {
  return kCsi + std::string(parameters) + final;
}
std::string count(int n) {
  return n == 1 ? std::string() : std::to_string(n);
}

std::string CUP(int row, int column) {
  if (row == 1 && column == 1) return csi("", 'H');
  return csi(std::to_string(row) + (column != 1 ? ';' + std::to_string(column) : ""), 'H');
}
std::string CUU(int n) {
  return csi(count(n), 'A');
}
std::string CUD(int n) {
  return csi(count(n), 'B');
}
std::string CUF(int n) {
  return csi(count(n), 'C');
}
std::string CUB(int n) {
  return csi(count(n), 'D');
}
std::string ICH(int n) {
  return csi(count(n), '@');
}
std::string DCH(int n) {
  return csi(count(n), 'P');
}
// ED and EL: 0 from the cursor to the end (the default, left out), 2 the whole display.
std::string ED(int mode) {
  return csi(mode == 0 ? "" : std::to_string(mode), 'J');
}
std::string EL() {
  return csi("", 'K');
}
// The scrolling region from `top` to `bottom`; with no rows given, the whole screen.
std::string DECSTBM(int top, int bottom) {
  return csi(std::to_string(top) + ';' + std::to_string(bottom), 'r');
}
std::string DECSTBM() {
  return csi("", 'r');
}
std::string SGR(std::string_view parameters) {
  return csi(parameters, 'm');
}
std::string DECTCEM(bool shown) {
  return csi("?25", shown ? 'h' : 'l');
}
std::string DECSCUSR(int shape) {
  return csi(std::to_string(shape) + ' ', 'q');
}
// Insert mode off (replace mode), origin mode off.
std::string IRM(bool insert) {
  return csi("4", insert ? 'h' : 'l');
}
std::string DECOM(bool origin) {
  return csi("?6", origin ? 'h' : 'l');
}
// ST ends a control string; SI puts G0 in use; SCS ESC ( B makes G0 the ASCII set.
constexpr std::string_view ST = "\x1b\\";
constexpr std::string_view SI = "\x0f";
constexpr std::string_view SCS_G0_ASCII = "\x1b(B";

// The terminal numbers its eight colours black, red, green, yellow, blue, magenta, cyan,
// white; the PC palette has blue where the terminal has red, and so on.
constexpr int kTerminalColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The PC palette exactly, for true-colour terminals.
constexpr std::uint32_t kPalette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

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
std::string attributeChange(std::optional<std::uint8_t> from, std::uint8_t to, bool trueColor) {
  std::string parameters;
  bool reset = !from;
  if (reset) parameters = "0";
  std::uint8_t was = from.value_or(0);
  bool blink = to & 0x80;
  if (reset ? blink : blink != bool(was & 0x80)) parameters += reset ? ";5" : blink ? "5" : "25";
  if (reset || (was & 0x0F) != (to & 0x0F)) appendColour(parameters, trueColor, false, to & 0x0F);
  if (reset || (was & 0x70) != (to & 0x70)) appendColour(parameters, trueColor, true, to >> 4 & 7);
  return SGR(parameters);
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

Renderer::Renderer(ByteOutput& terminal, RendererOptions options, RestoreKeeper keepRestoreBytes)
    : terminal_(terminal),
      options_(options),
      restoreKeeper_(std::move(keepRestoreBytes)),
      modesSet_(!options.writtenBefore) {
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

const Cell& Renderer::front(int row, int column) const {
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
  across[acrossCount++] = column == 1 ? std::string(1, CR) : CR + CUF(column - 1);
  if (!cursor_.pendingWrap && column > cursor_.column)
    across[acrossCount++] = CUF(column - cursor_.column);
  if (!cursor_.pendingWrap && column < cursor_.column) {
    int count = cursor_.column - column;
    across[acrossCount++] = CUB(count);
    if (count <= 4) across[acrossCount++] = std::string(static_cast<std::size_t>(count), BS);
  }

  // CUU and CUD stop at the margins, so they serve only between rows inside them. LF also
  // moves to column 1 on terminals in newline mode, so it serves only a move to column 1;
  // on the bottom margin it would scroll, so only rows down to it are reached by LFs.
  std::string down[3];
  int downCount = 0;
  int bottom = bottomMargin();
  if (row == cursor_.row) {
    down[downCount++].clear();
  } else if (cursor_.row <= bottom && row <= bottom) {
    bool below = row > cursor_.row;
    down[downCount++] = below ? CUD(row - cursor_.row) : CUU(cursor_.row - row);
  }
  if (column == 1 && row > cursor_.row && row <= bottom)
    down[downCount++].assign(static_cast<std::size_t>(row - cursor_.row), LF);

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
  reach(row, column, false);
}

// The cheapest way to a cell: a move, or writing again the known cells before it, from the
// cursor on its row or from the row's first column, where they are in the colours set.
std::string Renderer::pathTo(int row, int column, bool frontValid) const {
  std::string best = cheapestMove(row, column);
  if (!frontValid || !attribute_ || !cursor_.known) return best;
  auto writeAgain = [&](int from, std::string bytes) {
    for (int c = from; c < column; ++c) {
      const Cell& shown = front(row, c);
      if (shown.attribute != *attribute_) return;
      bytes += glyphs_[shown.code];
      if (bytes.size() >= best.size()) return;
    }
    best = std::move(bytes);
  };
  if (!cursor_.pendingWrap && cursor_.row == row && cursor_.column < column)
    writeAgain(cursor_.column, "");
  if (column > 1) writeAgain(1, cheapestMove(row, 1));
  return best;
}

// Gets the cursor to a cell. When `frontValid`, the cells on the way may be written again
// instead of a move (see pathTo).
void Renderer::reach(int row, int column, bool frontValid) {
  if (cursor_.known && !cursor_.pendingWrap && cursor_.row == row && cursor_.column == column)
    return;
  held_ += pathTo(row, column, frontValid);
  cursor_ = {true, row, column, false};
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
  held_ += ST;
  held_ += SI;
  held_ += SCS_G0_ASCII;
  held_ += IRM(false);
  held_ += DECOM(false);
  modesSet_ = true;
}

// Without colours the attribute is only followed, never sent: the terminal's own colours
// stand for every one, and what is drawn or erased in one matches every other.
void Renderer::setAttribute(std::uint8_t attribute) {
  if (attribute_ == attribute) return;
  if (options_.colours) held_ += attributeChange(attribute_, attribute, options_.trueColor);
  attribute_ = attribute;
}

void Renderer::setScrollingRegion(int bottom) {
  held_ += DECSTBM(1, bottom);
  regionBottom_ = bottom;
  cursor_ = {true, 1, 1, false};  // DECSTBM homes the cursor
}

void Renderer::eraseDisplay(std::uint8_t attribute) {
  setModes();
  setAttribute(attribute);
  // The region is set here once, for the scrolls that follow the clear.
  int bottom = textAreaBottom();
  if (regionBottom_ != bottom && bottom >= 2) setScrollingRegion(bottom);
  held_ += ED(2);  // the cursor stays where it is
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
  held_ += EL();
  for (int c = column; c <= view_.columns; ++c) front(row, c) = blank;
  return true;
}

// From a cell on, the rest of the window all blanks in one colour, several of them changed:
// ED in those colours. Only on a terminal of the window's size: ED also colours the columns
// and rows beyond it.
bool Renderer::eraseDisplayEnd(const Frame& frame, int row, int column, bool frontValid) {
  if (options_.terminalColumns != view_.columns || options_.terminalRows != view_.rows)
    return false;
  const Cell blank{' ', shown(frame, view_.rows, view_.columns).attribute};
  int changed = 0;
  for (int r = row; r <= view_.rows; ++r)
    for (int c = r == row ? column : 1; c <= view_.columns; ++c) {
      if (shown(frame, r, c) != blank) return false;
      if (!frontValid || front(r, c) != blank) ++changed;
    }
  if (changed < 4) return false;  // a few blanks are no longer than ED
  reach(row, column, frontValid);
  setAttribute(blank.attribute);
  held_ += ED(0);
  for (int r = row; r <= view_.rows; ++r)
    for (int c = r == row ? column : 1; c <= view_.columns; ++c) front(r, c) = blank;
  return true;
}

// The bytes of a move along `row` from column `from` to column `to` while the row shows
// `cells` (column c at c - 1) and the colours set are `pen`, found as pathTo finds them: a
// relative move, CR with CUF, CUP, or the cells on the way written again. `from` past the
// last column stands for a wrap pending there, which only CR or CUP ends.
int Renderer::stepCost(int row, int from, int to, const std::vector<Cell>& cells,
                       std::optional<std::uint8_t> pen) const {
  const bool pending = from > view_.columns;
  if (from == to && !pending) return 0;
  auto size = [](std::string_view bytes) { return static_cast<int>(bytes.size()); };
  int best = std::min(size(CUP(row, to)), 1 + (to == 1 ? 0 : size(CUF(to - 1))));
  if (!pending && to > from) best = std::min(best, size(CUF(to - from)));
  if (!pending && to < from) {
    best = std::min(best, size(CUB(from - to)));
    if (from - to <= 4) best = std::min(best, from - to);  // BS
  }
  auto writeAgain = [&](int start, int cost) {
    for (int c = start; c < to && cost < best; ++c) {
      const Cell& cell = cells[static_cast<std::size_t>(c - 1)];
      if (!pen || cell.attribute != *pen) return;
      cost += size(glyphs_[cell.code]);
    }
    best = std::min(best, cost);
  };
  if (!pending && from < to) writeAgain(from, 0);
  if (to > 1) writeAgain(1, 1);  // after a CR
  return best;
}

// The bytes drawCells takes for the row with the cursor at column `from` of it, were the
// terminal to show `showing` there (column c at c - 1): the way to each changed cell and its
// glyph, EL for a changed run of blanks that ends the row, and the way back to the cursor
// when it rests on the row (`cursorColumn`, else 0). Colour changes are left out.
int Renderer::drawCost(const Frame& frame, int row, int from, std::vector<Cell> showing,
                       int cursorColumn) const {
  const int columns = view_.columns;
  const Cell last = shown(frame, row, columns);
  int blankFrom = columns + 1;
  if (last.code == ' ')
    for (blankFrom = columns; blankFrom > 1 && shown(frame, row, blankFrom - 1) == last;)
      --blankFrom;
  auto cell = [&](int column) -> Cell& { return showing[static_cast<std::size_t>(column - 1)]; };
  std::optional<std::uint8_t> pen = attribute_;
  int cost = 0;
  int at = from;  // the cursor; past the last column when a wrap is pending
  for (int column = 1; column <= columns; ++column) {
    const Cell& wanted = shown(frame, row, column);
    if (cell(column) == wanted) continue;
    int changed = 0;
    for (int c = column; column >= blankFrom && c <= columns; ++c)
      if (cell(c) != shown(frame, row, c)) ++changed;
    cost += stepCost(row, at, column, showing, pen);
    pen = wanted.attribute;
    if (changed >= 4) {  // EL, which leaves the cursor where it begins
      cost += 3;
      for (int c = column; c <= columns; ++c) cell(c) = last;
      at = column;
      break;
    }
    cost += static_cast<int>(glyphs_[wanted.code].size());
    cell(column) = wanted;
    at = column + 1;
  }
  if (cursorColumn > 0) cost += stepCost(row, at, cursorColumn, showing, pen);
  return cost;
}

namespace {

// A row of cells after `shift` cells are put in at column `at` (ICH, shift > 0) or taken out
// there (DCH, shift < 0): the cells from `at` on move, those pushed off the end are lost, and
// `blank` comes in.
std::vector<Cell> shiftedRow(const std::vector<Cell>& cells, int at, int shift, Cell blank) {
  std::vector<Cell> shifted(cells);
  const int columns = static_cast<int>(cells.size());
  for (int column = at; column <= columns; ++column) {
    const int from = column - shift;
    shifted[static_cast<std::size_t>(column - 1)] =
        from >= at && from <= columns ? cells[static_cast<std::size_t>(from - 1)] : blank;
  }
  return shifted;
}

}  // namespace

// An answer edited in the middle: the row's cells from the edit on moved by a few columns,
// with a few new ones. ICH or DCH moves them on the terminal when that takes fewer bytes
// than drawing. The edit need not be where the row first differs: a character taken out of
// a run of like ones changes only the row's end, yet DCH inside the run, where the cursor
// is, does it. So the cells are moved at the first change, at either cursor, or where a DCH
// starts to leave the row as the frame has it. Only where the window is the whole row up to
// the terminal's edge, so that what moves is exactly the frame's row and nothing beyond it.
// Gives the column from which the row is to be drawn.
int Renderer::shiftRow(const Frame& frame, int row, int first) {
  const int columns = view_.columns;
  if (!attribute_ || view_.left != 1 || columns != frameWidth_ ||
      options_.terminalColumns != columns)
    return first;
  const Cell blank{' ', *attribute_};
  const Position cursor = cursorOnTerminal(frame);
  const int cursorColumn = cursor.row == row ? cursor.column : 0;
  const int terminalColumn =
      cursor_.known && !cursor_.pendingWrap && cursor_.row == row ? cursor_.column : 0;
  std::vector<Cell> showing;
  for (int c = 1; c <= columns; ++c) showing.push_back(front(row, c));
  // A row the terminal shows blank moves into itself: nothing to win, and every row of a
  // screen drawn after a clear is one, so the search is not made for them.
  if (std::all_of(showing.begin(), showing.end(), [&](const Cell& c) { return c == blank; }))
    return first;
  auto wayTo = [&](int column) { return static_cast<int>(pathTo(row, column, true).size()); };
  int best = wayTo(first) + drawCost(frame, row, first, showing, cursorColumn);
  int bestShift = 0, bestAt = first;
  constexpr int kLongestShift = 16;  // the most characters an edit puts in or takes out
  for (int shift = -kLongestShift; shift <= kLongestShift; ++shift) {
    if (shift == 0) continue;
    const int magnitude = shift < 0 ? -shift : shift;
    // The leftmost column a DCH can start at and leave the cells up to `first` as they are.
    int unchanged = first;
    while (shift < 0 && unchanged > 1) {
      const int from = unchanged - 1 + magnitude;
      const Cell moved = from <= columns ? showing[static_cast<std::size_t>(from - 1)] : blank;
      if (moved != shown(frame, row, unchanged - 1)) break;
      --unchanged;
    }
    const int sequence = static_cast<int>((shift > 0 ? ICH(magnitude) : DCH(magnitude)).size());
    for (int at : {first, cursorColumn, terminalColumn, unchanged}) {
      if (at < 1 || at > first || magnitude > columns - at + 1) continue;
      const int cost =
          wayTo(at) + sequence +
          drawCost(frame, row, at, shiftedRow(showing, at, shift, blank), cursorColumn);
      if (cost < best) {
        best = cost;
        bestShift = shift;
        bestAt = at;
      }
    }
  }
  if (bestShift == 0) return first;
  reach(row, bestAt, true);
  const int magnitude = bestShift < 0 ? -bestShift : bestShift;
  held_ += bestShift > 0 ? ICH(magnitude) : DCH(magnitude);
  showing = shiftedRow(showing, bestAt, bestShift, blank);
  for (int c = bestAt; c <= columns; ++c) front(row, c) = showing[static_cast<std::size_t>(c - 1)];
  return bestAt;
}

// Row by row of the window; cells of a row beyond the terminal's last column are never
// sent, so nothing wraps.
void Renderer::drawCells(const Frame& frame) {
  setModes();
  const bool frontValid = frontKnown_;
  const int columns = view_.columns;
  for (int row = 1; row <= view_.rows; ++row) {
    int first = 1;
    while (frontValid && first <= columns && front(row, first) == shown(frame, row, first)) ++first;
    if (first > columns) continue;
    if (eraseDisplayEnd(frame, row, first, frontValid)) break;
    if (frontValid) first = shiftRow(frame, row, first);
    // Where the run of blanks like the last cell's that closes the row begins.
    int blankFrom = columns + 1;
    const Cell last = shown(frame, row, columns);
    if (last.code == ' ') {
      blankFrom = columns;
      while (blankFrom > 1 && shown(frame, row, blankFrom - 1) == last) --blankFrom;
    }
    for (int column = first; column <= columns; ++column) {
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
  reach(cursor.row, cursor.column, frontKnown_);
  if (!frame.cursorShape) {
    if (visibility_ == Visibility::Hidden) return;
    if (visibility_ == flushedVisibility_)
      hideAtStart_ = true;  // nothing of this flush has shown it
    else
      held_ += DECTCEM(false);
    visibility_ = Visibility::Hidden;
    return;
  }
  if (hideAtStart_) {
    hideAtStart_ = false;
    visibility_ = flushedVisibility_;
  }
  const CursorShape wanted = *frame.cursorShape;
  if (shape_ != wanted) held_ += DECSCUSR(wanted == CursorShape::Block ? 1 : 3);
  shape_ = wanted;
  if (visibility_ != Visibility::Shown) held_ += DECTCEM(true);
  visibility_ = Visibility::Shown;
}

void Renderer::present(const Frame& frame) {
  adopt(frame);
  drawCells(frame);
  placeCursor(frame);
  keepRestoreBytes(frame);
}

void Renderer::cleared(const Frame& frame, std::uint8_t attribute) {
  adopt(frame);
  eraseDisplay(attribute);
  keepRestoreBytes(frame);
}

// The frame before the scroll is presented first, so that the terminal's rows that show
// the text area move up with the cells. The window stays where it was: the row that comes
// into its last text row (new, or from below the window) is drawn at the next present.
void Renderer::scrolling(const Frame& frame, std::uint8_t attribute) {
  present(frame);
  eraseAttribute_ = attribute;
  int bottom = textAreaBottom();
  if (bottom < 2) return;  // no region to scroll: the next present redraws the row
  if (regionBottom_ != bottom) setScrollingRegion(bottom);
  setAttribute(attribute);
  moveTo(bottom, 1);
  held_ += LF;  // on the bottom margin: the region moves up, the new row in the background
  auto rowStart = [this](int row) { return front_.begin() + (row - 1) * view_.columns; };
  std::copy(rowStart(2), rowStart(bottom + 1), rowStart(1));
  std::fill(rowStart(bottom), rowStart(bottom + 1), Cell{' ', attribute});
}

void Renderer::bell() {
  held_ += BEL;
}

// A flush too long to be sure the terminal takes it in one piece hides a cursor it leaves
// shown while it draws.
constexpr std::size_t kShownAtOnce = 4096;

void Renderer::flush() {
  if (hideAtStart_) {
    held_.insert(0, DECTCEM(false));
    hideAtStart_ = false;
  } else if (flushedVisibility_ != Visibility::Hidden && visibility_ == Visibility::Shown &&
             held_.size() > kShownAtOnce) {
    held_.insert(0, DECTCEM(false));
    // Unless the flush shows the cursor at its end already.
    if (flushedVisibility_ == Visibility::Shown) held_ += DECTCEM(true);
  }
  flushedVisibility_ = visibility_;
  terminal_.writeAndFlush(held_);
  held_.clear();
}

void Renderer::repaint(const Frame& frame) {
  adopt(frame);
  cursor_.known = false;
  attribute_.reset();
  regionBottom_ = kRegionUnknown;
  visibility_ = Visibility::Unknown;
  hideAtStart_ = false;
  if (held_.empty()) flushedVisibility_ = Visibility::Unknown;
  shape_.reset();
  modesSet_ = false;
  eraseDisplay(eraseAttribute_);
  present(frame);
}

void Renderer::restore(const Frame& frame) {
  adopt(frame);
  // A terminal that never showed the screen keeps what it shows.
  if (frontKnown_) drawCells(frame);
  if (hideAtStart_) {  // the restore bytes show it
    hideAtStart_ = false;
    visibility_ = flushedVisibility_;
  }
  held_ += restoreBytes(cursorOnTerminal(frame), visibility_ == Visibility::Shown);
  regionBottom_ = kWholeScreen;
  attribute_.reset();
  Position cursor = cursorOnTerminal(frame);
  cursor_ = {true, cursor.row, cursor.column, false};
  visibility_ = Visibility::Shown;
  shape_.reset();  // the shape found, which may be either, or the terminal's default
  flush();
}

std::string Renderer::restoreSequence(const Frame& frame) const {
  return restoreBytes(cursorOnTerminal(frame), false);
}

void Renderer::setCursorShapeFound(std::uint8_t shape) {
  options_.cursorShapeFound = shape;
  if (restoreKeeper_ && restoreCursor_) restoreKeeper_(restoreBytes(*restoreCursor_, false));
}

void Renderer::keepRestoreBytes(const Frame& frame) {
  if (!restoreKeeper_) return;
  const Position cursor = cursorOnTerminal(frame);
  if (restoreCursor_ == cursor) return;
  restoreCursor_ = cursor;
  restoreKeeper_(restoreBytes(cursor, false));
}

std::string Renderer::restoreBytes(Position cursor, bool cursorShown) const {
  std::string sequence = DECSTBM();  // also homes the cursor, placed again below
  if (options_.colours) sequence += SGR("0");
  sequence += CUP(cursor.row, cursor.column);
  if (!cursorShown) sequence += DECTCEM(true);
  sequence += DECSCUSR(options_.cursorShapeFound);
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
