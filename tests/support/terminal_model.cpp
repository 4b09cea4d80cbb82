// The terminal model's interpreter: a state machine over the bytes, the cells, and the
// counts by kind.
#include "support/terminal_model.h"

#include <algorithm>

namespace quentale::test_support {

// Plays a terminal in memory: bytes go in, and a grid of cells, a cursor, a pen, byte counts and a
// list of problems come out. A state machine prints each byte, obeys it as a control code or
// gathers it into a longer sequence; a finished control sequence is split into its parts and
// passed to the handler chosen for it. Printing and the handlers share the cursor, the margins and
// the pending wrap, so the effect of a sequence depends on what came before. Input may be cut
// between calls at any byte, because the state and the half-read sequence or character are kept.
std::string visible(std::string_view bytes) {
  std::string out;
  for (char c : bytes) {
    if (c == '\x1b')
      out += "\\e";
    else if (c == '\\')
      out += "\\\\";
    else if (c == '\r')
      out += "\\r";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\b')
      out += "\\b";
    else if (c == '\a')
      out += "\\a";
    else
      out += c;
  }
  return out;
}

// The scrolling region starts as the whole screen and the cells as "#", so a cell that was never
// written or erased can be told from a blank.
TerminalModel::TerminalModel(int width, int height)
    : columns(width),
      rows(height),
      bottom(height),
      cells_(static_cast<std::size_t>(width * height)) {}

void TerminalModel::resize(int newColumns, int newRows) {
  std::vector<Glyph> kept(static_cast<std::size_t>(newColumns * newRows));
  // at() works with the old width, so the copy has to finish before columns and cells_ change.
  // Going from 80 to 100 columns, row 2 column 1 moves from index 80 to index 100.
  for (int r = 1; r <= std::min(rows, newRows); ++r)
    for (int c = 1; c <= std::min(columns, newColumns); ++c)
      kept[static_cast<std::size_t>((r - 1) * newColumns + c - 1)] = at(r, c);
  cells_ = std::move(kept);
  columns = newColumns;
  rows = newRows;
  top = 1;
  bottom = rows;
  row = std::min(row, rows);
  column = std::min(column, columns);
  pendingWrap = false;
}

// Raises writes once per call however many bytes it brings; feed() called directly leaves that
// count alone.
void TerminalModel::write(std::string_view bytes) {
  ++writes;
  feed(bytes);
}

void TerminalModel::feed(std::string_view bytes) {
  // The whole piece is stored before its first byte is interpreted, while fed_ moves on byte by
  // byte. During take() fed_ is therefore the index of the current byte in received, which
  // problem() relies on.
  received.append(bytes);
  for (char byte : bytes) {
    take(static_cast<unsigned char>(byte));
    ++fed_;
  }
}

// Leaves the model in a state that drawing must not take for granted: random cells, a coloured
// blinking pen, a wrap pending on a random row and the modes of leaveModes(). The same generator
// state gives the same screen again, since braces evaluate their values from left to right.
void TerminalModel::scribble(std::mt19937& random) {
  for (Glyph& glyph : cells_)
    glyph = Glyph{std::string(1, static_cast<char>('a' + random() % 26)),
                  static_cast<int>(random() % 0x1000000), static_cast<int>(random() % 0x1000000),
                  random() % 2 == 0};
  row = 1 + static_cast<int>(random() % static_cast<unsigned>(rows));
  column = columns;
  pendingWrap = true;
  top = 1;
  bottom = rows;
  pen = Glyph{" ", 0x123456, 0x654321, true};
  cursorVisible = random() % 2 == 0;
  cursorShape = 2;
  leaveModes();
}

void TerminalModel::leaveModes() {
  insertMode = true;
  originMode = true;
  lineDrawingInG0 = true;
  shiftedOut = true;
}

void TerminalModel::startAnswer() {
  spanBytes_ = 0;
  // From column 1 a bare LF is enough to end the line, so the goal of the next scroll span is one
  // byte; from elsewhere, or with a wrap pending, it is two.
  spanFromColumnOne_ = column == 1 && !pendingWrap;
}

// Each problem comes with the bytes that led to it.
void TerminalModel::problem(std::string what) {
  // The quotation ends with the byte being interpreted, as received may already hold later ones.
  // With fed_ at 100 it runs from index 60 to 100, 41 bytes.
  std::size_t from = fed_ > 40 ? fed_ - 40 : 0;
  // Only the first ten problems are kept, so one early mistake that upsets the rest does not flood
  // the report.
  if (problems.size() < 10)
    problems.push_back(std::move(what) + " at " + std::to_string(row) + "," +
                       std::to_string(column) + " after \"" +
                       visible(std::string_view(received).substr(from, fed_ + 1 - from)) + "\"");
}

void TerminalModel::count(ByteClass which, std::size_t bytes) {
  counts_[static_cast<int>(which)] += static_cast<long long>(bytes);
  // Cursor look sequences do not move the cursor or paint, so they are not charged to the line end
  // being measured.
  if (which != ByteClass::CursorLook) spanBytes_ += static_cast<int>(bytes);
}

// The states that gather a sequence are tested first, because inside one a byte such as "A" is not
// text. A sequence is counted once, when it ends or is given up, and not byte by byte.
void TerminalModel::take(unsigned char byte) {
  if (state_ == State::Charset) {
    lineDrawingInG0 = byte == '0';
    state_ = State::Ground;
    // The set's byte is not added to sequence_, hence the 1: "ESC ( 0" counts as three bytes.
    count(ByteClass::Other, sequence_.size() + 1);
    return;
  }
  if (state_ == State::Escape) {
    sequence_ += static_cast<char>(byte);
    if (byte == '[') {
      state_ = State::Csi;
    } else if (byte == 'P') {  // DCS: a control string, read up to its ST
      state_ = State::ControlString;
    } else if (byte == '(') {
      state_ = State::Charset;
    } else {
      if (byte != '\\')  // ST: ends a control string; none is open here
        problem("ESC followed by " + std::to_string(byte));
      count(ByteClass::Other, sequence_.size());
      state_ = State::Ground;
    }
    return;
  }
  if (state_ == State::ControlString) {
    // Only questions are sent as control strings: the terminal answers them, nothing shows.
    sequence_ += static_cast<char>(byte);
    // A backslash ends the string only straight after an ESC. The index cannot fall below zero,
    // since sequence_ already holds "ESC P" and this byte.
    if (byte == '\\' && sequence_[sequence_.size() - 2] == '\x1b') {
      count(ByteClass::Question, sequence_.size());
      state_ = State::Ground;
    }
    return;
  }
  if (state_ == State::Csi) {
    sequence_ += static_cast<char>(byte);
    if (byte >= 0x40 && byte <= 0x7E) {
      state_ = State::Ground;
      dispatch(sequence_);
    } else if (byte < 0x20 || byte > 0x3F) {
      problem("byte " + std::to_string(byte) + " inside " + visible(sequence_));
      count(ByteClass::Other, sequence_.size());
      state_ = State::Ground;
    }
    return;
  }
  if (utf8Left_ > 0) {
    if ((byte & 0xC0) == 0x80) {
      utf8_ += static_cast<char>(byte);
      if (--utf8Left_ == 0) print(utf8_);
      return;
    }
    // The byte that broke the character is still interpreted below. After E2 82 and then "A", two
    // bytes count as Other and the "A" is printed.
    problem("a UTF-8 character cut short");
    count(ByteClass::Other, utf8_.size());
    utf8Left_ = 0;
  }
  if (byte < 0x20) {
    control(byte);
  } else if (byte < 0x7F) {
    print(std::string(1, static_cast<char>(byte)));
  } else if (byte >= 0xC2 && byte <= 0xF4) {
    utf8_ = std::string(1, static_cast<char>(byte));
    utf8Left_ = byte < 0xE0 ? 1 : byte < 0xF0 ? 2 : 3;
  } else {
    problem("byte " + std::to_string(byte) + " outside UTF-8");
    count(ByteClass::Other, 1);
  }
}

void TerminalModel::print(const std::string& text) {
  count(ByteClass::Text, text.size());
  if (pendingWrap) {
    problem("a character written with a wrap pending");
    column = 1;
    pendingWrap = false;
    lineFeed();
  }
  // Runs from the right edge towards the cursor, so each glyph is copied before its cell is
  // overwritten; the one in the last column is lost.
  if (insertMode)
    for (int c = columns; c > column; --c) cell(row, c) = cell(row, c - 1);
  // A set other than ASCII shows other glyphs.
  bool otherSet = text.size() == 1 && (shiftedOut || lineDrawingInG0);
  cell(row, column) =
      Glyph{otherSet ? "line-drawing " + text : text, pen.foreground, pen.background, pen.blink};
  if (column == columns)
    pendingWrap = true;  // the cursor stays on the last column until the next character
  else
    ++column;
  // A glyph starts a new span: the bytes that took the cursor here are not part of the next line
  // end.
  spanBytes_ = 0;
  spanFromColumnOne_ = false;
}

void TerminalModel::control(unsigned char byte) {
  switch (byte) {
    case '\a':
      count(ByteClass::Bell, 1);
      ++bells;
      return;
    case '\b':
      count(ByteClass::Move, 1);
      if (pendingWrap) problem("BS with a wrap pending");
      column = std::max(1, column - 1);
      pendingWrap = false;
      return;
    case '\n':
      count(ByteClass::Move, 1);
      if (pendingWrap) problem("LF with a wrap pending");
      pendingWrap = false;
      lineFeed();
      return;
    case '\r':
      count(ByteClass::Move, 1);
      column = 1;
      pendingWrap = false;
      return;
    // Nothing is counted yet; the ESC is counted with the sequence it opens.
    case 0x1B:
      state_ = State::Escape;
      sequence_.assign(1, '\x1b');
      return;
    case 0x0E:
      count(ByteClass::Other, 1);
      shiftedOut = true;
      return;
    case 0x0F:
      count(ByteClass::Other, 1);
      shiftedOut = false;
      return;
    default:
      count(ByteClass::Other, 1);
      problem("control code " + std::to_string(byte));
  }
}

// Not a move down: on the bottom margin the region scrolls up.
void TerminalModel::lineFeed() {
  if (row == bottom) {
    // The LF has already been counted, so the span includes it. Text followed by CR LF on the
    // bottom margin gives 2 bytes against a goal of 2.
    scrolls_.push_back({spanBytes_, spanFromColumnOne_ ? 1 : 2});
    for (int r = top; r < bottom; ++r)
      for (int c = 1; c <= columns; ++c) cell(r, c) = cell(r + 1, c);
    for (int c = 1; c <= columns; ++c) cell(bottom, c) = erased();
  } else if (row < rows) {
    ++row;
  }
  spanBytes_ = 0;
  spanFromColumnOne_ = column == 1;
}

// The parts of a control sequence: "ESC [", an optional private marker "?", the numbers
// separated by ";", the intermediate bytes and the final byte.
struct TerminalModel::ControlSequence {
  char final = 0;
  bool isPrivate = false;
  std::string intermediate;
  std::vector<int> parameters;  // -1 for one left out
  std::string shown;            // as the problems name it
  std::size_t size = 0;         // its bytes, for the counts

  // Counts and positions of 0 mean 1, as a parameter left out does.
  int number(std::size_t i, int fallback) const {
    return i < parameters.size() && parameters[i] > 0 ? parameters[i] : fallback;
  }
  bool onlyParameter(int value) const { return parameters == std::vector<int>{value}; }
};

// Splits the sequence into its parts; false when a parameter is not a number.
bool TerminalModel::parse(const std::string& whole, ControlSequence& sequence) {
  // Needs a whole sequence, from "ESC [" to its final byte. "ESC [ ? 25 h" is 6 bytes: the text
  // between is "?25", which leaves the private marker and the single parameter 25.
  sequence.final = whole.back();
  std::string text = whole.substr(2, whole.size() - 3);
  sequence.shown = "CSI " + text + sequence.final;
  sequence.size = whole.size();
  sequence.isPrivate = !text.empty() && text[0] == '?';
  if (sequence.isPrivate) text.erase(0, 1);
  while (!text.empty() && text.back() >= 0x20 && text.back() <= 0x2F) {
    // The bytes are taken off the end, so each goes in at the front to keep the order sent.
    sequence.intermediate.insert(sequence.intermediate.begin(), text.back());
    text.pop_back();
  }
  std::size_t start = 0;
  while (true) {
    std::size_t end = text.find(';', start);
    std::string field =
        text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return false;
    // An empty field still gives an entry, so a parsed sequence has at least one parameter: "ESC [
    // H" gives {-1} and "ESC [ ; 5 H" gives {-1, 5}. Handlers read parameters[0] on the strength
    // of this.
    sequence.parameters.push_back(field.empty() ? -1 : std::stoi(field));
    if (end == std::string::npos) return true;
    start = end + 1;
  }
}

void TerminalModel::dispatch(const std::string& whole) {
  ControlSequence sequence;
  if (!parse(whole, sequence)) {
    problem("bad parameters in " + sequence.shown);
    count(ByteClass::Other, sequence.size);
    return;
  }
  const Handler handler = handlerFor(sequence);
  // Each path from here counts the sequence once, either in its handler or in unknown().
  if (handler == nullptr) return unknown(sequence);
  (this->*handler)(sequence);
}

// The handler of a sequence by its private marker, intermediate bytes and final byte; none
// for a sequence this terminal does not know.
TerminalModel::Handler TerminalModel::handlerFor(const ControlSequence& sequence) {
  const char final = sequence.final;
  if (sequence.isPrivate) {
    if (final != 'h' && final != 'l') return nullptr;
    if (sequence.onlyParameter(25)) return &TerminalModel::DECTCEM;
    if (sequence.onlyParameter(6)) return &TerminalModel::DECOM;
    return nullptr;
  }
  if (!sequence.intermediate.empty()) {
    const bool shape = sequence.intermediate == " " && final == 'q';
    return shape && sequence.parameters.size() == 1 ? &TerminalModel::DECSCUSR : nullptr;
  }
  switch (final) {
    case 'H':
    case 'f':  // HVP, the same as CUP
      return &TerminalModel::CUP;
    case 'h':
    case 'l':
      return &TerminalModel::IRM;
    case 'A':
      return &TerminalModel::CUU;
    case 'B':
      return &TerminalModel::CUD;
    case 'C':
      return &TerminalModel::CUF;
    case 'D':
      return &TerminalModel::CUB;
    case 'J':
      return &TerminalModel::ED;
    case 'K':
      return &TerminalModel::EL;
    case '@':
      return &TerminalModel::ICH;
    case 'P':
      return &TerminalModel::DCH;
    case 'r':
      return &TerminalModel::DECSTBM;
    case 'm':
      return &TerminalModel::SGR;
    case 'c':
      // Accepts the parameter left out (-1) or 0, the two forms of the same question.
      return sequence.parameters.size() == 1 && sequence.parameters[0] <= 0 ? &TerminalModel::DA1
                                                                            : nullptr;
    default:
      return nullptr;
  }
}

void TerminalModel::unknown(const ControlSequence& sequence) {
  problem("unknown " + sequence.shown);
  count(ByteClass::Other, sequence.size);
}

// Terminals differ in where a pending wrap leaves the cursor for a move or an edit that
// starts from it.
void TerminalModel::fromTheCursor(const ControlSequence& sequence) {
  if (pendingWrap) problem(sequence.shown + " with a wrap pending");
}

void TerminalModel::DECTCEM(const ControlSequence& sequence) {
  count(ByteClass::CursorLook, sequence.size);
  cursorVisible = sequence.final == 'h';
}

void TerminalModel::DECOM(const ControlSequence& sequence) {
  count(ByteClass::Other, sequence.size);
  originMode = sequence.final == 'h';
}

// A question the terminal answers; nothing on the screen changes.
void TerminalModel::DA1(const ControlSequence& sequence) {
  count(ByteClass::Question, sequence.size);
}

void TerminalModel::DECSCUSR(const ControlSequence& sequence) {
  count(ByteClass::CursorLook, sequence.size);
  cursorShape = std::max(sequence.parameters[0], 0);
}

void TerminalModel::CUP(const ControlSequence& sequence) {
  count(ByteClass::Move, sequence.size);
  const int r = sequence.number(0, 1);
  // In origin mode rows count from the top margin and stop at the bottom one: with a region of 5
  // to 20, row 3 is screen row 7. The position is absolute, so a pending wrap is no problem here.
  row = originMode ? std::min(top - 1 + r, bottom) : std::min(r, rows);
  column = std::min(sequence.number(1, 1), columns);
  pendingWrap = false;
}

// SM and RM: only insert mode is known.
void TerminalModel::IRM(const ControlSequence& sequence) {
  if (!sequence.onlyParameter(4)) return unknown(sequence);
  count(ByteClass::Other, sequence.size);
  insertMode = sequence.final == 'h';
}

// CUU and CUD stop at the margin when they start inside the region, else at the screen's edge.
void TerminalModel::CUU(const ControlSequence& sequence) {
  fromTheCursor(sequence);
  count(ByteClass::Move, sequence.size);
  // With the top margin at 5, ten up from row 8 stops at 5, while ten up from row 3 stops at 1.
  row = std::max(row >= top ? top : 1, row - sequence.number(0, 1));
  pendingWrap = false;
}

void TerminalModel::CUD(const ControlSequence& sequence) {
  fromTheCursor(sequence);
  count(ByteClass::Move, sequence.size);
  row = std::min(row <= bottom ? bottom : rows, row + sequence.number(0, 1));
  pendingWrap = false;
}

void TerminalModel::CUF(const ControlSequence& sequence) {
  fromTheCursor(sequence);
  count(ByteClass::Move, sequence.size);
  column = std::min(columns, column + sequence.number(0, 1));
  pendingWrap = false;
}

void TerminalModel::CUB(const ControlSequence& sequence) {
  fromTheCursor(sequence);
  count(ByteClass::Move, sequence.size);
  column = std::max(1, column - sequence.number(0, 1));
  pendingWrap = false;
}

void TerminalModel::ED(const ControlSequence& sequence) {
  eraseIn(sequence, true);
}

void TerminalModel::EL(const ControlSequence& sequence) {
  fromTheCursor(sequence);
  eraseIn(sequence, false);
}

// ED and EL take one parameter, 0 to 2; left out, it is 0.
void TerminalModel::eraseIn(const ControlSequence& sequence, bool display) {
  const std::vector<int>& parameters = sequence.parameters;
  if (parameters.size() != 1 || parameters[0] > 2) return unknown(sequence);
  count(ByteClass::Erase, sequence.size);
  // A parameter left out is stored as -1 and becomes 0 here.
  erase(std::max(parameters[0], 0), display);
}

void TerminalModel::ICH(const ControlSequence& sequence) {
  fromTheCursor(sequence);
  count(ByteClass::Shift, sequence.size);
  shiftRow(sequence.number(0, 1));
}

void TerminalModel::DCH(const ControlSequence& sequence) {
  fromTheCursor(sequence);
  count(ByteClass::Shift, sequence.size);
  shiftRow(-sequence.number(0, 1));
}

void TerminalModel::DECSTBM(const ControlSequence& sequence) {
  // With both parameters left out the region becomes the whole screen again.
  const int t = sequence.number(0, 1);
  const int b = sequence.number(1, rows);
  // A region needs at least two rows. A refused one leaves the margins and the cursor as they
  // were.
  if (t >= b || b > rows) {
    problem("bad region " + sequence.shown);
    count(ByteClass::Other, sequence.size);
    return;
  }
  count(ByteClass::Region, sequence.size);
  top = t;
  bottom = b;
  row = originMode ? top : 1;
  column = 1;
  pendingWrap = false;
}

void TerminalModel::SGR(const ControlSequence& sequence) {
  count(ByteClass::Colour, sequence.size);
  selectGraphicRendition(sequence.parameters, sequence.shown);
}

// ED and EL: 0 from the cursor on, 1 up to it, 2 all; in the current background.
void TerminalModel::erase(int mode, bool display) {
  // Mode 0 starts at the cursor's row, mode 1 ends there and mode 2 covers all rows; without
  // display only the cursor's row is visited.
  const int firstRow = display && mode != 0 ? 1 : row;
  const int lastRow = display && mode != 1 ? rows : row;
  for (int r = firstRow; r <= lastRow; ++r)
    for (int c = 1; c <= columns; ++c) {
      const bool before = r < row || (r == row && c < column);
      const bool after = r > row || (r == row && c > column);
      // The cursor's own cell is neither before nor after, so all modes erase it. Mode 1 at row 3,
      // column 10 clears rows 1 and 2 and columns 1 to 10 of row 3.
      if ((mode == 0 && before) || (mode == 1 && after)) continue;
      cell(r, c) = erased();
    }
}

// The cells pushed past the right edge are lost; those that come in are erased ones.
void TerminalModel::shiftRow(int count) {
  // A copy is needed because source and target cells overlap. With "abc" from the cursor to the
  // edge, a count of 1 gives a blank and "ab", and -1 gives "bc" and a blank.
  std::vector<Glyph> tail;
  for (int c = column; c <= columns; ++c) tail.push_back(cell(row, c));
  const int size = static_cast<int>(tail.size());
  for (int i = 0; i < size; ++i) {
    const int from = i - count;
    cell(row, column + i) =
        from >= 0 && from < size ? tail[static_cast<std::size_t>(from)] : erased();
  }
}

void TerminalModel::selectGraphicRendition(const std::vector<int>& parameters,
                                           const std::string& whole) {
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    // A parameter left out counts as 0, so a bare "ESC [ m" resets the pen.
    int p = std::max(parameters[i], 0);
    if (p == 0) {
      pen = Glyph{" "};
    } else if (p == 5 || p == 25) {
      pen.blink = p == 5;
    } else if (p >= 30 && p <= 37) {
      pen.foreground = kTerminalPalette[p - 30];
    } else if (p >= 90 && p <= 97) {
      pen.foreground = kTerminalPalette[p - 90 + 8];
    } else if (p == 39) {
      pen.foreground = kDefaultColour;
    } else if (p >= 40 && p <= 47) {
      pen.background = kTerminalPalette[p - 40];
    } else if (p >= 100 && p <= 107) {
      pen.background = kTerminalPalette[p - 100 + 8];
    } else if (p == 49) {
      pen.background = kDefaultColour;
    } else if ((p == 38 || p == 48) && i + 4 < parameters.size() && parameters[i + 1] == 2) {
      // Red, green and blue are packed into one number: 170, 85 and 0 give 0xAA5500, in the form
      // the palette uses.
      int rgb = parameters[i + 2] << 16 | parameters[i + 3] << 8 | parameters[i + 4];
      (p == 38 ? pen.foreground : pen.background) = rgb;
      // Skips the 2 and the three colour values, which would otherwise be read as attributes of
      // their own.
      i += 4;
    } else {
      problem("unknown SGR " + std::to_string(p) + " in " + whole);
    }
  }
}

}  // namespace quentale::test_support
