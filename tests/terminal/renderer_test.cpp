// The renderer against the terminal model: after every flush the terminal
// shows exactly the frame (or, on a smaller terminal, the window onto it that holds the
// cursor), and the common changes (a typed character, a cursor move, a scroll) cost the few
// bytes they should.
#include "terminal/renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "terminal/pc_glyphs.h"
#include "support/terminal_model.h"

namespace quentale {
namespace {

using namespace test_support;  // the terminal model

// The PC palette in PC order: what each colour number of an attribute must look like.
constexpr int kPcPalette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// The part of the frame a terminal of `rows` by `columns` must show: the frame's cell at
// `top`, `left` in its top left corner. It holds the cursor; it starts at column 1 and lies
// only as far right as the cursor needs; it ends at the lowest row that holds text or the
// cursor, unless the cursor is higher up.
struct Window {
  int top = 1;
  int left = 1;
  int rows = 0;
  int columns = 0;
};

Window windowOnto(const Frame& frame, int rows, int columns) {
  Window window{1, 1, std::min(rows, frame.height), std::min(columns, frame.width)};
  if (frame.cursorColumn > window.columns) window.left = frame.cursorColumn - window.columns + 1;
  int lowest = frame.cursorRow;
  for (int row = 1; row <= frame.height; ++row)
    for (int column = 1; column <= frame.width; ++column)
      if (std::string_view(" \0\xFF", 3).find(static_cast<char>(frame.at(row, column).code)) ==
          std::string_view::npos)
        lowest = std::max(lowest, row);
  window.top = std::max(1, lowest - window.rows + 1);
  if (frame.cursorRow < window.top) window.top = frame.cursorRow;
  return window;
}

// What differs between the cells the terminal shows and the frame's in the window the
// terminal must show, in words; empty when they agree. A blank is compared by its
// background only: nothing else of it shows.
std::string cellDifferences(const TerminalModel& terminal, const Frame& frame, bool utf8) {
  std::ostringstream out;
  int count = 0;
  const Window window = windowOnto(frame, terminal.rows, terminal.columns);
  for (int row = 1; row <= window.rows; ++row) {
    for (int column = 1; column <= window.columns; ++column) {
      const Cell& cell = frame.at(window.top + row - 1, window.left + column - 1);
      std::string glyph(pcGlyphUtf8(cell.code));
      if (!utf8 && glyph.size() > 1) glyph = "?";
      const TerminalModel::Glyph& shown = terminal.at(row, column);
      int foreground = kPcPalette[cell.attribute & 0x0F];
      int background = kPcPalette[cell.attribute >> 4 & 7];
      bool blink = cell.attribute & 0x80;
      bool same = shown.text == glyph && shown.background == background &&
                  (glyph == " " || (shown.foreground == foreground && shown.blink == blink));
      if (!same && count++ < 5)
        out << "row " << row << " column " << column << " (frame " << window.top + row - 1 << ","
            << window.left + column - 1 << "): shows '" << shown.text << "' " << std::hex
            << shown.foreground << " on " << shown.background << (shown.blink ? " blinking" : "")
            << ", wants '" << glyph << "' " << foreground << " on " << background
            << (blink ? " blinking" : "") << std::dec << "\n";
    }
  }
  for (const std::string& problem : terminal.problems) out << "problem: " << problem << "\n";
  return out.str();
}

std::string differences(const TerminalModel& terminal, const Frame& frame, bool utf8) {
  std::ostringstream out;
  out << cellDifferences(terminal, frame, utf8);
  const Window window = windowOnto(frame, terminal.rows, terminal.columns);
  int cursorRow = frame.cursorRow - window.top + 1;
  int cursorColumn = frame.cursorColumn - window.left + 1;
  if (terminal.row != cursorRow || terminal.column != cursorColumn || terminal.pendingWrap)
    out << "cursor at " << terminal.row << "," << terminal.column
        << (terminal.pendingWrap ? " (wrap pending)" : "") << ", wants " << cursorRow << ","
        << cursorColumn << "\n";
  bool underline = terminal.cursorShape == 3 || terminal.cursorShape == 4;
  bool block = terminal.cursorShape == 1 || terminal.cursorShape == 2;
  bool cursorRight = !frame.cursorShape ? !terminal.cursorVisible
                     : frame.cursorShape == CursorShape::Underline
                         ? terminal.cursorVisible && underline
                         : terminal.cursorVisible && block;
  if (!cursorRight)
    out << "cursor " << (terminal.cursorVisible ? "shown" : "hidden") << " in shape "
        << terminal.cursorShape << ", wants "
        << (!frame.cursorShape                            ? "hidden"
            : frame.cursorShape == CursorShape::Underline ? "underline"
                                                          : "block")
        << "\n";
  return out.str();
}

// A screen of cells the test changes at will, shown through a renderer on a terminal model,
// with the calls in the order the console makes them: the frame is presented before a
// scroll, and presented and flushed before every wait for a key.
class Stage {
 public:
  explicit Stage(RendererOptions shown, int rowCount = 25)
      : options(shown),
        terminal(shown.terminalColumns, shown.terminalRows),
        renderer(terminal, shown),
        height(rowCount),
        cells(static_cast<std::size_t>(width * rowCount)),
        margins(static_cast<std::size_t>(rowCount), kDefaultColour) {}

  Frame frame() const {
    Frame view;
    view.width = width;
    view.height = height;
    view.cells = cells.data();
    view.cursorRow = row;
    view.cursorColumn = std::min(column, width);
    view.cursorShape = cursor;
    return view;
  }
  Cell& at(int r, int c) { return cells[static_cast<std::size_t>((r - 1) * width + c - 1)]; }

  void clear(std::uint8_t attribute) {
    std::fill(cells.begin(), cells.end(), Cell{' ', attribute});
    row = column = 1;
    std::fill(margins.begin(), margins.end(), kPcPalette[attribute >> 4 & 7]);
    lastErase = attribute;
    renderer.cleared(frame(), attribute);
  }

  void scroll(std::uint8_t attribute) {
    renderer.scrolling(frame(), attribute);
    std::copy(cells.begin() + width, cells.begin() + width * (height - 1), cells.begin());
    std::fill(cells.begin() + width * (height - 2), cells.begin() + width * (height - 1),
              Cell{' ', attribute});
    if (margins[0] != kDefaultColour) {
      std::copy(margins.begin() + 1, margins.end() - 1, margins.begin());
      margins[static_cast<std::size_t>(height - 2)] = kPcPalette[attribute >> 4 & 7];
    }
    lastErase = attribute;
  }

  void lineEnd(std::uint8_t attribute) {
    column = 1;
    if (row >= height - 1) {
      row = height - 1;
      scroll(attribute);
    } else {
      ++row;
    }
  }

  // Writes codes from the cursor as the console does: the wrap waits past the last column.
  void write(std::string_view codes, std::uint8_t attribute) {
    for (char code : codes) {
      if (column > width) lineEnd(attribute);
      at(row, column++) = Cell{static_cast<std::uint8_t>(code), attribute};
    }
  }

  void moveCursor(int r, int c) {
    row = r;
    column = c;
  }

  // Presents and flushes; gives the bytes sent.
  std::string flush() {
    std::size_t before = terminal.received.size();
    renderer.present(frame());
    renderer.flush();
    return terminal.received.substr(before);
  }

  void repaint() {
    std::fill(margins.begin(), margins.end(), kPcPalette[lastErase >> 4 & 7]);
    renderer.repaint(frame());
    renderer.flush();
  }

  // The terminal takes another size, and the renderer is told and repaints, as after a
  // SIGWINCH.
  void resizeTerminal(int columns, int rows) {
    terminal.resize(columns, rows);
    renderer.setTerminalSize(rows, columns);
    repaint();
  }

  // Columns beyond the frame whose background is not that of the clear or scroll that
  // last reached their row (on a terminal with all the frame's rows).
  std::string stripes() const {
    std::ostringstream out;
    if (terminal.rows < height) return "";
    for (int r = 1; r <= height; ++r) {
      if (margins[static_cast<std::size_t>(r - 1)] == kDefaultColour) continue;
      for (int c = width + 1; c <= terminal.columns; ++c)
        if (terminal.at(r, c).background != margins[static_cast<std::size_t>(r - 1)]) {
          out << "row " << r << " from column " << c << "\n";
          break;
        }
    }
    return out.str();
  }

  RendererOptions options;
  TerminalModel terminal;
  Renderer renderer;
  const int width = 80;
  const int height;
  std::vector<Cell> cells;
  int row = 1;
  int column = 1;  // width + 1: the line is full, the next character wraps first
  std::optional<CursorShape> cursor;
  std::vector<int> margins;  // the background beyond the frame, per row, once known
  std::uint8_t lastErase = 0x07;
};

// ---- Scripted sessions: random edits, scrolls, clears, moves, checked after every flush.

struct SessionRow {
  const char* name;
  RendererOptions options;
  unsigned seed;
  bool resizes = false;  // the terminal takes other sizes now and then, smaller ones too
};

class RandomSession : public testing::TestWithParam<SessionRow> {};

TEST_P(RandomSession, TheTerminalShowsTheFrameAfterEveryFlush) {
  const SessionRow& session = GetParam();
  Stage stage(session.options);
  std::mt19937 random(session.seed);
  auto uniform = [&random](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  auto randomCode = [&]() {
    return static_cast<char>(uniform(0, 3) == 0 ? uniform(0, 255) : uniform(32, 126));
  };
  std::uint8_t attribute = 0x07;
  int flushes = 0;
  for (int step = 0; step < 4000; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    int pick = step == 0 ? 99 : uniform(0, 99);  // the first flush comes before any clear
    if (pick < 30) {
      std::string text;
      for (int n = uniform(1, 30); n > 0; --n) text += randomCode();
      stage.write(text, attribute);
    } else if (pick < 40) {
      for (int n = uniform(1, 5); n > 0; --n)
        stage.at(uniform(1, stage.height), uniform(1, stage.width)) = Cell{
            static_cast<std::uint8_t>(randomCode()), static_cast<std::uint8_t>(uniform(0, 255))};
    } else if (pick < 46) {
      attribute = static_cast<std::uint8_t>(uniform(0, 3) == 0 ? uniform(0, 255) : 0x4F);
    } else if (pick < 52) {
      stage.moveCursor(uniform(1, stage.height), uniform(1, stage.width + 1));
    } else if (pick < 57) {
      const std::optional<CursorShape> cursors[] = {std::nullopt, CursorShape::Underline,
                                                    CursorShape::Block};
      stage.cursor = cursors[uniform(0, 2)];
    } else if (pick < 62) {
      if (uniform(0, 1) == 0) stage.row = stage.height - 1;
      stage.lineEnd(attribute);
    } else if (pick < 64) {
      stage.clear(attribute);
    } else if (pick < 65) {
      stage.renderer.bell();
    } else if (pick < 67) {
      // A row ends in blanks (a line rubbed out).
      int r = uniform(1, stage.height);
      for (int c = uniform(1, stage.width); c <= stage.width; ++c)
        stage.at(r, c) = Cell{' ', attribute};
    } else if (pick < 70) {
      // An answer edited in the middle: the rest of a row moves right or left.
      const int r = uniform(1, stage.height), c = uniform(1, stage.width), by = uniform(1, 3);
      std::vector<Cell> rest;
      for (int i = c; i <= stage.width; ++i) rest.push_back(stage.at(r, i));
      const bool insert = uniform(0, 1) == 0;
      for (int i = 0; i < static_cast<int>(rest.size()); ++i) {
        const int from = insert ? i - by : i + by;
        stage.at(r, c + i) =
            from >= 0 && from < static_cast<int>(rest.size())
                ? rest[static_cast<std::size_t>(from)]
                : Cell{static_cast<std::uint8_t>(insert ? randomCode() : ' '), attribute};
      }
    } else if (pick < 72 && session.resizes) {
      static constexpr std::pair<int, int> kSizes[] = {{80, 25},  {60, 25},  {80, 18}, {40, 10},
                                                       {100, 30}, {100, 18}, {79, 24}};
      auto [columns, rows] = kSizes[uniform(0, 6)];
      stage.flush();
      stage.resizeTerminal(columns, rows);
      flushes += 2;
      ASSERT_EQ(differences(stage.terminal, stage.frame(), session.options.utf8), "");
    } else if (pick < 72) {
      // Another program writes while this one is stopped, after its last flush.
      stage.flush();
      stage.terminal.scribble(random);
      stage.repaint();
      flushes += 2;
      ASSERT_EQ(differences(stage.terminal, stage.frame(), session.options.utf8), "");
      ASSERT_EQ(stage.stripes(), "");
    } else {
      stage.flush();
      ++flushes;
      ASSERT_EQ(differences(stage.terminal, stage.frame(), session.options.utf8), "");
      ASSERT_EQ(stage.stripes(), "");
      ASSERT_LE(stage.terminal.writes, flushes);  // one write per flush at most
    }
  }
  stage.renderer.restore(stage.frame());
  EXPECT_EQ(cellDifferences(stage.terminal, stage.frame(), session.options.utf8), "");
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, RandomSession,
    testing::Values(SessionRow{"Utf8Palette", {false, true, 80}, 1},
                    SessionRow{"Utf8PaletteAgain", {false, true, 80}, 2},
                    SessionRow{"AsciiPalette", {false, false, 80}, 3},
                    SessionRow{"Utf8TrueColour", {true, true, 80}, 4},
                    SessionRow{"WiderTerminal", {false, true, 100}, 5},
                    SessionRow{"WiderTerminalTrueColour", {true, false, 100}, 6},
                    SessionRow{"OneColumnWider", {false, true, 81}, 7},
                    SessionRow{"NarrowerTerminal", {false, true, 60, 25}, 8},
                    SessionRow{"ShorterTerminal", {false, true, 80, 18}, 9},
                    SessionRow{"SmallTerminal", {false, true, 40, 10}, 10},
                    SessionRow{"SmallTerminalTrueColour", {true, false, 40, 10}, 11},
                    SessionRow{"ResizedNowAndThen", {false, true, 80, 25}, 12, true},
                    SessionRow{"ResizedNowAndThenAgain", {false, true, 80, 25}, 13, true}),
    [](const testing::TestParamInfo<SessionRow>& instance) { return instance.param.name; });

// ---- The bytes of the common changes.

// The dialogue waiting for an answer: banner, prompt, "12" typed, cursor after it.
class Answering : public testing::Test {
 protected:
  void SetUp() override {
    stage.clear(0x4F);
    stage.write("  Q U E N T A L E", 0x4F);
    stage.moveCursor(13, 1);
    stage.write("Input? 12", 0x4F);
    stage.cursor = CursorShape::Underline;
    stage.flush();
    ASSERT_EQ(differences(stage.terminal, stage.frame(), true), "");
  }

  Stage stage{RendererOptions{}};
};

// The answer "12345" typed after "Input? " and shown, the cursor then moved to `column`.
void answer12345(Stage& stage, int column) {
  stage.write("345", 0x4F);
  stage.flush();
  stage.moveCursor(13, column);
  stage.flush();
}

// The answer "220000" typed after "Input? ", the cursor then moved before its last three.
// Taking out one of the "0"s changes only the answer's last cell on the screen.
void answer220000(Stage& stage) {
  stage.moveCursor(13, 8);
  stage.write("220000", 0x4F);
  stage.flush();
  stage.moveCursor(13, 11);
  stage.flush();
}

struct EditRow {
  const char* what;
  std::function<void(Stage&)> edit;
  const char* bytes;
};

TEST_F(Answering, EditsSendOnlyTheChange) {
  const EditRow rows[] = {
      {"nothing changed sends nothing", [](Stage&) {}, ""},
      {"typing at the end of an answer sends the character", [](Stage& s) { s.write("3", 0x4F); },
       "3"},
      {"rubbing out the last character",
       [](Stage& s) {
         s.at(13, 9) = Cell{' ', 0x4F};
         s.moveCursor(13, 9);
       },
       "\b \b"},
      {"inserting before the last character rewrites the rest",
       [](Stage& s) {
         s.at(13, 9) = Cell{'x', 0x4F};
         s.at(13, 10) = Cell{'2', 0x4F};
         s.moveCursor(13, 10);
       },
       "\bx2\b"},
      {"the insert mode changes the cursor's shape only",
       [](Stage& s) { s.cursor = CursorShape::Block; }, "\x1b[1 q"},
      {"hiding the cursor", [](Stage& s) { s.cursor = std::nullopt; }, "\x1b[?25l"},
      {"a cursor to be hidden goes before the drawing",
       [](Stage& s) {
         s.cursor = std::nullopt;
         s.write("3", 0x4F);
       },
       "\x1b[?25l3"},
      {"a bell is sent at the flush", [](Stage& s) { s.renderer.bell(); }, "\a"},
      {"a new foreground sends that colour only", [](Stage& s) { s.write("!", 0x4E); },
       "\x1b[93m!"},
      {"a gap of unchanged cells is written again when shorter than a move",
       [](Stage& s) {
         s.at(13, 1) = Cell{'i', 0x4F};
         s.at(13, 3) = Cell{'P', 0x4F};
         s.moveCursor(13, 4);
       },
       "\rinP"},
      // The answer "12345" (columns 8 to 12) with the cursor on the "3" (column 10).
      {"a character put in with three behind it moves them right",
       [](Stage& s) {
         answer12345(s, 10);
         s.write("9345", 0x4F);
         s.moveCursor(13, 11);
       },
       "\x1b[@9"},
      {"two characters put in move the rest by two",
       [](Stage& s) {
         answer12345(s, 10);
         s.write("89345", 0x4F);
         s.moveCursor(13, 12);
       },
       "\x1b[2@89"},
      {"Backspace with three behind the cursor takes out the character before it",
       [](Stage& s) {
         answer12345(s, 11);
         s.moveCursor(13, 10);
         s.write("45 ", 0x4F);
         s.moveCursor(13, 10);
       },
       "\b\x1b[P"},
      {"Del with three behind the cursor takes out the one under it",
       [](Stage& s) {
         answer12345(s, 10);
         s.write("45 ", 0x4F);
         s.moveCursor(13, 10);
       },
       "\x1b[P"},
      {"Backspace in a run of like characters takes out the one before the cursor",
       [](Stage& s) {
         answer220000(s);
         s.moveCursor(13, 10);
         s.write("000 ", 0x4F);
         s.moveCursor(13, 10);
       },
       "\b\x1b[P"},
      {"Del in a run of like characters takes out the one under the cursor",
       [](Stage& s) {
         answer220000(s);
         s.write("00 ", 0x4F);
         s.moveCursor(13, 11);
       },
       "\x1b[P"},
      {"an answer over rows rubbed out erases to the end of the screen",
       [](Stage& s) {
         s.write(std::string(149, 'x'), 0x4F);
         s.flush();
         s.moveCursor(13, 8);
         s.write(std::string(151, ' '), 0x4F);
         s.moveCursor(13, 8);
       },
       "\x1b[13;8H\x1b[J"},
      {"a step right over a blank writes the blank", [](Stage& s) { s.moveCursor(13, 11); }, " "},
      {"rows further down at their start are line feeds",
       [](Stage& s) {
         s.moveCursor(15, 1);
         s.write("ab", 0x4F);
       },
       "\r\n\nab"},
      {"a blank at the next row's start is written rather than moved over",
       [](Stage& s) {
         s.moveCursor(14, 2);
         s.write(".5", 0x4F);
       },
       "\r\n .5"},
      {"a scroll while the cursor is hidden between two waits leaves it shown",
       [](Stage& s) {
         s.cursor = std::nullopt;
         s.moveCursor(24, 1);
         s.write("Redo", 0x4F);
         s.lineEnd(0x4F);
         s.write("?", 0x4F);
         s.cursor = CursorShape::Underline;
       },
       "\x1b[24HRedo\r\n?"},
  };
  for (const EditRow& row : rows) {
    SCOPED_TRACE(row.what);
    SetUp();
    row.edit(stage);
    EXPECT_EQ(visible(stage.flush()), visible(row.bytes));
    EXPECT_EQ(differences(stage.terminal, stage.frame(), true), "");
  }
}

// Where the terminal is not exactly as wide as the screen, a row moved by ICH or DCH would
// carry cells past the window's edge or into the columns beyond the screen: such edits are
// drawn cell by cell.
TEST(Renderer, RowsAreShiftedOnlyOnATerminalAsWideAsTheScreen) {
  for (int columns : {60, 100}) {
    SCOPED_TRACE(std::to_string(columns) + " columns");
    Stage stage(RendererOptions{false, true, columns, 25});
    stage.clear(0x4F);
    stage.moveCursor(13, 1);
    stage.write(std::string(50, '-') + "Input? 12345", 0x4F);
    stage.cursor = CursorShape::Underline;
    stage.moveCursor(13, 60);
    stage.flush();
    stage.write("9345", 0x4F);  // one more character before the "3"
    stage.moveCursor(13, 61);
    const std::string sent = stage.flush();
    EXPECT_EQ(sent.find("\x1b[@"), std::string::npos) << visible(sent);
    EXPECT_EQ(differences(stage.terminal, stage.frame(), true), "");
    EXPECT_EQ(stage.stripes(), "");
  }
}

// A flush the terminal may show in parts hides the cursor while it draws.
TEST_F(Answering, ALongFlushHidesTheCursorWhileItDraws) {
  for (int r = 1; r <= 24; ++r)
    for (int c = 1; c <= 80; ++c)
      stage.at(r, c) = Cell{'x', static_cast<std::uint8_t>(0x40 | (c % 2 ? 0x0F : 0x0E))};
  const std::string sent = stage.flush();
  ASSERT_GT(sent.size(), 4096u);
  EXPECT_EQ(visible(sent.substr(0, 6)), visible("\x1b[?25l"));
  EXPECT_EQ(visible(sent.substr(sent.size() - 6)), visible("\x1b[?25h"));
  EXPECT_EQ(differences(stage.terminal, stage.frame(), true), "");
}

struct MoveRow {
  const char* what;
  int fromRow, fromColumn, toRow, toColumn;
  const char* bytes;
};

TEST_F(Answering, ACursorMoveSendsTheShortestMove) {
  const MoveRow rows[] = {
      {"one column left is a backspace", 13, 10, 13, 9, "\b"},
      {"to column 1 is a carriage return", 13, 10, 13, 1, "\r"},
      {"further left", 13, 30, 13, 20, "\x1b[10D"},
      {"right", 13, 10, 13, 14, "\x1b[4C"},
      {"to the next row's start", 13, 10, 14, 1, "\r\n"},
      {"one row up", 13, 10, 12, 10, "\x1b[A"},
      {"far away", 2, 3, 20, 70, "\x1b[20;70H"},
      {"into the function-key row: CUD would stop at the margin", 23, 1, 25, 1, "\x1b[25H"},
      {"out of the function-key row", 25, 5, 24, 5, "\x1b[24;5H"},
      {"from the bottom margin LF would scroll", 24, 7, 25, 1, "\x1b[25H"},
  };
  for (const MoveRow& row : rows) {
    SCOPED_TRACE(row.what);
    SetUp();
    stage.moveCursor(row.fromRow, row.fromColumn);
    stage.flush();
    stage.moveCursor(row.toRow, row.toColumn);
    EXPECT_EQ(visible(stage.flush()), visible(row.bytes));
    EXPECT_EQ(differences(stage.terminal, stage.frame(), true), "");
  }
}

TEST_F(Answering, AScrollIsALineFeedNotARepaint) {
  for (int r = 1; r <= 24; ++r) {
    stage.moveCursor(r, 1);
    stage.write("line " + std::to_string(r), 0x4F);
  }
  stage.flush();
  stage.lineEnd(0x4F);  // the cursor was on row 24
  EXPECT_EQ(visible(stage.flush()), "\\r\\n");
  EXPECT_EQ(differences(stage.terminal, stage.frame(), true), "");

  stage.write("next", 0x4F);
  stage.lineEnd(0x1F);  // a scroll in other colours sets them first
  EXPECT_EQ(visible(stage.flush()), "next\\r\\e[44m\\n");
  EXPECT_EQ(differences(stage.terminal, stage.frame(), true), "");
}

TEST_F(Answering, TheDeferredWrapNeverMovesTheTerminalOnItsOwn) {
  // A full row 24 leaves the terminal's wrap pending; the next cells are on row 25 and then
  // on row 1, and nothing may scroll.
  stage.moveCursor(24, 1);
  stage.write(std::string(80, 'x'), 0x4F);
  stage.at(25, 1) = Cell{'1', 0x4F};
  stage.flush();
  EXPECT_EQ(differences(stage.terminal, stage.frame(), true), "");
  stage.write("y", 0x4F);  // wraps: a line end on row 24 scrolls once
  stage.flush();
  EXPECT_EQ(differences(stage.terminal, stage.frame(), true), "");
  EXPECT_EQ(stage.terminal.at(23, 1).text, "x");
}

TEST(Renderer, TheFirstFrameIsPaintedWhole) {
  Stage stage(RendererOptions{});
  stage.write("hello", 0x07);
  stage.flush();
  EXPECT_EQ(differences(stage.terminal, stage.frame(), true), "");
}

// What was written before the first frame (a value echoed at start-up) may have left any
// mode on; the first frame sets every one the renderer relies on, whether it starts with a
// clear or not.
TEST(Renderer, TheFirstFrameSetsTheModesItReliesOn) {
  for (bool clearFirst : {true, false}) {
    SCOPED_TRACE(clearFirst ? "a clear first" : "cells first");
    Stage stage(RendererOptions{});
    stage.terminal.leaveModes();
    stage.terminal.top = 5;
    stage.terminal.bottom = 10;
    if (clearFirst) stage.clear(0x4F);
    stage.write("hello", 0x4F);
    stage.moveCursor(25, 7);
    stage.at(25, 3) = Cell{'x', 0x4F};
    stage.flush();
    EXPECT_EQ(differences(stage.terminal, stage.frame(), true), "");
  }
}

TEST_F(Answering, ARepaintRestoresWhatAnotherProgramWrote) {
  std::mt19937 random(9);
  stage.terminal.scribble(random);
  stage.repaint();
  EXPECT_EQ(differences(stage.terminal, stage.frame(), true), "");
  stage.write("3", 0x4F);  // and the renderer knows the terminal again
  EXPECT_EQ(stage.flush(), "3");
}

TEST(Renderer, TheBellWaitsForTheFlush) {
  Stage stage(RendererOptions{});
  stage.clear(0x4F);
  stage.flush();
  int writes = stage.terminal.writes;
  stage.renderer.bell();
  EXPECT_EQ(stage.terminal.writes, writes);
  stage.renderer.flush();
  EXPECT_EQ(stage.terminal.writes, writes + 1);
  EXPECT_EQ(stage.terminal.bells, 1);
}

// ---- Colours.

struct ColourRow {
  const char* what;
  bool trueColor;
  std::uint8_t attribute;
  const char* sgr;
};

TEST(Renderer, AClearSetsEveryColourFromAReset) {
  const ColourRow rows[] = {
      {"light grey on black", false, 0x07, "\x1b[0;37;40m"},
      {"bright white on red, the dialogue's colours", false, 0x4F, "\x1b[0;97;41m"},
      {"yellow on blue: PC 1 is the terminal's 4", false, 0x1E, "\x1b[0;93;44m"},
      {"brown is the terminal's yellow", false, 0x06, "\x1b[0;33;40m"},
      {"dark grey is bright black", false, 0x08, "\x1b[0;90;40m"},
      {"black on cyan", false, 0x30, "\x1b[0;30;46m"},
      {"light magenta on magenta", false, 0x5D, "\x1b[0;95;45m"},
      {"blinking bright white on blue", false, 0x9F, "\x1b[0;5;97;44m"},
      {"true colour: bright white on red", true, 0x4F, "\x1b[0;38;2;255;255;255;48;2;170;0;0m"},
      {"true colour: brown on black", true, 0x06, "\x1b[0;38;2;170;85;0;48;2;0;0;0m"},
      {"true colour: blinking light cyan on brown", true, 0xEB,
       "\x1b[0;5;38;2;85;255;255;48;2;170;85;0m"},
  };
  for (const ColourRow& row : rows) {
    SCOPED_TRACE(row.what);
    Stage stage(RendererOptions{row.trueColor, true, 80});
    stage.clear(row.attribute);
    stage.renderer.flush();
    // After the modes the first frame sets (ST, SI, ESC ( B, IRM and DECOM off).
    EXPECT_EQ(
        visible(stage.terminal.received),
        visible(std::string("\x1b\\\x0f\x1b(B\x1b[4l\x1b[?6l") + row.sgr + "\x1b[1;24r\x1b[2J"));
    EXPECT_EQ(cellDifferences(stage.terminal, stage.frame(), true), "");
  }
}

// Output written on the terminal before the first frame may have left any mode on; without
// it the first frame trusts the terminal's, and a repaint (after a stop, another program
// may have run) always sets them again.
TEST(Renderer, TheModesAreSetAfterOtherOutputAndOnEveryRepaint) {
  const std::string modes = "\x1b\\\x0f\x1b(B\x1b[4l\x1b[?6l";
  for (bool writtenBefore : {true, false}) {
    SCOPED_TRACE(writtenBefore ? "written before" : "nothing written before");
    Stage stage(RendererOptions{false, true, 80, 25, writtenBefore});
    stage.clear(0x4F);
    EXPECT_EQ(stage.flush().find(modes) != std::string::npos, writtenBefore);
    const std::size_t before = stage.terminal.received.size();
    stage.repaint();
    EXPECT_NE(stage.terminal.received.find(modes, before), std::string::npos);
    EXPECT_EQ(cellDifferences(stage.terminal, stage.frame(), true), "");
  }
}

struct ColourChangeRow {
  const char* what;
  bool trueColor;
  std::uint8_t from, to;
  const char* sgr;
};

TEST(Renderer, AColourChangeSendsOnlyWhatDiffers) {
  const ColourChangeRow rows[] = {
      {"a foreground", false, 0x4F, 0x4E, "\x1b[93m"},
      {"a dark foreground after a bright one", false, 0x4F, 0x47, "\x1b[37m"},
      {"a background", false, 0x4F, 0x1F, "\x1b[44m"},
      {"blink on", false, 0x4F, 0xCF, "\x1b[5m"},
      {"blink off", false, 0xCF, 0x4F, "\x1b[25m"},
      {"both colours", false, 0x4F, 0x2A, "\x1b[92;42m"},
      {"a true-colour foreground", true, 0x4F, 0x4E, "\x1b[38;2;255;255;85m"},
  };
  for (const ColourChangeRow& row : rows) {
    SCOPED_TRACE(row.what);
    Stage stage(RendererOptions{row.trueColor, true, 80});
    stage.clear(row.from);
    stage.flush();
    stage.write("x", row.to);
    EXPECT_EQ(visible(stage.flush()), visible(std::string(row.sgr) + "x"));
    EXPECT_EQ(differences(stage.terminal, stage.frame(), true), "");
  }
}

struct GlyphRow {
  const char* what;
  bool utf8;
  const char* bytes;
};

TEST(Renderer, GlyphsOutsideAsciiFollowTheLocale) {
  const GlyphRow rows[] = {
      {"UTF-8: the PC glyphs, blanks for 0 and 255", true, "\u263A\u2591  A"},
      {"not UTF-8: a question mark, blanks for 0 and 255", false, "??  A"},
  };
  for (const GlyphRow& row : rows) {
    SCOPED_TRACE(row.what);
    Stage stage(RendererOptions{false, row.utf8, 80});
    stage.clear(0x07);
    stage.flush();
    stage.write(std::string("\x01\xB0\x00\xFF"
                            "A",
                            5),
                0x07);
    EXPECT_EQ(stage.flush(), row.bytes);
  }
}

TEST(Renderer, AWiderTerminalHasNoStripeAfterClearAndScroll) {
  Stage stage(RendererOptions{false, true, 100});
  stage.clear(0x4F);
  for (int line = 0; line < 40; ++line) {
    stage.write("a line of the dialogue, number " + std::to_string(line), 0x4F);
    stage.lineEnd(0x4F);
  }
  stage.flush();
  EXPECT_EQ(differences(stage.terminal, stage.frame(), true), "");
  for (int r = 1; r <= 25; ++r)
    for (int c = 81; c <= 100; ++c)
      ASSERT_EQ(stage.terminal.at(r, c).background, 0xAA0000) << r << "," << c;

  stage.clear(0x1F);
  stage.flush();
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 100; ++c)
      ASSERT_EQ(stage.terminal.at(r, c).background, 0x0000AA) << r << "," << c;
}

// ---- A terminal smaller than the frame: a window onto it.

struct WindowRow {
  int columns, rows;
  int top, left;  // the window onto the first answer being typed
};

TEST(Renderer, ASmallerTerminalShowsAWindowThatHoldsTheCursor) {
  const WindowRow sizes[] = {
      {60, 25, 1, 18},  // as far right as the cursor on column 77 needs
      {80, 18, 1, 1},   // rows 1 to 18: the question on row 13 is the lowest text
      {40, 10, 4, 38},  // both
      {100, 30, 1, 1},  // larger: the whole frame
  };
  const std::string question =
      "How much capital do you want to borrow (enter a number; e.g., 220000)? ";
  for (const WindowRow& size : sizes) {
    SCOPED_TRACE(std::to_string(size.columns) + " x " + std::to_string(size.rows));
    Stage stage(RendererOptions{});
    stage.clear(0x4F);
    stage.write("               Q U E N T A L E   C A L C U L A T I O N S", 0x4F);
    stage.moveCursor(10, 1);
    stage.write("Copyright (C) 1988 by Marguerite Quentin.", 0x4F);
    stage.moveCursor(13, 1);
    stage.write(question + "22000", 0x4F);
    stage.cursor = CursorShape::Underline;
    stage.flush();

    stage.resizeTerminal(size.columns, size.rows);
    EXPECT_EQ(differences(stage.terminal, stage.frame(), true), "");
    EXPECT_EQ(stage.terminal.row, 13 - size.top + 1);
    EXPECT_EQ(stage.terminal.column, 77 - size.left + 1);
    EXPECT_EQ(stage.terminal.at(13 - size.top + 1, 1).text,
              question.substr(static_cast<std::size_t>(size.left - 1), 1));

    struct Step {
      const char* what;
      std::function<void(Stage&)> change;
    };
    const Step steps[] = {
        {"typing at the end of the answer", [](Stage& s) { s.write("0", 0x4F); }},
        {"rubbing out the last character",
         [](Stage& s) {
           s.at(13, 77) = Cell{' ', 0x4F};
           s.moveCursor(13, 77);
         }},
        {"back to the start of the answer", [](Stage& s) { s.moveCursor(13, 72); }},
        {"the line end takes the window back to column 1", [](Stage& s) { s.lineEnd(0x4F); }},
        {"rows down to the bottom of the text area, and two scrolls",
         [](Stage& s) {
           for (int line = 14; line <= 26; ++line) {
             s.write("result line " + std::to_string(line) + std::string(60, '.'), 0x4F);
             s.lineEnd(0x4F);
           }
         }},
        {"a line end on the bottom row in other colours",
         [](Stage& s) {
           s.write("?", 0x1F);
           s.lineEnd(0x1F);
         }},
        {"the function-key row shown counts as text",
         [](Stage& s) {
           for (int key = 1; key <= 10; ++key) s.at(25, (key - 1) * 8 + 1) = Cell{'0', 0x4F};
         }},
        {"the cursor up above the window's rows",
         [](Stage& s) {
           s.moveCursor(3, 60);
           s.cursor = CursorShape::Block;
         }},
    };
    for (const Step& step : steps) {
      SCOPED_TRACE(step.what);
      step.change(stage);
      stage.flush();
      ASSERT_EQ(differences(stage.terminal, stage.frame(), true), "");
    }

    stage.resizeTerminal(80, 25);
    EXPECT_EQ(differences(stage.terminal, stage.frame(), true), "");
    stage.write("x", 0x4F);  // and the renderer knows the whole terminal again
    EXPECT_EQ(stage.flush(), "x");
  }
}

// ---- Handing the terminal back.

TEST_F(Answering, LeavingHandsTheTerminalBack) {
  for (bool shownBefore : {false, true}) {
    SCOPED_TRACE(shownBefore ? "the cursor shown at the last flush" : "the cursor hidden");
    SetUp();
    if (!shownBefore) {
      stage.cursor = std::nullopt;
      stage.flush();
    }
    stage.at(25, 1) = Cell{'9', 0x4F};  // a change made just before the end is shown too
    stage.moveCursor(20, 1);
    stage.cursor = CursorShape::Underline;
    std::size_t before = stage.terminal.received.size();
    stage.renderer.restore(stage.frame());
    std::string sent = stage.terminal.received.substr(before);
    // The bytes a signal handler sends; a cursor known to be shown is not shown again.
    std::string sequence = stage.renderer.restoreSequence(stage.frame());
    if (shownBefore) sequence.erase(sequence.find("\x1b[?25h"), 6);
    ASSERT_GE(sent.size(), sequence.size());
    EXPECT_EQ(visible(sent.substr(sent.size() - sequence.size())), visible(sequence));

    EXPECT_EQ(cellDifferences(stage.terminal, stage.frame(), true),
              "");  // the cells keep their colours
    EXPECT_EQ(stage.terminal.top, 1);
    EXPECT_EQ(stage.terminal.bottom, 25);
    EXPECT_EQ(stage.terminal.pen.foreground, kDefaultColour);  // the shell goes on in its own
    EXPECT_EQ(stage.terminal.pen.background, kDefaultColour);
    EXPECT_FALSE(stage.terminal.pen.blink);
    EXPECT_EQ(stage.terminal.row, 20);
    EXPECT_EQ(stage.terminal.column, 1);
    EXPECT_TRUE(stage.terminal.cursorVisible);
    EXPECT_EQ(stage.terminal.cursorShape, 0);
  }
}

TEST(Renderer, RestoringASmallerTerminalPutsTheCursorInsideIt) {
  Stage stage(RendererOptions{false, true, 40, 10});
  stage.clear(0x4F);
  for (int line = 1; line <= 30; ++line) {
    stage.write("line " + std::to_string(line) + std::string(50, '-'), 0x4F);
    stage.lineEnd(0x4F);
  }
  stage.write("Hit any key to return to system", 0x4F);
  stage.flush();
  stage.moveCursor(24, 1);
  stage.cursor = CursorShape::Underline;
  stage.renderer.restore(stage.frame());
  EXPECT_EQ(cellDifferences(stage.terminal, stage.frame(), true), "");
  EXPECT_EQ(stage.terminal.top, 1);
  EXPECT_EQ(stage.terminal.bottom, 10);
  EXPECT_EQ(stage.terminal.row, 10);  // the window ends with the cursor's row, 24
  EXPECT_EQ(stage.terminal.column, 1);
  EXPECT_EQ(stage.terminal.at(10, 1).text, "H");
  EXPECT_EQ(stage.renderer.restoreSequence(stage.frame()), "\x1b[r\x1b[0m\x1b[10H\x1b[?25h\x1b[0 q");
}

TEST(Renderer, RestoringATerminalThatShowedNothingChangesNoCell) {
  Stage stage(RendererOptions{});
  stage.moveCursor(7, 3);
  stage.renderer.restore(stage.frame());
  EXPECT_EQ(stage.terminal.received, stage.renderer.restoreSequence(stage.frame()));
  EXPECT_EQ(stage.terminal.at(1, 1).text, "#");
  EXPECT_EQ(stage.terminal.row, 7);
  EXPECT_EQ(stage.terminal.column, 3);
  EXPECT_EQ(stage.terminal.problems, std::vector<std::string>{});
}

// Without colours the same cells are drawn with no SGR at all: the terminal's own colours
// stand for every attribute, blinking included, and the restore bytes leave them alone.
TEST(Renderer, WithoutColoursSendsNoSgr) {
  RendererOptions options;
  options.colours = false;
  Stage stage(options);
  stage.clear(0x4F);
  for (int line = 1; line <= 30; ++line) {
    stage.write("line " + std::to_string(line), line % 2 == 0 ? 0x4F : 0xCE);
    stage.lineEnd(0x4F);
  }
  stage.flush();
  stage.renderer.restore(stage.frame());
  EXPECT_EQ(stage.terminal.bytesOf(ByteClass::Colour), 0) << visible(stage.terminal.received);
  EXPECT_EQ(stage.terminal.problems, std::vector<std::string>{});
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column) {
      const TerminalModel::Glyph& glyph = stage.terminal.at(row, column);
      ASSERT_EQ(glyph.foreground, kDefaultColour) << row << "," << column;
      ASSERT_EQ(glyph.background, kDefaultColour) << row << "," << column;
      ASSERT_FALSE(glyph.blink) << row << "," << column;
    }
  EXPECT_EQ(stage.terminal.at(23, 1).text, "l");  // "line 30"
  EXPECT_EQ(stage.renderer.restoreSequence(stage.frame()), "\x1b[r\x1b[24H\x1b[?25h\x1b[0 q");
}

// The restore bytes depend on the cursor's cell alone: the keeper hears of them again only
// when that moves.
TEST(Renderer, KeepsTheRestoreBytesOnlyWhenTheCursorMoves) {
  MemoryOutput terminal;
  std::vector<std::string> kept;
  Renderer renderer(terminal, RendererOptions{},
                    [&kept](std::string_view bytes) { kept.emplace_back(bytes); });
  std::vector<Cell> cells(80 * 25, Cell{' ', 0x4F});
  Frame frame;
  frame.cells = cells.data();
  renderer.cleared(frame, 0x4F);
  for (char code : std::string("abc")) {
    cells[0] = Cell{static_cast<std::uint8_t>(code), 0x4F};
    renderer.present(frame);
  }
  frame.cursorColumn = 4;
  renderer.present(frame);
  EXPECT_EQ(kept, (std::vector<std::string>{"\x1b[r\x1b[0m\x1b[H\x1b[?25h\x1b[0 q",
                                            "\x1b[r\x1b[0m\x1b[1;4H\x1b[?25h\x1b[0 q"}));
}

// The shape the terminal reported at start-up is the one given back, in the bytes of the
// end and in those kept for a signal handler, whether it was known when the renderer was
// made or reported later, after bytes were kept.
TEST(Renderer, GivesTheCursorBackTheShapeFound) {
  MemoryOutput terminal;
  std::vector<std::string> kept;
  RendererOptions options;
  options.cursorShapeFound = 6;
  Renderer renderer(terminal, options,
                    [&kept](std::string_view bytes) { kept.emplace_back(bytes); });
  std::vector<Cell> cells(80 * 25, Cell{' ', 0x4F});
  Frame frame;
  frame.cells = cells.data();
  frame.cursorRow = 13;
  frame.cursorColumn = 9;
  frame.cursorShape = CursorShape::Block;
  renderer.cleared(frame, 0x4F);
  renderer.present(frame);
  renderer.setCursorShapeFound(2);
  EXPECT_EQ(kept, (std::vector<std::string>{"\x1b[r\x1b[0m\x1b[13;9H\x1b[?25h\x1b[6 q",
                                            "\x1b[r\x1b[0m\x1b[13;9H\x1b[?25h\x1b[2 q"}));
  renderer.flush();
  const std::size_t before = terminal.text().size();
  renderer.restore(frame);
  EXPECT_EQ(terminal.text().substr(before), "\x1b[r\x1b[0m\x1b[13;9H\x1b[2 q");
  EXPECT_EQ(renderer.restoreSequence(frame), kept.back());
}

}  // namespace
}  // namespace quentale
