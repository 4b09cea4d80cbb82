// The terminal renderer: a front buffer of what the terminal shows, and the shortest
// sequences that turn it into the frame (see the list of sequences in the header).
#include "platform/renderer.h"

#include <algorithm>
#include <climits>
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
  return front_[static_cast<std::size_t>((row - 1) * width_ + (column - 1))];
}

// A frame of another size (the first one, or after a resize) makes what is known worthless.
void Renderer::adopt(const Frame& frame) {
  if (frame.width == width_ && frame.height == height_) return;
  width_ = frame.width;
  height_ = frame.height;
  front_.assign(static_cast<std::size_t>(width_ * height_), Cell{});
  frontKnown_ = false;
  if (region_ == Region::TextArea) region_ = Region::Unknown;
}

int Renderer::bottomMargin() const {
  switch (region_) {
    case Region::TextArea:
      return height_ - 1;
    case Region::WholeScreen:
      return INT_MAX;  // the terminal's last row, at or below the frame's
    case Region::Unknown:
      break;
  }
  return 0;  // no relative vertical move is safe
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

void Renderer::setTextAreaRegion() {
  held_ += kCsi + std::string("1;") + std::to_string(height_ - 1) + 'r';
  region_ = Region::TextArea;
  cursor_ = {true, 1, 1, false};  // DECSTBM homes the cursor
}

void Renderer::eraseDisplay(std::uint8_t attribute) {
  setModes();
  setAttribute(attribute);
  if (region_ != Region::TextArea) setTextAreaRegion();
  held_ += kCsi + std::string("2J");  // the cursor stays where it is
  front_.assign(front_.size(), Cell{' ', attribute});
  frontKnown_ = true;
  eraseAttribute_ = attribute;
}

// A row that ends in a run of like blanks, several of them changed, is finished by EL in
// their colours. Only when the terminal is as wide as the frame: EL also colours the
// columns beyond it.
bool Renderer::eraseRowEnd(const Frame& frame, int row, int column, bool frontValid) {
  if (options_.terminalColumns != width_) return false;
  int changed = 0;
  for (int c = column; c <= width_; ++c)
    if (!frontValid || front(row, c) != frame.at(row, c)) ++changed;
  if (changed < 4) return false;  // a few blanks are no longer than EL
  const Cell blank = frame.at(row, column);
  reach(row, column, frontValid);
  setAttribute(blank.attribute);
  held_ += kCsi + std::string("K");
  for (int c = column; c <= width_; ++c) front(row, c) = blank;
  return true;
}

void Renderer::drawCells(const Frame& frame) {
  setModes();
  const bool frontValid = frontKnown_;
  for (int row = 1; row <= height_; ++row) {
    // Where the run of blanks like the last cell's that closes the row begins.
    int blankFrom = width_ + 1;
    const Cell last = frame.at(row, width_);
    if (last.code == ' ') {
      blankFrom = width_;
      while (blankFrom > 1 && frame.at(row, blankFrom - 1) == last) --blankFrom;
    }
    for (int column = 1; column <= width_; ++column) {
      const Cell& wanted = frame.at(row, column);
      Cell& shown = front(row, column);
      if (frontValid && shown == wanted) continue;
      if (column >= blankFrom && eraseRowEnd(frame, row, column, frontValid)) break;
      reach(row, column, frontValid);
      setAttribute(wanted.attribute);
      held_ += glyphs_[wanted.code];
      shown = wanted;
      advanceAfterGlyph();
    }
  }
  frontKnown_ = true;
}

void Renderer::placeCursor(const Frame& frame) {
  moveTo(std::clamp(frame.cursorRow, 1, height_), std::clamp(frame.cursorColumn, 1, width_));
  if (frame.cursor == CursorVisibility::Hidden) {
    if (visibility_ != Visibility::Hidden) held_ += kCsi + std::string("?25l");
    visibility_ = Visibility::Hidden;
    return;
  }
  Shape wanted = frame.cursor == CursorVisibility::Insert ? Shape::Block : Shape::Underline;
  if (shape_ != wanted) held_ += kCsi + std::string(wanted == Shape::Block ? "1 q" : "3 q");
  shape_ = wanted;
  if (visibility_ != Visibility::Shown) held_ += kCsi + std::string("?25h");
  visibility_ = Visibility::Shown;
}

void Renderer::present(const Frame& frame) {
  adopt(frame);
  // A cursor that is to disappear goes before the drawing, not after it.
  if (frame.cursor == CursorVisibility::Hidden && visibility_ != Visibility::Hidden) {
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

void Renderer::scrolled(const Frame& frame, std::uint8_t attribute) {
  adopt(frame);
  eraseAttribute_ = attribute;
  if (!frontKnown_) return;  // nothing known to move: the next present paints everything
  if (region_ != Region::TextArea) setTextAreaRegion();
  setAttribute(attribute);
  moveTo(height_ - 1, 1);
  held_ += '\n';  // on the bottom margin: the region moves up, the new row in the background
  auto rowStart = [this](int row) { return front_.begin() + (row - 1) * width_; };
  std::copy(rowStart(2), rowStart(height_), rowStart(1));
  std::fill(rowStart(height_ - 1), rowStart(height_), Cell{' ', attribute});
}

void Renderer::bell() {
  held_ += '\a';
}

void Renderer::flush() {
  if (!held_.empty()) {
    terminal_.write(held_);
    bytesSent_ += held_.size();
    held_.clear();
  }
  terminal_.flush();
}

void Renderer::repaint(const Frame& frame) {
  adopt(frame);
  cursor_.known = false;
  attribute_.reset();
  region_ = Region::Unknown;
  visibility_ = Visibility::Unknown;
  shape_ = Shape::Unknown;
  modesSet_ = false;
  eraseDisplay(eraseAttribute_);
  present(frame);
}

void Renderer::leave(const Frame& frame) {
  adopt(frame);
  // A terminal that never showed the screen keeps what it shows.
  if (frontKnown_) drawCells(frame);
  held_ += leaveSequence(frame);
  region_ = Region::WholeScreen;
  attribute_.reset();
  cursor_ = {true, std::clamp(frame.cursorRow, 1, frame.height),
             std::clamp(frame.cursorColumn, 1, frame.width), false};
  visibility_ = Visibility::Shown;
  shape_ = Shape::Default;
  flush();
}

std::string Renderer::leaveSequence(const Frame& frame) {
  std::string sequence = kCsi + std::string("r");  // also homes the cursor, placed again below
  sequence += kCsi + std::string("0m");
  sequence += CUP(std::clamp(frame.cursorRow, 1, frame.height),
                  std::clamp(frame.cursorColumn, 1, frame.width));
  sequence += kCsi + std::string("?25h");
  sequence += kCsi + std::string("0 q");
  return sequence;
}

void Renderer::setTerminalColumns(int columns) {
  options_.terminalColumns = columns;
  cursor_.known = false;  // a resized terminal may have moved it
}

}  // namespace quentale
