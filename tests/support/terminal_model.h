// A small ECMA-48 terminal that interprets the bytes it is sent, for the tests of the
// renderer and the benchmark of the program's terminal output: the cells it shows, its
// cursor and modes, the bytes it was sent counted by kind, and anything it was sent whose
// effect is unknown or differs between terminals, recorded as a problem.
#pragma once

#include <cstddef>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/byte_streams.h"

namespace quentale::test_support {

constexpr int kDefaultColour = -1;  // the terminal's own colour, after SGR 0 or before any

// The terminal's palette in the terminal's own order (black, red, green, yellow, blue,
// magenta, cyan, white, then their bright forms), set to the colours of the PC's.
constexpr int kTerminalPalette[16] = {
    0x000000, 0xAA0000, 0x00AA00, 0xAA5500, 0x0000AA, 0xAA00AA, 0x00AAAA, 0xAAAAAA,
    0x555555, 0xFF5555, 0x55FF55, 0xFFFF55, 0x5555FF, 0xFF55FF, 0x55FFFF, 0xFFFFFF,
};

// What the bytes sent do, for counting them.
enum class ByteClass {
  Text,
  Move,
  Colour,
  Erase,
  Shift,
  Region,
  CursorLook,
  Question,
  Bell,
  Other,
  Count
};
inline constexpr const char* kByteClassNames[] = {"text",   "moves",  "colours",     "erases",
                                                  "shifts", "region", "cursor look", "questions",
                                                  "bell",   "other"};

// A line end made on the bottom margin: the bytes it took since the last glyph (or since the
// start of the key's answer), the cursor's look left out, and what a CR LF or LF would take.
struct ScrollSpan {
  int bytes = 0;
  int goal = 0;
};

// Bytes with their control characters spelt out, for messages.
std::string visible(std::string_view bytes);

// The terminal knows text in UTF-8, CR, LF, BS, BEL, CUP and HVP, CUU, CUD, CUF, CUB, ED, EL,
// ICH, DCH, DECSTBM, SGR (the 16 colours, 24-bit colour, blink), DECTCEM, DECSCUSR, the
// questions of the cursor's shape (DECRQSS, a control string up to ST) and DA1, with the
// deferred wrap at the last column and back colour erase as common terminals have them; and the
// modes that other output may have left (insert mode IRM, origin mode DECOM, the
// line-drawing set in G0 or shifted out with SO) with ST, SI, ESC ( B and their resets.
// Anything else, and anything whose effect differs between terminals (a relative move or
// a character while a wrap is pending), is recorded as a problem.
class TerminalModel : public ByteOutput {
 public:
  struct Glyph {
    std::string text = "#";  // what the shell left there before the program
    int foreground = kDefaultColour;
    int background = kDefaultColour;
    bool blink = false;
  };

  explicit TerminalModel(int width = 80, int height = 25);

  // The terminal is resized: it keeps the cells that still fit, resets its scrolling region
  // and keeps the cursor inside, as common terminals do.
  void resize(int newColumns, int newRows);

  // As a ByteOutput: each write counted, then interpreted.
  void write(std::string_view bytes) override;
  void flush() override {}
  // Interprets bytes.
  void feed(std::string_view bytes);

  const Glyph& at(int r, int c) const {
    return cells_[static_cast<std::size_t>((r - 1) * columns + c - 1)];
  }

  // Another program wrote on the terminal (the shell, while this one was stopped).
  void scribble(std::mt19937& random);
  // Modes that other output can leave behind (a value echoed before the program drew).
  void leaveModes();

  // The bytes given from now on belong to a new answer: the scroll spans start again.
  void startAnswer();
  long long bytesOf(ByteClass which) const { return counts_[static_cast<int>(which)]; }
  const std::vector<ScrollSpan>& scrolls() const { return scrolls_; }

  int columns;
  int rows;
  int row = 1;
  int column = 1;
  bool pendingWrap = false;
  int top = 1;
  int bottom;
  Glyph pen{" "};  // the colours SGR set, given to what is written and erased
  bool cursorVisible = true;
  int cursorShape = 0;
  bool insertMode = false;
  bool originMode = false;
  bool lineDrawingInG0 = false;
  bool shiftedOut = false;  // G1 in use, which is the line-drawing set here
  int bells = 0;
  int writes = 0;
  std::string received;
  std::vector<std::string> problems;

 private:
  Glyph& cell(int r, int c) { return cells_[static_cast<std::size_t>((r - 1) * columns + c - 1)]; }
  void problem(std::string what);
  // Back colour erase: an erased cell is a blank in the current background.
  Glyph erased() const { return Glyph{" ", kDefaultColour, pen.background, false}; }
  void count(ByteClass which, std::size_t bytes);

  void take(unsigned char byte);
  void print(const std::string& text);
  void control(unsigned char byte);
  void lineFeed();
  // A whole control sequence, "ESC [" to its final byte, handed to the handler of the
  // control function it names.
  void dispatch(const std::string& whole);
  struct ControlSequence;
  using Handler = void (TerminalModel::*)(const ControlSequence&);
  static bool parse(const std::string& whole, ControlSequence& sequence);
  static Handler handlerFor(const ControlSequence& sequence);
  void unknown(const ControlSequence& sequence);
  void fromTheCursor(const ControlSequence& sequence);
  // One handler per control function known, by its mnemonic.
  void CUP(const ControlSequence& sequence);  // and HVP
  void CUU(const ControlSequence& sequence);
  void CUD(const ControlSequence& sequence);
  void CUF(const ControlSequence& sequence);
  void CUB(const ControlSequence& sequence);
  void ED(const ControlSequence& sequence);
  void EL(const ControlSequence& sequence);
  void eraseIn(const ControlSequence& sequence, bool display);
  void ICH(const ControlSequence& sequence);
  void DCH(const ControlSequence& sequence);
  void DECSTBM(const ControlSequence& sequence);
  void SGR(const ControlSequence& sequence);
  void IRM(const ControlSequence& sequence);  // SM and RM 4
  void DECTCEM(const ControlSequence& sequence);
  void DECOM(const ControlSequence& sequence);
  void DECSCUSR(const ControlSequence& sequence);
  void DA1(const ControlSequence& sequence);
  void erase(int mode, bool display);
  // ICH (count > 0) and DCH (count < 0): the row from the cursor on moves right or left.
  void shiftRow(int count);
  void selectGraphicRendition(const std::vector<int>& parameters, const std::string& whole);

  enum class State { Ground, Escape, Csi, Charset, ControlString };
  State state_ = State::Ground;
  std::string sequence_;  // the escape or control sequence so far, from its ESC
  std::string utf8_;
  int utf8Left_ = 0;
  std::size_t fed_ = 0;
  std::vector<Glyph> cells_;

  long long counts_[static_cast<int>(ByteClass::Count)] = {};
  int spanBytes_ = 0;
  bool spanFromColumnOne_ = true;
  std::vector<ScrollSpan> scrolls_;
};

}  // namespace quentale::test_support
