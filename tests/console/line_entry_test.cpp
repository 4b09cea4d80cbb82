// Line entry driven by scripted keys on a small in-memory screen: the edits, the limit of
// 255 characters, the typed-ahead batch, the redraw across row ends, and the three endings.
#include "console/line_entry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "console/code_sites.h"
#include "errors/run_time_error.h"
#include "support/scripted_keys.h"

namespace quentale {
namespace {

using test_support::ScriptedKeys;

// 80 x 24 cells, the deferred wrap at column 80 and scrolling at row 24, as the console
// screen does. Cells never written hold '.', so blanks the editor writes are visible.
class GridView : public LineView {
 public:
  static constexpr int kWidth = 80;
  static constexpr int kRows = 24;

  GridView() : cells_(kRows, std::string(kWidth, '.')) {}

  // The wrap is deferred: a symbol written at column 80 leaves the cursor at column 81, and the
  // next symbol first moves to column 1 of the following row. Tests of full rows depend on this
  // state.
  void writeSymbol(std::uint8_t code) override {
    // Counts drawing done before the cursor was hidden again; the fixture expects this to stay 0.
    if (cursorShown_) ++changesWhileShown;
    if (cursor_.column > kWidth) {
      cursor_.column = 1;
      if (cursor_.row == kRows) {
        // Scrolling drops the top row and leaves the cursor's row number at 24, so text written
        // earlier now stands one row higher than where it was put.
        cells_.erase(cells_.begin());
        cells_.push_back(std::string(kWidth, '.'));
      } else {
        ++cursor_.row;
      }
    }
    cell(cursor_) = static_cast<char>(code);
    ++cursor_.column;
  }
  // From column 81 this goes to column 80, the last cell written. From column 1 it goes to column
  // 80 of the row above, and at the top left corner it stays.
  void stepLeft() override {
    if (cursorShown_) ++changesWhileShown;
    if (cursor_.column > 1)
      --cursor_.column;
    else if (cursor_.row > 1)
      cursor_ = {cursor_.row - 1, kWidth};
  }
  bool pastLineEnd() const override { return cursor_.column > kWidth; }
  ScreenPosition cursorPosition() const override { return cursor_; }
  void setCursor(ScreenPosition position) override { cursor_ = position; }
  // Besides showing the cursor, this logs its shape, its place and the cell beneath it, so a test
  // can check what stood on the screen at each wait for a key.
  void showCursor(CursorShape shape) override {
    cursorShown_ = true;
    shapes.push_back(shape);
    rests.push_back(cursor_);
    // There is no cell at column 81 to read, so a '?' marks that case. The fixture takes a '?' in
    // this log as a failure, so its scripts must not rest the cursor on a typed question mark.
    shownOn.push_back(pastLineEnd() ? '?' : cell(cursor_));
  }
  void hideCursor() override { cursorShown_ = false; }
  void ringBell() override { ++bells; }
  void toggleFunctionKeyRow() override { ++functionKeyRowToggles; }

  // Puts text as the prompt would leave it, cursor after it (or past the row's end).
  void prompt(ScreenPosition at, std::string_view text) {
    cursor_ = at;
    // Goes through writeSymbol so that a prompt of exactly 80 characters leaves the cursor at
    // column 81, as real output would.
    for (char c : text) writeSymbol(static_cast<std::uint8_t>(c));
  }
  // A row with the cells never written trimmed from its end.
  std::string row(int r) const {
    // Blanks written by the editor stay, so "? ab  " shows that two cells were wiped. A typed '.'
    // at the end of a row would be trimmed as well, so expected rows must not end in one.
    std::string text = cells_[static_cast<std::size_t>(r - 1)];
    while (!text.empty() && text.back() == '.') text.pop_back();
    return text;
  }

  int bells = 0;
  int functionKeyRowToggles = 0;
  int changesWhileShown = 0;
  std::vector<CursorShape> shapes;    // one per key awaited
  std::vector<ScreenPosition> rests;  // where the cursor showed, one per key awaited
  std::string shownOn;                // the cell it showed on ('?': past the row's end)

 private:
  // Turns 1-based screen positions into 0-based indexes. The column must be at most 80, which is
  // why writeSymbol wraps first and showCursor asks pastLineEnd.
  char& cell(ScreenPosition at) {
    return cells_[static_cast<std::size_t>(at.row - 1)][static_cast<std::size_t>(at.column - 1)];
  }

  std::vector<std::string> cells_;
  ScreenPosition cursor_{1, 1};
  bool cursorShown_ = false;
};

constexpr Key kEnter = Key::character(13);

class LineEntryTest : public ::testing::Test {
 protected:
  // The prompt fills columns 1 and 2, so the character at index i of the line stands at column 3 +
  // i until the row is full.
  LineEntryTest() { view.prompt({1, 1}, "? "); }
  // These checks run after every test built on this fixture, including the wrapped-line ones. The
  // parameterized tests make their own view and do without them.
  ~LineEntryTest() override {
    EXPECT_EQ(view.changesWhileShown, 0) << "the screen changed while a key was awaited";
    EXPECT_EQ(view.shownOn.find('?'), std::string::npos) << "the cursor showed past a row's end";
  }

  // Reads one line; the script must end it with Enter.
  std::string read() {
    // An exception from readLine passes straight through, so the tests of a break or of the end of
    // input call the editor directly.
    std::string text = editor.readLine();
    EXPECT_TRUE(editor.line().done);
    return text;
  }

  // The keys and the view must be declared before the editor, since members are initialized in
  // this order and the editor is built from both.
  ScriptedKeys keys;
  GridView view;
  LineEditor editor{keys, view};
};

// The key table, one row per key or group of keys that share a row.
struct KeyCase {
  const char* shows;
  Key key;
  KeyMeaning meaning;
};

// Actions other than Store carry code 0, and the comparison with the table covers the code as
// well.
constexpr KeyMeaning acts(EditAction action) {
  return {action, 0};
}
constexpr KeyMeaning stores(std::uint8_t code) {
  return {EditAction::Store, code};
}
// The code adds what the name leaves open: the number of a function key, the character held with
// Alt, or the code of a literal.
constexpr Key named(KeyName name, std::uint8_t code = 0) {
  return {name, code};
}
// Keeps the low five bits: 'M' is 0x4D and gives 0x0D, which is 13, the code of Enter.
constexpr Key ctrl(char letter) {
  return Key::character(static_cast<std::uint8_t>(letter & 0x1F));
}

// One code can have two meanings, depending on the key's name: character 13 ends the line and
// character 253 is ignored, while as literals both are stored. Bell and Ignore are also kept
// apart, since both leave the text alone but only Bell is heard.
const KeyCase kKeyTable[] = {
    {"Enter", ctrl('M'), acts(EditAction::Enter)},
    {"Backspace", ctrl('H'), acts(EditAction::Backspace)},
    {"Del", named(KeyName::Delete), acts(EditAction::Delete)},
    {"Tab", ctrl('I'), acts(EditAction::Tab)},
    {"Esc", Key::character(27), acts(EditAction::EraseLine)},
    {"Ctrl-U", ctrl('U'), acts(EditAction::EraseLine)},
    {"Ctrl-E", ctrl('E'), acts(EditAction::EraseToEnd)},
    {"Ctrl-End", named(KeyName::CtrlEnd), acts(EditAction::EraseToEnd)},
    {"Home", named(KeyName::Home), acts(EditAction::Home)},
    {"Ctrl-K", ctrl('K'), acts(EditAction::Home)},
    {"End", named(KeyName::End), acts(EditAction::End)},
    {"Ctrl-N", ctrl('N'), acts(EditAction::End)},
    {"Right", named(KeyName::Right), acts(EditAction::Right)},
    {"Ctrl-backslash", Key::character(28), acts(EditAction::Right)},
    {"Left", named(KeyName::Left), acts(EditAction::Left)},
    {"Ctrl-]", Key::character(29), acts(EditAction::Left)},
    {"Ctrl-Right", named(KeyName::CtrlRight), acts(EditAction::NextWord)},
    {"Ctrl-F", ctrl('F'), acts(EditAction::NextWord)},
    {"Ctrl-Left", named(KeyName::CtrlLeft), acts(EditAction::PreviousWord)},
    {"Ctrl-B", ctrl('B'), acts(EditAction::PreviousWord)},
    {"Ins", named(KeyName::Insert), acts(EditAction::ToggleInsert)},
    {"Ctrl-R", ctrl('R'), acts(EditAction::ToggleInsert)},
    {"Ctrl-T", ctrl('T'), acts(EditAction::ToggleFunctionKeyRow)},
    {"Ctrl-C", ctrl('C'), acts(EditAction::Break)},
    {"Ctrl-Break", named(KeyName::CtrlBreak), acts(EditAction::Break)},
    {"Ctrl-J", ctrl('J'), acts(EditAction::Nothing)},
    {"Up", named(KeyName::Up), acts(EditAction::Bell)},
    {"Down", named(KeyName::Down), acts(EditAction::Bell)},
    {"Ctrl-Home", named(KeyName::CtrlHome), acts(EditAction::Bell)},
    {"Ctrl-PgDn", named(KeyName::CtrlPageDown), acts(EditAction::Bell)},
    {"Ctrl-G", ctrl('G'), acts(EditAction::Bell)},
    {"Ctrl-L", ctrl('L'), acts(EditAction::Bell)},
    {"Ctrl-^", Key::character(30), acts(EditAction::Bell)},
    {"Ctrl-_", Key::character(31), acts(EditAction::Bell)},
    {"PgUp", named(KeyName::PageUp), acts(EditAction::Bell)},
    {"PgDn", named(KeyName::PageDown), acts(EditAction::Bell)},
    {"Shift-Tab", named(KeyName::ShiftTab), acts(EditAction::Bell)},
    {"Ctrl-PgUp", named(KeyName::CtrlPageUp), acts(EditAction::Bell)},
    {"Ctrl-PrtSc", named(KeyName::CtrlPrintScreen), acts(EditAction::Bell)},
    {"Ctrl-2", named(KeyName::Ctrl2), acts(EditAction::Bell)},
    {"Alt-letter", named(KeyName::AltCharacter, 'q'), acts(EditAction::Bell)},
    {"Alt-digit", named(KeyName::AltCharacter, '7'), acts(EditAction::Bell)},
    {"Alt-minus", named(KeyName::AltCharacter, '-'), acts(EditAction::Bell)},
    {"Alt-equals", named(KeyName::AltCharacter, '='), acts(EditAction::Bell)},
    {"Alt-other sign", named(KeyName::AltCharacter, ';'), acts(EditAction::Ignore)},
    {"Shift-F1", named(KeyName::ShiftFunction, 1), acts(EditAction::Bell)},
    {"Ctrl-F12", named(KeyName::CtrlFunction, 12), acts(EditAction::Bell)},
    {"Alt-F5", named(KeyName::AltFunction, 5), acts(EditAction::Bell)},
    {"F1 alone", named(KeyName::Function, 1), acts(EditAction::Ignore)},
    {"another key without a code", named(KeyName::Other), acts(EditAction::Ignore)},
    {"a character the PC set lacks", named(KeyName::Unrepresentable), acts(EditAction::Bell)},
    {"Ctrl-A stored", ctrl('A'), stores(1)},
    {"Ctrl-D stored", ctrl('D'), stores(4)},
    {"Ctrl-O stored", ctrl('O'), stores(15)},
    {"Ctrl-S stored", ctrl('S'), stores(19)},
    {"Ctrl-Z stored", ctrl('Z'), stores(26)},
    {"code 0 stored as 254", Key::character(0), stores(254)},
    {"printable", Key::character('7'), stores('7')},
    {"Ctrl-Backspace, code 127", Key::character(127), stores(127)},
    {"code 252", Key::character(252), stores(252)},
    {"code 253 ignored", Key::character(253), acts(EditAction::Ignore)},
    {"code 254", Key::character(254), stores(254)},
    {"code 255", Key::character(255), stores(255)},
    {"a literal 253 is stored", named(KeyName::Literal, 253), stores(253)},
    {"a literal 13 is stored, not Enter", named(KeyName::Literal, 13), stores(13)},
};

TEST(KeyTable, EveryKeyHasItsMeaning) {
  // EXPECT_EQ goes on after a mismatch, so one run reports all the wrong rows, each by its
  // description.
  for (const KeyCase& c : kKeyTable) EXPECT_EQ(keyMeaning(c.key), c.meaning) << c.shows;
}

TEST_F(LineEntryTest, TypedTextStandsAfterThePromptAndEnterLeavesTheCursorWhereItWas) {
  keys.typed("12345").press(KeyName::Left).press(KeyName::Left).press(kEnter);
  std::vector<std::string> transcript;
  // Collects the calls in a list, so that a second report of the same line would fail the test as
  // much as a wrong text.
  editor.setTranscript([&](std::string_view text) { transcript.emplace_back(text); });
  EXPECT_EQ(read(), "12345");
  EXPECT_EQ(view.row(1), "? 12345");
  EXPECT_EQ(view.cursorPosition(), (ScreenPosition{1, 6}));  // on the "4"
  EXPECT_EQ(transcript, std::vector<std::string>{"12345"});
  // The five characters end before index 5 and two steps left give index 3, which is column 3 + 3
  // = 6. Enter ends the line from there without going to its end, yet the whole text is returned.
  EXPECT_EQ(editor.line().cursor, 3);
  EXPECT_EQ(view.bells, 0);
}

TEST_F(LineEntryTest, TheLimitIs255Characters) {
  // The 255 characters arrive as fifteen groups of 16 and one of 15, and the last group fills the
  // line exactly. The "b" is then one too many and rings the bell.
  keys.ahead(std::string(255, 'a')).typed("b").press(kEnter);
  EXPECT_EQ(read(), std::string(255, 'a'));
  EXPECT_EQ(view.bells, 1);
  EXPECT_EQ(view.row(4), std::string(17, 'a'));  // 2 + 255 cells end at row 4, column 17
  EXPECT_EQ(view.cursorPosition(), (ScreenPosition{4, 18}));
}

TEST_F(LineEntryTest, OverwritingInsideAFullLineStillWorks) {
  // Home puts the cursor at index 0 with insert off, so "xy" replaces two characters and the
  // length stays 255. A limit checked against the length alone would refuse both.
  keys.ahead(std::string(255, 'a')).press(KeyName::Home).typed("xy").press(kEnter);
  std::string expected = "xy" + std::string(253, 'a');
  EXPECT_EQ(read(), expected);
  EXPECT_EQ(view.bells, 0);
  // The prompt's 2 cells, the "xy" and 76 of the remaining characters make up the 80 columns.
  EXPECT_EQ(view.row(1), "? xy" + std::string(76, 'a'));
  EXPECT_EQ(view.cursorPosition(), (ScreenPosition{1, 5}));
}

// A group of typed characters goes in whole or is refused whole with one bell.
enum class Place { AtTheEnd, OverwriteFromHome, InsertAtHome };

struct BatchCase {
  const char* shows;
  int typedFirst;  // "a" typed one at a time
  Place place;     // where the cursor then goes, in which mode
  int typedAhead;  // "b" typed ahead, all waiting together
  int expectedLength;
  int expectedB;  // how many "b" went in
  int expectedBells;
};

class BatchTest : public ::testing::TestWithParam<BatchCase> {};

// The view has no prompt, so the line starts at column 1. Only the length, the number of "b" and
// the bells matter, which is enough to tell a group refused whole from one cut short.
TEST_P(BatchTest, GroupsAreAppliedAllOrNothing) {
  const BatchCase& c = GetParam();
  ScriptedKeys keys;
  GridView view;
  LineEditor editor(keys, view);
  // These are typed singly so that the starting length is reached without any group being refused;
  // the group under test comes afterwards.
  keys.typed(std::string(static_cast<std::size_t>(c.typedFirst), 'a'));
  if (c.place != Place::AtTheEnd) keys.press(KeyName::Home);
  if (c.place == Place::InsertAtHome) keys.press(KeyName::Insert);
  keys.ahead(std::string(static_cast<std::size_t>(c.typedAhead), 'b')).press(kEnter);
  std::string text = editor.readLine();
  EXPECT_EQ(static_cast<int>(text.size()), c.expectedLength);
  EXPECT_EQ(std::count(text.begin(), text.end(), 'b'), c.expectedB);
  EXPECT_EQ(view.bells, c.expectedBells);
}

// A group is refused when its end would pass 255. After 240 characters the first 16 would reach
// 256, so they are refused, and the other 4 give 244. Overwriting from index 0 reaches just 10,
// whatever the length, while inserting 6 into 250 characters would reach 256 and inserting 5 gives
// exactly 255.
INSTANTIATE_TEST_SUITE_P(
    LineEntry, BatchTest,
    ::testing::Values(
        BatchCase{"a batch that fills the line exactly", 245, Place::AtTheEnd, 10, 255, 10, 0},
        BatchCase{"250 and a batch of 10 is refused whole", 250, Place::AtTheEnd, 10, 250, 0, 1},
        BatchCase{"batches hold 16: the first is refused, the rest of 4 fits", 240, Place::AtTheEnd,
                  20, 244, 4, 1},
        BatchCase{"overwrite counts from the cursor, not the length", 250, Place::OverwriteFromHome,
                  10, 250, 10, 0},
        BatchCase{"insert counts from the length", 250, Place::InsertAtHome, 6, 250, 0, 1},
        BatchCase{"insert of a batch that just fits", 250, Place::InsertAtHome, 5, 255, 5, 0}),
    [](const auto& instance) {
      // GoogleTest does not accept blanks or punctuation in test names, so just letters and digits
      // are kept. The descriptions must still differ from one another after that.
      std::string name;
      for (const char* p = instance.param.shows; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
      return name;
    });

TEST_F(LineEntryTest, RightAtTheEndAddsABlankUntilTheLimit) {
  // At the end of the text Right stores a blank and moves past it, so the "2" lands at index 2.
  keys.typed("1").press(KeyName::Right).typed("2").press(kEnter);
  EXPECT_EQ(read(), "1 2");
  EXPECT_EQ(view.row(1), "? 1 2");

  // The first Right adds character 255, a blank. The second finds the line full and rings the bell
  // instead of growing it.
  keys.ahead(std::string(254, 'x')).press(KeyName::Right).press(KeyName::Right).press(kEnter);
  EXPECT_EQ(read(), std::string(254, 'x') + " ");
  EXPECT_EQ(view.bells, 1);
}

TEST_F(LineEntryTest, TabCountsFromTheLineStartNotTheScreenColumn) {
  // At index 0 the tab stores 8 blanks. Counted from screen column 3 it would store fewer.
  keys.press(Key::character(9)).typed("x").press(kEnter);
  EXPECT_EQ(read(), "        x");
  EXPECT_EQ(view.row(1), "?         x");  // the prompt's two cells do not shorten the tab

  view.prompt({2, 1}, "? ");
  // From index 3 the tab needs 5 blanks to reach index 8, where the "x" goes.
  keys.typed("abc").press(Key::character(9)).typed("x").press(kEnter);
  EXPECT_EQ(read(), "abc     x");
}

TEST_F(LineEntryTest, BackspaceAtIndexZeroDeletesTheFirstCharacter) {
  // With nothing to the left, Backspace removes the character under the cursor, as Delete would,
  // and the rest moves up.
  keys.typed("abc").press(KeyName::Home).press(Key::character(8)).press(kEnter);
  EXPECT_EQ(read(), "bc");
  EXPECT_EQ(view.row(1), "? bc ");  // the old third cell is blanked
  EXPECT_EQ(view.cursorPosition(), (ScreenPosition{1, 3}));

  view.prompt({2, 1}, "? ");
  // On an empty line there is nothing to remove, and Backspace does so without a bell.
  keys.press(Key::character(8)).press(kEnter);
  EXPECT_EQ(read(), "");
  EXPECT_EQ(view.bells, 0);
}

TEST_F(LineEntryTest, BackspaceAndDeleteInsideTheLine) {
  keys.typed("abcd").press(KeyName::Left).press(Key::character(8));  // "abd", on the "d"
  keys.press(KeyName::Delete).press(KeyName::Delete).press(kEnter);  // the second is at the end
  EXPECT_EQ(read(), "ab");
  // The line shrank from four characters to two, and the two cells it gave up must be overwritten
  // with blanks or old letters would remain on the screen.
  EXPECT_EQ(view.row(1), "? ab  ");
  EXPECT_EQ(view.cursorPosition(), (ScreenPosition{1, 5}));
}

TEST_F(LineEntryTest, InsertModeIsOffAtTheStartAndAfterCursorMoves) {
  // In overwrite mode "12" replaces "34" and leaves the "5". With insert on the result would be
  // "12345", as in the next part.
  keys.typed("345").press(KeyName::Home).typed("12").press(kEnter);
  EXPECT_EQ(read(), "125");

  view.prompt({2, 1}, "? ");
  keys.typed("345").press(KeyName::Home).press(KeyName::Insert).typed("12").press(kEnter);
  EXPECT_EQ(read(), "12345");
  EXPECT_EQ(view.row(2), "? 12345");

  // Insert on, then a move: overwrite again.
  view.prompt({3, 1}, "? ");
  // Insert is switched on at the end, and Left moves onto the "5" and switches it off, so "x"
  // replaces the "5". Had the mode survived the move, the line would read "34x5".
  keys.typed("345").press(KeyName::Insert).press(KeyName::Left).typed("x").press(kEnter);
  EXPECT_EQ(read(), "34x");
  EXPECT_EQ(view.row(3), "? 34x");

  // Insert left on when Enter ends a line: the next line starts in overwrite mode.
  view.prompt({4, 1}, "? ");
  keys.press(KeyName::Insert).press(kEnter);
  EXPECT_EQ(read(), "");
  view.prompt({5, 1}, "? ");
  // The same keys as in the first part must give the same "125", which shows that the mode was
  // reset between the lines.
  keys.typed("345").press(KeyName::Home).typed("12").press(kEnter);
  EXPECT_EQ(read(), "125");
}

TEST_F(LineEntryTest, TheCursorShapeFollowsTheMode) {
  // Code 18 is Ctrl-R, which toggles insert just as Ins does. Three keys are awaited, so three
  // shapes are logged: overwrite, insert, and overwrite again.
  keys.press(KeyName::Insert).press(Key::character(18)).press(kEnter);
  read();
  EXPECT_EQ(view.shapes, (std::vector<CursorShape>{CursorShape::Underline, CursorShape::Block,
                                                   CursorShape::Underline}));
}

TEST_F(LineEntryTest, EscapeClearsTheCellsAndTheText) {
  keys.typed("hello").press(Key::character(27)).typed("x").press(kEnter);
  EXPECT_EQ(read(), "x");
  // Esc blanks the five cells of "hello" and returns to the line's start. The "x" then takes the
  // first, which leaves four blanks.
  EXPECT_EQ(view.row(1), "? x    ");
  EXPECT_EQ(view.cursorPosition(), (ScreenPosition{1, 4}));
}

TEST_F(LineEntryTest, EraseToTheEnd) {
  // Two steps left put the cursor on the "4" at index 3, and the erase takes that character and
  // everything after it.
  keys.typed("12345").press(KeyName::Left).press(KeyName::Left).press(KeyName::CtrlEnd);
  keys.press(kEnter);
  EXPECT_EQ(read(), "123");
  EXPECT_EQ(view.row(1), "? 123  ");
}

// Word moves: word characters are 0-9, A-Z and a-z.
struct WordCase {
  const char* shows;
  const char* text;
  int home;  // cursor index before the move: -1 for the end of the line
  KeyName move;
  // The index in the text after the move, counted from 0; the length of the text means its end.
  int expected;
};

class WordMoveTest : public ::testing::TestWithParam<WordCase> {};

TEST_P(WordMoveTest, StopsAtTheFirstCharacterOfAWord) {
  const WordCase& c = GetParam();
  ScriptedKeys keys;
  GridView view;
  LineEditor editor(keys, view);
  keys.typed(c.text);
  // Typing leaves the cursor at the end, so -1 needs no keys. For other values the index must not
  // exceed the text's length, because Right at the end would add a blank and change the text.
  if (c.home >= 0) {
    keys.press(KeyName::Home);
    for (int i = 0; i < c.home; ++i) keys.press(KeyName::Right);
  }
  keys.press(c.move).press(kEnter);
  EXPECT_EQ(editor.readLine(), c.text);
  EXPECT_EQ(editor.line().cursor, c.expected);
  // This view has no prompt, so index 0 stands at column 1.
  EXPECT_EQ(view.cursorPosition(), (ScreenPosition{1, 1 + c.expected}));
}

// A move to the right passes the rest of the word and the separators: in "abc def" it goes from 0
// to 4, and from 4 to the end at 7, as no word follows. A move to the left from index 6 stops at
// 4, the start of the same word, and from 4 it goes on to 0. Without any word character, as in " -
// ", it stops at index 0.
INSTANTIATE_TEST_SUITE_P(
    LineEntry, WordMoveTest,
    ::testing::Values(
        WordCase{"previous word from the end", "abc def", -1, KeyName::CtrlLeft, 4},
        WordCase{"next word from the start", "abc def", 0, KeyName::CtrlRight, 4},
        WordCase{"next word from the last word", "abc def", 4, KeyName::CtrlRight, 7},
        WordCase{"previous word from a word start", "abc def", 4, KeyName::CtrlLeft, 0},
        WordCase{"previous word from inside a word", "abc def", 6, KeyName::CtrlLeft, 4},
        WordCase{"a point separates words", "1.5", 0, KeyName::CtrlRight, 2},
        WordCase{"back over the point", "1.5", 2, KeyName::CtrlLeft, 0},
        WordCase{"the last word ends the line", "1.5", 2, KeyName::CtrlRight, 3},
        WordCase{"separators only", " - ", -1, KeyName::CtrlLeft, 0}),
    [](const auto& instance) {
      std::string name;
      for (const char* p = instance.param.shows; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
      return name;
    });

TEST_F(LineEntryTest, BellKeysAndIgnoredKeysChangeNothing) {
  keys.typed("12").press(KeyName::Up).press(KeyName::Down);
  keys.press(KeyName::Function, 1).press(KeyName::AltCharacter, '[').press(KeyName::Other);
  keys.press(Key::character(253)).press(kEnter);
  EXPECT_EQ(read(), "12");
  // Up and Down ring one bell each. F1, Alt with a bracket, the key without a code and character
  // 253 are silent.
  EXPECT_EQ(view.bells, 2);
  EXPECT_EQ(view.row(1), "? 12");
  EXPECT_EQ(view.cursorPosition(), (ScreenPosition{1, 5}));
}

TEST_F(LineEntryTest, ABellKeyAppliesTheCharactersTypedBeforeIt) {
  keys.typed("345").press(KeyName::Home).press(KeyName::Insert);
  // These keys wait together, so the editor has to store "12" before it acts on Up, or the
  // characters would be lost or land out of order. Code 10 is Ctrl-J, which stores nothing but
  // ends insert mode; with insert still on, the result would be "12x345".
  keys.aheadKeys({Key::character('1'), Key::character('2'), Key{KeyName::Up, 0}, Key::character(10),
                  Key::character('x')});
  keys.press(kEnter);
  // "12" goes in with insert on, the bell follows, Ctrl-J turns insert off, "x" overwrites.
  EXPECT_EQ(read(), "12x45");
  EXPECT_EQ(view.bells, 1);
}

TEST_F(LineEntryTest, ControlCodesAreStoredAsSymbols) {
  keys.press(Key::character(1)).press(Key::character(26)).press(Key::character(0));
  keys.press(Key::character(127)).press(Key{KeyName::Literal, 13}).press(kEnter);
  // Code 0 comes back as 254, so the text holds no zero byte and can be compared with a plain
  // string literal. The literal 13 is part of the text, and the Enter after it ends the line.
  EXPECT_EQ(read(), std::string("\x01\x1a\xfe\x7f\r"));
  // Every one of the five codes takes a single cell, even those that would move a real terminal's
  // cursor: 3 + 5 = 8.
  EXPECT_EQ(view.cursorPosition(), (ScreenPosition{1, 8}));
}

TEST_F(LineEntryTest, CtrlTTogglesTheFunctionKeyRowWithoutMovingTheCursor) {
  keys.typed("12").press(Key::character(20)).typed("3").press(kEnter);
  // The "3" follows directly on "12", so the toggle neither stored a character nor lost the place
  // in the line.
  EXPECT_EQ(read(), "123");
  EXPECT_EQ(view.functionKeyRowToggles, 1);
}

TEST_F(LineEntryTest, CtrlCBreaksWithTheLineOnTheScreen) {
  keys.typed("123").press(Key::character(3));
  std::string transcript;
  editor.setTranscript([&](std::string_view text) { transcript = text; });
  // The break leaves readLine as an exception, so the text has to be read from the editor's line.
  // The transcript has received it by then too.
  EXPECT_THROW(editor.readLine(), BreakRequest);
  EXPECT_EQ(editor.line().contents(), "123");
  EXPECT_EQ(transcript, "123");
  EXPECT_EQ(view.cursorPosition(), (ScreenPosition{1, 6}));  // "*Break*" follows the text
}

TEST_F(LineEntryTest, ABreakInsideTheLineLeavesTheCursorWhereTheKeyWasRead) {
  // Home is handled before the break, so the cursor is at index 0, column 3, when the exception
  // leaves. A break does not move it to the end of the text.
  keys.ahead("123").aheadKeys({Key{KeyName::Home, 0}, Key{KeyName::CtrlBreak, 0}});
  EXPECT_THROW(editor.readLine(), BreakRequest);
  EXPECT_EQ(view.row(1), "? 123");
  EXPECT_EQ(view.cursorPosition(), (ScreenPosition{1, 3}));
}

TEST_F(LineEntryTest, TheEndOfTheInputRaisesError62AtTheEndOfTheLine) {
  // The script has no Enter: after the "9" it runs out, and that is the end of the input.
  keys.typed("123").press(KeyName::Home).ahead("9");
  std::string transcript;
  editor.setTranscript([&](std::string_view text) { transcript = text; });
  try {
    editor.readLine();
    // Reached only if readLine returns normally, so a missing error can't pass unnoticed.
    FAIL() << "no error raised";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.code(), error_code::kInputPastEndOfFile);
    EXPECT_EQ(error.location(), console_site::kEndOfInput);
  }
  EXPECT_EQ(transcript, "923");  // the waiting "9" was applied first
  EXPECT_EQ(view.row(1), "? 923");
  // The "9" left the cursor at index 1, column 4. The error first moves it behind the text, to
  // column 6, unlike a break, which leaves it where it is.
  EXPECT_EQ(view.cursorPosition(), (ScreenPosition{1, 6}));
}

TEST_F(LineEntryTest, TypedAheadAnswersAreTakenInOrder) {
  // Both answers wait from the start, so the first readLine must stop at its Enter and leave the
  // remaining keys for the next call.
  keys.aheadKeys({Key::character('1'), kEnter, Key::character('2'), Key::character('3'), kEnter});
  EXPECT_EQ(read(), "1");
  view.prompt({2, 1}, "? ");
  EXPECT_EQ(read(), "23");
  EXPECT_EQ(view.row(2), "? 23");
}

// A line that passes column 80 continues at column 1 of the next row.
class WrappedLineTest : public LineEntryTest {};

TEST_F(WrappedLineTest, TheCursorRestsOnTheNextRowWhenARowFills) {
  // The prompt's 2 cells and 78 characters fill the row exactly, which puts the cursor past its
  // end. It can't be shown there, so the editor has to bring it to row 2 before it waits for the
  // next key.
  keys.typed(std::string(78, 'a'));
  keys.press(kEnter);
  EXPECT_EQ(read(), std::string(78, 'a'));
  EXPECT_EQ(view.row(1), "? " + std::string(78, 'a'));
  EXPECT_EQ(view.row(2), " ");  // the blank the cursor showed on
  EXPECT_EQ(view.cursorPosition(), (ScreenPosition{2, 1}));
}

TEST_F(WrappedLineTest, InsertingAtTheRowBoundaryRedrawsBothRows) {
  // The last "a" stands at column 80 and "bc" begins row 2. After the three steps left the cursor
  // is at index 77, and the "X" goes in there, which pushes the "a" over to row 2.
  keys.typed(std::string(78, 'a') + "bc");
  for (int i = 0; i < 3; ++i) keys.press(KeyName::Left);  // onto the last "a", column 80
  keys.press(KeyName::Insert).typed("X").press(kEnter);
  EXPECT_EQ(read(), std::string(77, 'a') + "Xabc");
  EXPECT_EQ(view.row(1), "? " + std::string(77, 'a') + "X");
  EXPECT_EQ(view.row(2), "abc");
  EXPECT_EQ(view.cursorPosition(), (ScreenPosition{2, 1}));
  // The cursor stands after the "X", at index 78. With the prompt's 2 cells that is the 81st cell,
  // so it shows at column 1 of row 2.
  EXPECT_EQ(editor.line().cursor, 78);
}

TEST_F(WrappedLineTest, MovesAndDeletionsAcrossTheBoundary) {
  keys.typed(std::string(77, 'a') + "xyz");        // "x" at column 80, "y" and "z" on row 2
  keys.press(KeyName::Left).press(KeyName::Left);  // on "y"
  keys.press(Key::character(8));                   // deletes "x": "y" moves up
  keys.press(KeyName::Right);                      // on "z"
  keys.press(kEnter);
  EXPECT_EQ(read(), std::string(77, 'a') + "yz");
  EXPECT_EQ(view.row(1), "? " + std::string(77, 'a') + "y");
  EXPECT_EQ(view.row(2), "z ");
  // Stops the test here if there are too few entries, since the iterator arithmetic below would
  // otherwise start before the log.
  ASSERT_GE(view.rests.size(), 3u);
  const std::vector<ScreenPosition> lastRests(view.rests.end() - 3, view.rests.end());
  // Where the cursor stood before Backspace, before Right and before Enter: on "y" in row 2, on
  // the same "y" after it moved up to column 80, and on "z" in row 2.
  EXPECT_EQ(lastRests, (std::vector<ScreenPosition>{{2, 1}, {1, 80}, {2, 1}}));
  EXPECT_EQ(view.cursorPosition(), (ScreenPosition{2, 1}));
}

// A step right from column 80 leaves the cursor past the row's end; it must show on the
// next cell without spoiling what stands there.
TEST_F(WrappedLineTest, RightFromTheLastColumnShowsTheNextCellUnspoiled) {
  // The "b" is alone on row 2. The first Left reaches it and the second crosses back to column 80
  // of row 1.
  keys.typed(std::string(78, 'a') + "b").press(KeyName::Left).press(KeyName::Left);
  keys.press(KeyName::Right).press(kEnter);
  EXPECT_EQ(read(), std::string(78, 'a') + "b");
  EXPECT_EQ(view.rests.back(), (ScreenPosition{2, 1}));
  EXPECT_EQ(view.shownOn.back(), 'b');  // while Enter was awaited
  EXPECT_EQ(view.row(2), "b");
}

TEST_F(WrappedLineTest, EscapeOnAWrappedLineBlanksBothRows) {
  // Of the 85 characters 78 stand on row 1 and 7 on row 2. Esc must blank both parts and then
  // return over the row boundary to column 3.
  keys.typed(std::string(85, 'a')).press(Key::character(27)).press(kEnter);
  EXPECT_EQ(read(), "");
  EXPECT_EQ(view.row(1), "? " + std::string(78, ' '));
  EXPECT_EQ(view.row(2), std::string(7, ' '));
  EXPECT_EQ(view.cursorPosition(), (ScreenPosition{1, 3}));
}

TEST_F(WrappedLineTest, AStartPastAFullRowMovesToTheNextRow) {
  // The text is 80 characters long, so the line would start at column 81, and the editor has to
  // move on before it shows the cursor for the first key.
  view.prompt({3, 1}, std::string(78, 'p') + "? ");
  ASSERT_TRUE(view.pastLineEnd());
  keys.typed("5").press(kEnter);
  EXPECT_EQ(read(), "5");
  EXPECT_EQ(view.rests.front(), (ScreenPosition{4, 1}));
  EXPECT_EQ(view.row(4), "5");
}

TEST_F(WrappedLineTest, AStartPastTheLastRowScrolls) {
  view.prompt({24, 1}, std::string(78, 'p') + "? ");
  keys.typed("5").press(kEnter);
  EXPECT_EQ(read(), "5");
  EXPECT_EQ(view.row(23), std::string(78, 'p') + "? ");
  // The scroll moved the prompt up to row 23, so the line starts on row 24 again and not on a row
  // below the screen.
  EXPECT_EQ(view.rests.front(), (ScreenPosition{24, 1}));
  EXPECT_EQ(view.row(24), "5");
}

TEST_F(WrappedLineTest, ALineWrappingOffTheLastRowScrollsAndStaysEditable) {
  view.prompt({24, 1}, "? ");
  // Row 24 takes 78 of the characters, and the other two wrap and scroll the screen. The line's
  // start is then on row 23, and Home must follow it there; with the old row number the "b" would
  // land in the wrong row.
  keys.typed(std::string(80, 'a')).press(KeyName::Home).typed("b").press(kEnter);
  EXPECT_EQ(read(), "b" + std::string(79, 'a'));
  EXPECT_EQ(view.row(23), "? b" + std::string(77, 'a'));
  EXPECT_EQ(view.row(24), "aa");
  EXPECT_EQ(view.cursorPosition(), (ScreenPosition{23, 4}));
}

}  // namespace
}  // namespace quentale
