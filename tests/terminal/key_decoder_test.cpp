// The terminal key decoder: the sequences of the common terminals, the ESC prefix and the
// lone Esc key, broken and unknown sequences, UTF-8 and 8-bit characters, reads split anywhere.
#include "terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <iterator>
#include <string>
#include <vector>

namespace quentale {
namespace {

// Feeds byte strings to KeyDecoder and compares the keys that come out with those written in
// tables. A row of the Case tables goes through two tests, in one read and in reads split at every
// place, and in both the keys ready at once are checked before expireEscape ends whatever the
// decoder still holds. Rows with terminal answers expire nothing and also check what the decoder
// recorded. Keys are compared as text from describe, so a failure prints names. The tests at the
// end call feed, clear and expireEscape in orders that the tables cannot express.
constexpr std::uint8_t kEsc = 27;

Key key(KeyName name, std::uint8_t code = 0) {
  return {name, code};
}
Key character(std::uint8_t code) {
  return Key::character(code);
}
// A glyph whose code is also a control key's: the heart is literal(3) while Ctrl-C is
// character(3), so the two stay apart.
Key literal(std::uint8_t code) {
  return key(KeyName::Literal, code);
}
Key alt(std::uint8_t code) {
  return key(KeyName::AltCharacter, code);
}
Key function(int n) {
  return key(KeyName::Function, static_cast<std::uint8_t>(n));
}
// The Esc key has no name of its own; it is character 27, given once the decoder knows that the
// ESC begins nothing longer.
const Key kEscKey = character(kEsc);
// A key that was understood but has no name here, such as Ctrl-Up. It is still a key, unlike a
// dropped sequence, which gives nothing.
const Key kOther = key(KeyName::Other);
// A character the PC set lacks. After an ESC prefix the same character gives kOther instead.
const Key kBell = key(KeyName::Unrepresentable);

// Keys as text, so that a failing row shows what it got.
std::string describe(const Key& decoded) {
  // Indexed by the value of KeyName, so the strings must stand in the order of its enumerators.
  // The static_assert stops the build when one is missing, but it compares only the count and not
  // the order.
  static constexpr const char* kNames[] = {
      "Character",       "Literal",     "Up",           "Down",           "Left",
      "Right",           "Home",        "End",          "Insert",         "Delete",
      "PageUp",          "PageDown",    "CtrlLeft",     "CtrlRight",      "CtrlHome",
      "CtrlEnd",         "CtrlPageUp",  "CtrlPageDown", "ShiftTab",       "CtrlBreak",
      "CtrlPrintScreen", "Ctrl2",       "AltCharacter", "Function",       "ShiftFunction",
      "CtrlFunction",    "AltFunction", "Other",        "Unrepresentable"};
  static_assert(std::size(kNames) == static_cast<std::size_t>(KeyName::Unrepresentable) + 1);
  std::string text = kNames[static_cast<int>(decoded.name)];
  if (decoded.code != 0) text += " " + std::to_string(decoded.code);
  return text;
}

std::vector<std::string> describe(const std::vector<Key>& keys) {
  std::vector<std::string> texts;
  for (const Key& k : keys) texts.push_back(describe(k));
  return texts;
}

// Stops at the first empty result, which may mean that bytes are still held for an unfinished key;
// those stay in the decoder.
std::vector<Key> drain(KeyDecoder& decoder) {
  std::vector<Key> keys;
  while (std::optional<Key> k = decoder.next()) keys.push_back(*k);
  return keys;
}

struct Mode {
  // The byte that is turned into Backspace, character 8. With 127, both 127 and 8 give 8; with 8,
  // 127 stays itself; 0 stands for no erase character, and byte 0 then still gives Ctrl2.
  std::uint8_t erase = 127;
  bool utf8 = true;
};

// `keys` come as soon as the bytes are in; `onExpiry` only once the caller says that
// nothing followed in time.
struct Case {
  const char* name;
  // A std::string and not a pointer, because a row may hold a byte 0; such a row gives its length,
  // or the literal would end there.
  std::string bytes;
  std::vector<Key> keys;
  std::vector<Key> onExpiry = {};
  Mode mode = {};
};

// A row's name as a test's name.
std::string identifier(std::string_view name) {
  std::string text;
  // googletest takes only letters, digits and underscores in a name and refuses two equal ones, so
  // the names in a table must still differ after this: "Alt-x" becomes Alt_x, as "Alt x" would.
  for (char c : name) text += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return text;
}

std::string testName(const testing::TestParamInfo<Case>& info) {
  return identifier(info.param.name);
}

class KeyDecoderTable : public testing::TestWithParam<Case> {};

TEST_P(KeyDecoderTable, OneRead) {
  const Case& c = GetParam();
  KeyDecoder decoder(c.mode.erase, c.mode.utf8);
  decoder.feed(c.bytes);
  // Checked before the expiry: a key that should need no waiting but was held back fails here, and
  // so does an Esc given too early.
  EXPECT_EQ(describe(drain(decoder)), describe(c.keys));
  decoder.expireEscape();
  EXPECT_EQ(describe(drain(decoder)), describe(c.onExpiry));
  EXPECT_FALSE(decoder.waitingForMore());
}

// The same bytes in two reads split at every position, and one byte per read, taking the
// keys out between reads.
TEST_P(KeyDecoderTable, SplitReads) {
  const Case& c = GetParam();
  // Both parts hold at least one byte: for the three of ESC [ A the splits are after 1 and 2, and
  // a row of one byte skips the loop.
  for (std::size_t split = 1; split < c.bytes.size(); ++split) {
    KeyDecoder decoder(c.mode.erase, c.mode.utf8);
    decoder.feed(std::string_view(c.bytes).substr(0, split));
    // Drained before the second read, so a key given out too early cannot be taken back: an Esc
    // for the first byte of ESC [ A would show in the comparison.
    std::vector<Key> keys = drain(decoder);
    decoder.feed(std::string_view(c.bytes).substr(split));
    for (const Key& k : drain(decoder)) keys.push_back(k);
    EXPECT_EQ(describe(keys), describe(c.keys)) << "split after byte " << split;
    decoder.expireEscape();
    EXPECT_EQ(describe(drain(decoder)), describe(c.onExpiry)) << "split after byte " << split;
  }
  KeyDecoder decoder(c.mode.erase, c.mode.utf8);
  std::vector<Key> keys;
  for (char byte : c.bytes) {
    decoder.feed(std::string(1, byte));
    for (const Key& k : drain(decoder)) keys.push_back(k);
  }
  EXPECT_EQ(describe(keys), describe(c.keys)) << "byte by byte";
  decoder.expireEscape();
  EXPECT_EQ(describe(drain(decoder)), describe(c.onExpiry)) << "byte by byte";
}

// Padding that leaves the value alone: 30 zeros and a 1 still make 1, which would be Home with ~.
// The rows using it expect no key from the sequence, so its length decides. Defined ahead of the
// tables, because such objects in one source file are initialised in order.
const std::string kLongZeros(30, '0');

// The second parameter is 1 plus a sum of modifiers: Shift 1, Alt 2, Ctrl 4, Meta 8. So 5 is Ctrl,
// 6 is Shift with Ctrl, 3 is Alt, 7 is Alt with Ctrl and 9 is Meta. rxvt uses the final byte
// instead: ~ plain, $ Shift, ^ Ctrl and @ both. Shift vanishes from the cursor and editing keys
// but gives function keys a name of their own, while Ctrl with Shift on a function key gives
// kOther.
const Case kSequences[] = {
    // Cursor and editing keys, normal and application mode.
    Case{"xterm Up CSI A", "\x1b[A", {key(KeyName::Up)}},
    Case{"xterm Down CSI B", "\x1b[B", {key(KeyName::Down)}},
    Case{"xterm Right CSI C", "\x1b[C", {key(KeyName::Right)}},
    Case{"xterm Left CSI D", "\x1b[D", {key(KeyName::Left)}},
    Case{"SS3 application-mode Up", "\x1bOA", {key(KeyName::Up)}},
    Case{"SS3 application-mode Left", "\x1bOD", {key(KeyName::Left)}},
    Case{"xterm Home CSI H", "\x1b[H", {key(KeyName::Home)}},
    Case{"xterm End CSI F", "\x1b[F", {key(KeyName::End)}},
    Case{"SS3 application-mode Home", "\x1bOH", {key(KeyName::Home)}},
    Case{"SS3 application-mode End", "\x1bOF", {key(KeyName::End)}},
    Case{"VT220 Find as Home CSI 1~", "\x1b[1~", {key(KeyName::Home)}},
    Case{"Linux console End CSI 4~", "\x1b[4~", {key(KeyName::End)}},
    Case{"rxvt Home CSI 7~", "\x1b[7~", {key(KeyName::Home)}},
    Case{"rxvt End CSI 8~", "\x1b[8~", {key(KeyName::End)}},
    Case{"Ins CSI 2~", "\x1b[2~", {key(KeyName::Insert)}},
    Case{"Del CSI 3~", "\x1b[3~", {key(KeyName::Delete)}},
    Case{"PgUp CSI 5~", "\x1b[5~", {key(KeyName::PageUp)}},
    Case{"PgDn CSI 6~", "\x1b[6~", {key(KeyName::PageDown)}},
    Case{"keypad centre CSI E has no name", "\x1b[E", {kOther}},
    Case{"Linux console keypad centre CSI G has no name", "\x1b[G", {kOther}},
    // Ctrl forms.
    Case{"xterm Ctrl-Right CSI 1;5C", "\x1b[1;5C", {key(KeyName::CtrlRight)}},
    Case{"xterm Ctrl-Left CSI 1;5D", "\x1b[1;5D", {key(KeyName::CtrlLeft)}},
    Case{"xterm Ctrl-Home CSI 1;5H", "\x1b[1;5H", {key(KeyName::CtrlHome)}},
    Case{"xterm Ctrl-End CSI 1;5F", "\x1b[1;5F", {key(KeyName::CtrlEnd)}},
    Case{"xterm Ctrl-PgUp CSI 5;5~", "\x1b[5;5~", {key(KeyName::CtrlPageUp)}},
    Case{"xterm Ctrl-PgDn CSI 6;5~", "\x1b[6;5~", {key(KeyName::CtrlPageDown)}},
    Case{"xterm Ctrl-Up has no name", "\x1b[1;5A", {kOther}},
    Case{"xterm Ctrl-Del has no name", "\x1b[3;5~", {kOther}},
    Case{"old xterm Ctrl-Right SS3 5C", "\x1bO5C", {key(KeyName::CtrlRight)}},
    Case{"rxvt Ctrl-Left SS3 d", "\x1bOd", {key(KeyName::CtrlLeft)}},
    Case{"rxvt Ctrl-Right SS3 c", "\x1bOc", {key(KeyName::CtrlRight)}},
    Case{"rxvt Ctrl-Up SS3 a has no name", "\x1bOa", {kOther}},
    Case{"rxvt Ctrl-Home CSI 7^", "\x1b[7^", {key(KeyName::CtrlHome)}},
    Case{"rxvt Ctrl-End CSI 8^", "\x1b[8^", {key(KeyName::CtrlEnd)}},
    Case{"rxvt Ctrl-PgDn CSI 6^", "\x1b[6^", {key(KeyName::CtrlPageDown)}},
    Case{"rxvt Ctrl-Ins CSI 2^ has no name", "\x1b[2^", {kOther}},
    // Shift acts as the plain key; Alt or another modifier leaves a key without a name.
    Case{"xterm Shift-Del CSI 3;2~", "\x1b[3;2~", {key(KeyName::Delete)}},
    Case{"xterm Shift-Right CSI 1;2C", "\x1b[1;2C", {key(KeyName::Right)}},
    Case{"rxvt Shift-Up CSI a", "\x1b[a", {key(KeyName::Up)}},
    Case{"rxvt Shift-Left CSI d", "\x1b[d", {key(KeyName::Left)}},
    Case{"rxvt Shift-Ins CSI 2$", "\x1b[2$", {key(KeyName::Insert)}},
    Case{"xterm Ctrl-Shift-Left is Ctrl-Left", "\x1b[1;6D", {key(KeyName::CtrlLeft)}},
    Case{"rxvt Ctrl-Shift-PgUp CSI 5@ is Ctrl-PgUp", "\x1b[5@", {key(KeyName::CtrlPageUp)}},
    Case{"xterm Alt-Left has no name", "\x1b[1;3D", {kOther}},
    Case{"xterm Ctrl-Alt-Right has no name", "\x1b[1;7C", {kOther}},
    Case{"xterm Meta-Right has no name", "\x1b[1;9C", {kOther}},
    Case{"rxvt Alt-Up ESC ESC CSI A has no name", "\x1b\x1b[A", {kOther}},
    Case{"rxvt Alt-Right SS3 form has no name", "\x1b\x1bOC", {kOther}},
    Case{"Shift-Tab CSI Z", "\x1b[Z", {key(KeyName::ShiftTab)}},
    Case{"Alt-Shift-Tab has no name", "\x1b\x1b[Z", {kOther}},
    // Function keys.
    Case{"xterm F1 SS3 P", "\x1bOP", {function(1)}},
    Case{"xterm F4 SS3 S", "\x1bOS", {function(4)}},
    Case{"VT220 F1 CSI 11~", "\x1b[11~", {function(1)}},
    Case{"F5 CSI 15~", "\x1b[15~", {function(5)}},
    Case{"F6 CSI 17~", "\x1b[17~", {function(6)}},
    Case{"F10 CSI 21~", "\x1b[21~", {function(10)}},
    Case{"F11 CSI 23~", "\x1b[23~", {function(11)}},
    Case{"F12 CSI 24~", "\x1b[24~", {function(12)}},
    Case{"Linux console F1 CSI [A", "\x1b[[A", {function(1)}},
    Case{"Linux console F5 CSI [E", "\x1b[[E", {function(5)}},
    Case{"xterm Shift-F1 CSI 1;2P", "\x1b[1;2P", {key(KeyName::ShiftFunction, 1)}},
    Case{"old xterm Shift-F1 SS3 2P", "\x1bO2P", {key(KeyName::ShiftFunction, 1)}},
    Case{"xterm Ctrl-F4 CSI 1;5S", "\x1b[1;5S", {key(KeyName::CtrlFunction, 4)}},
    Case{"xterm Alt-F2 CSI 1;3Q", "\x1b[1;3Q", {key(KeyName::AltFunction, 2)}},
    Case{"xterm Shift-F5 CSI 15;2~", "\x1b[15;2~", {key(KeyName::ShiftFunction, 5)}},
    Case{"xterm Ctrl-F12 CSI 24;5~", "\x1b[24;5~", {key(KeyName::CtrlFunction, 12)}},
    Case{"xterm Alt-F10 CSI 21;3~", "\x1b[21;3~", {key(KeyName::AltFunction, 10)}},
    Case{"xterm Ctrl-Shift-F1 has no name", "\x1b[1;6P", {kOther}},
    Case{"rxvt Ctrl-F1 CSI 11^", "\x1b[11^", {key(KeyName::CtrlFunction, 1)}},
    Case{"rxvt Shift-F11 CSI 23$", "\x1b[23$", {key(KeyName::ShiftFunction, 11)}},
    Case{"rxvt Shift-F3 CSI 25~", "\x1b[25~", {key(KeyName::ShiftFunction, 3)}},
    Case{"rxvt Shift-F10 CSI 34~", "\x1b[34~", {key(KeyName::ShiftFunction, 10)}},
    Case{"rxvt Ctrl-Shift-F1 CSI 11@ has no name", "\x1b[11@", {kOther}},
    Case{"rxvt Alt-F1 ESC ESC CSI 11~", "\x1b\x1b[11~", {key(KeyName::AltFunction, 1)}},
    Case{"Linux console F2 with ESC prefix", "\x1b\x1b[[B", {key(KeyName::AltFunction, 2)}},
    // The application keypad.
    Case{"keypad Enter SS3 M", "\x1bOM", {character('\r')}},
    Case{"keypad 7 SS3 w", "\x1bOw", {character('7')}},
    Case{"keypad minus SS3 m", "\x1bOm", {character('-')}},
    Case{"Alt with keypad 5", "\x1b\x1bOu", {alt('5')}},
    // Several keys in one read.
    Case{"keys and sequences in one read",
         "ab\x1b[Dc\x1bOP",
         {character('a'), character('b'), key(KeyName::Left), character('c'), function(1)}},
};
INSTANTIATE_TEST_SUITE_P(Sequences, KeyDecoderTable, testing::ValuesIn(kSequences), testName);

// ESC ESC is held whole, since ESC ESC [ A is a single key. When the next byte shows otherwise,
// the first ESC is given as Esc and the second goes on as a prefix: ESC ESC x is Esc, then Alt-x.
// A hexadecimal escape in a literal takes in all the hexadecimal digits that follow it, so a new
// row with a letter from a to f right after the ESC must split its literal there.
const Case kControlBytesAndAlt[] = {
    Case{"printable ASCII",
         "a1 ~",
         {character('a'), character('1'), character(' '), character('~')}},
    Case{"Ctrl-C is byte 3", "\x03", {character(3)}},
    Case{"Enter", "\r", {character('\r')}},
    Case{"Tab", "\t", {character('\t')}},
    Case{"Ctrl-backslash", "\x1c", {character(28)}},
    Case{"Ctrl-Space is byte 0", std::string(1, '\0'), {key(KeyName::Ctrl2)}},
    Case{"Backspace byte 8 with erase 127", "\b", {character(8)}},
    Case{"erase character 127 is Backspace", "\x7f", {character(8)}},
    Case{"127 is a character when 8 erases",
         "\x7f\b",
         {character(127), character(8)},
         {},
         {8, true}},
    Case{"no erase character: 127 and 0 are themselves",
         std::string("\x7f\0", 2),
         {character(127), key(KeyName::Ctrl2)},
         {},
         {0, true}},
    Case{"Alt-x", "\x1bx", {alt('x')}},
    Case{"Alt-minus", "\x1b-", {alt('-')}},
    Case{"Alt-space", "\x1b ", {alt(' ')}},
    Case{"Alt-Enter has no name", "\x1b\r", {kOther}},
    Case{"Alt-Backspace has no name", "\x1b\x7f", {kOther}},
    Case{"lone ESC after expiry", "\x1b", {}, {kEscKey}},
    Case{"ESC ESC", "\x1b\x1b", {}, {kEscKey, kEscKey}},
    Case{"three ESCs", "\x1b\x1b\x1b", {kEscKey}, {kEscKey, kEscKey}},
    Case{"Esc then Alt-x", "\x1b\x1bx", {kEscKey, alt('x')}},
    Case{"Esc then Alt-Enter", "\x1b\x1b\r", {kEscKey, kOther}},
    Case{"Alt-[ after expiry", "\x1b[", {}, {alt('[')}},
    Case{"Alt-O after expiry", "\x1bO", {}, {alt('O')}},
    Case{"Esc then Alt-O after expiry", "\x1b\x1bO", {}, {kEscKey, alt('O')}},
    Case{"Alt-[ then Enter", "\x1b[\r", {alt('['), character('\r')}},
    Case{"Alt-O then Tab", "\x1bO\t", {alt('O'), character('\t')}},
};
// ESC [ and ESC O are both the start of a sequence and a typed Alt key. The expiry, or an Enter or
// Tab straight after them, decides for the Alt key, and that Enter or Tab is kept as a key of its
// own.
INSTANTIATE_TEST_SUITE_P(ControlBytesAndAlt, KeyDecoderTable,
                         testing::ValuesIn(kControlBytesAndAlt), testName);

// The x after a dropped sequence marks where it must end: swallowing too much loses the x, and
// stopping too soon lets the tail out as keys. The last rows have no x and expect nothing even
// after the expiry, because more than ESC [ or ESC O has come and no Alt key fits any longer.
const Case kDroppedSequences[] = {
    Case{"unknown CSI dropped", "\x1b[99~x", {character('x')}},
    Case{"unknown CSI final dropped", "\x1b[5wx", {character('x')}},
    Case{"CSI tilde without number dropped", "\x1b[~x", {character('x')}},
    Case{"over-long parameters dropped", "\x1b[" + kLongZeros + "1~x", {character('x')}},
    Case{"huge parameter dropped", "\x1b[1;99999Cx", {character('x')}},
    Case{"three parameters dropped", "\x1b[1;1;5Cx", {character('x')}},
    Case{"private-marker reply dropped", "\x1b[?1;2cx", {character('x')}},
    Case{"cursor position report dropped", "\x1b[12;40Rx", {character('x')}},
    Case{"bracketed paste markers dropped",
         "\x1b[200~ab\x1b[201~",
         {character('a'), character('b')}},
    Case{"intermediate byte dropped", "\x1b[1 qx", {character('x')}},
    Case{"unknown SS3 dropped", "\x1bOzx", {character('x')}},
    Case{"keypad SS3 with parameters dropped", "\x1bO5Mx", {character('x')}},
    Case{"unknown Linux console key dropped", "\x1b[[Zx", {character('x')}},
    Case{"ESC breaks a sequence and starts the next", "\x1b[1\x1b[A", {key(KeyName::Up)}},
    Case{"Enter breaks a sequence and is kept", "\x1b[12\r", {character('\r')}},
    Case{"Enter breaks a Linux console key and is kept", "\x1b[[\r", {character('\r')}},
    Case{"Enter breaks an SS3 sequence and is kept", "\x1bO5\r", {character('\r')}},
    Case{"CSI cut off by expiry dropped", "\x1b[1;5", {}, {}},
    Case{"SS3 cut off by expiry dropped", "\x1bO5", {}, {}},
    Case{"Linux console key cut off by expiry dropped", "\x1b[[", {}, {}},
    Case{"prefixed sequence cut off by expiry dropped", "\x1b\x1b[1", {}, {}},
};
// A known final byte does not save a sequence with parameters out of bounds: 1;5C is Ctrl-Right,
// but 1;1;5C and 1;99999C give no key. The paste markers are dropped too, while the text between
// them comes as typed keys.
INSTANTIATE_TEST_SUITE_P(DroppedSequences, KeyDecoderTable, testing::ValuesIn(kDroppedSequences),
                         testName);

// The stand-in codes below are those of the PC character set (code page 437).
const Case kCharacters[] = {
    Case{"box-drawing character the PC set has", "\xe2\x94\x80", {character(0xC4)}},
    Case{"accented letter the PC set has", "\xc3\xa9", {character(0x82)}},
    Case{"heart glyph is stored, never Ctrl-C", "\xe2\x99\xa5", {literal(3)}},
    Case{"note glyph is stored, never Enter", "\xe2\x99\xaa", {literal(13)}},
    Case{"euro sign the PC set lacks sounds the bell", "\xe2\x82\xac", {kBell}},
    Case{"four-byte character the PC set lacks", "\xf0\x9f\x98\x80", {kBell}},
    // Their low bits spell U+00E9 and U+2500, which the PC set has: the lead's bits count.
    Case{"Cyrillic letter the PC set lacks", "\xd3\xa9", {kBell}},
    Case{"last plane's character the PC set lacks", "\xf4\x82\x94\x80", {kBell}},
    Case{"Alt with an accented letter", "\x1b\xc3\xa9", {alt(0x82)}},
    Case{"Alt with a character the PC set lacks has no name", "\x1b\xe2\x82\xac", {kOther}},
    Case{"stray continuation byte dropped", "\x80x", {character('x')}},
    Case{"overlong slash dropped", "\xc0\xafx", {character('x')}},
    Case{"overlong three-byte form dropped", "\xe0\x80\xafx", {character('x')}},
    Case{"surrogate dropped", "\xed\xa0\x80x", {character('x')}},
    Case{"beyond U+10FFFF dropped", "\xf4\x90\x80\x80x", {character('x')}},
    Case{"byte F5 dropped", "\xf5x", {character('x')}},
    Case{"truncated character then ASCII", "\xe2\x94x", {character('x')}},
    Case{"truncated character then ESC sequence", "\xe2\x1b[B", {key(KeyName::Down)}},
    Case{"character cut off by expiry dropped", "\xe2\x94", {}, {}},
    Case{"8-bit: high bytes are character codes",
         "\xc4\xe9\xff",
         {character(0xC4), character(0xE9), character(0xFF)},
         {},
         {127, false}},
    Case{"8-bit: 155 is a character, not a CSI",
         "\x9bx",
         {character(155), character('x')},
         {},
         {127, false}},
    Case{"8-bit: Alt with a high byte", "\x1b\xe9", {alt(0xE9)}, {}, {127, false}},
};
// The two rows on low bits, worked out: D3 A9 is 0x13 << 6 | 0x29 = 0x4E9, whose low byte is E9,
// and F4 82 94 80 is 0x102500, whose low 16 bits are 2500. A decoder that lost the lead's bits
// would give 0x82 and 0xC4 here in place of the bell. The overlong C0 AF would spell a slash, ED
// A0 80 is 0xD800, and F4 90 80 80 is 0x110000, one past the last code point.
INSTANTIATE_TEST_SUITE_P(Characters, KeyDecoderTable, testing::ValuesIn(kCharacters), testName);

// ESC P begins a control string, which only the terminal sends; typed, ESC P is Alt-P, and
// comes alone, its time running out.
const Case kControlStrings[] = {
    Case{"DCS alone is Alt-P once its time is up", "\x1bP", {}, {alt('P')}},
    Case{"DCS cut off at once is Alt-P", "\x1bP\r", {alt('P'), character('\r')}},
    Case{"DCS then an Alt key", "\x1bP\x1bx", {alt('P'), alt('x')}},
    Case{"Esc then DCS", "\x1b\x1bP", {kEscKey}, {alt('P')}},
    Case{"control string dropped", "\x1bP+q436f\x1b\\x", {character('x')}},
    Case{"over-long control string dropped",
         "\x1bP1$r" + kLongZeros + " q\x1b\\x",
         {character('x')}},
    Case{"Enter cuts a control string off and is kept", "\x1bP1$\r", {character('\r')}},
    Case{"8-bit byte cuts a control string off", "\x1bP1$\xc3\xa9", {character(0x82)}},
    Case{"ESC cuts a control string off and begins a key", "\x1bP1$\x1b[A", {key(KeyName::Up)}},
    Case{"control string cut off by expiry dropped", "\x1bP1$r", {}, {}},
    Case{"no ST in time: the ESC is the Esc key", "\x1bP1$r\x1b", {}, {kEscKey}},
};
INSTANTIATE_TEST_SUITE_P(ControlStrings, KeyDecoderTable, testing::ValuesIn(kControlStrings),
                         testName);

// The terminal's answers to the program's questions, among keys typed before, between and
// after them: the keys come in their order and none from the answers, and the answers say
// what they say, in one read, in two split anywhere, and byte by byte.
struct AnswerCase {
  const char* name;
  std::string bytes;
  std::vector<Key> keys;
  std::optional<std::uint8_t> shape;
  std::size_t attributeAnswers;
};

// The shape is the 5 before the blank and the q. The digit before $ does not decide whether a
// report is usable, as a table row with 0 there shows.
const std::string kReport5 = "\x1bP1$r5 q\x1b\\";
// Twelve parameters, where a cursor key with three is dropped: the answer must count once all the
// same and give no key.
const std::string kXtermAttributes = "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c";

// In "Esc typed just before each answer" the bytes run ESC ESC P and ESC ESC [ ?. The first ESC
// must come out as Esc, although ESC ESC [ A is one key with a prefix; taking it as the answer's
// prefix would lose the keypress. A shape of 7 is not recorded, but its report is still swallowed
// up to ESC \, so only the x remains.
const AnswerCase kAnswers[] = {
    {"shape and attributes among keys",
     "a" + kReport5 + "b" + kXtermAttributes + "c",
     {character('a'), character('b'), character('c')},
     5,
     1},
    {"arrow keys around the answers",
     "\x1b[A" + kReport5 + "\x1b[B\x1b[?1;2c\x1b[C",
     {key(KeyName::Up), key(KeyName::Down), key(KeyName::Right)},
     5,
     1},
    {"Esc typed just before each answer",
     "\x1b" + kReport5 + "\x1b\x1b[?62c",
     {kEscKey, kEscKey},
     5,
     1},
    {"a valid request reported with 0", "\x1bP0$r2 q\x1b\\", {}, 2, 0},
    {"the last report counts", "\x1bP1$r2 q\x1b\\" + kReport5, {}, 5, 0},
    {"an invalid request reports no shape", "\x1bP0$r\x1b\\\x1b[?1;2c", {}, std::nullopt, 1},
    {"the request echoed as invalid reports no shape", "\x1bP0$r q\x1b\\", {}, std::nullopt, 0},
    {"a shape beyond 6 reports none", "\x1bP1$r7 q\x1b\\x", {character('x')}, std::nullopt, 0},
    {"a report with an intermediate byte reports none", "\x1bP1$r5 $q\x1b\\", {}, std::nullopt, 0},
    {"DA2's answer is not DA1's", "\x1b[>41;360;0c", {}, std::nullopt, 0},
    {"two answers to DA1", "\x1b[?1;2c\x1b[?1;2c", {}, std::nullopt, 2},
};

class TerminalAnswers : public testing::TestWithParam<AnswerCase> {
 protected:
  void expectRead(const std::vector<std::string_view>& reads, const std::string& how) {
    const AnswerCase& c = GetParam();
    KeyDecoder decoder(127, true);
    std::vector<Key> keys;
    for (std::string_view read : reads) {
      decoder.feed(read);
      for (const Key& k : drain(decoder)) keys.push_back(k);
    }
    // expireEscape is not called, so whatever a row holds must be settled by its own bytes, an Esc
    // ahead of an answer included.
    EXPECT_FALSE(decoder.waitingForMore()) << how;
    EXPECT_EQ(describe(keys), describe(c.keys)) << how;
    EXPECT_EQ(decoder.cursorShapeReported(), c.shape) << how;
    EXPECT_EQ(decoder.attributeAnswers(), c.attributeAnswers) << how;
  }
};

TEST_P(TerminalAnswers, AreTakenOutOfTheKeys) {
  const std::string_view bytes = GetParam().bytes;
  expectRead({bytes}, "one read");
  for (std::size_t split = 1; split < bytes.size(); ++split)
    expectRead({bytes.substr(0, split), bytes.substr(split)},
               "split after byte " + std::to_string(split));
  std::vector<std::string_view> single;
  for (std::size_t i = 0; i < bytes.size(); ++i) single.push_back(bytes.substr(i, 1));
  expectRead(single, "byte by byte");
}
INSTANTIATE_TEST_SUITE_P(Answers, TerminalAnswers, testing::ValuesIn(kAnswers),
                         [](const testing::TestParamInfo<AnswerCase>& row) {
                           return identifier(row.param.name);
                         });

// What the terminal answered outlives a discard of the keys typed ahead.
TEST(KeyDecoder, ClearKeepsTheAnswers) {
  KeyDecoder decoder(127, true);
  // No key is taken out before clear, so both answers must have been recorded by feed itself.
  decoder.feed("ab" + kReport5 + "\x1b[?1;2c");
  decoder.clear();
  EXPECT_EQ(decoder.next(), std::nullopt);
  EXPECT_EQ(decoder.cursorShapeReported(), 5);
  EXPECT_EQ(decoder.attributeAnswers(), 1u);
}

// Time passing between bytes: the caller's expiry separates an Esc key from what follows.
TEST(KeyDecoder, ExpiryEndsWhatIsHeldAndNothingElse) {
  KeyDecoder decoder(127, true);
  decoder.feed("\x1b");
  EXPECT_TRUE(decoder.waitingForMore());
  EXPECT_EQ(decoder.next(), std::nullopt);
  decoder.expireEscape();
  decoder.feed("x");  // typed later: not Alt-x
  EXPECT_EQ(describe(drain(decoder)), describe(std::vector<Key>{kEscKey, character('x')}));

  decoder.feed("\x1b[1;5");
  EXPECT_TRUE(decoder.waitingForMore());
  decoder.expireEscape();
  EXPECT_FALSE(decoder.waitingForMore());
  decoder.feed("C");  // the tail of the cut-off sequence arrives late: a plain character
  EXPECT_EQ(describe(drain(decoder)), describe(std::vector<Key>{character('C')}));

  decoder.feed("\xe2");
  EXPECT_TRUE(decoder.waitingForMore());
  decoder.expireEscape();
  decoder.expireEscape();  // nothing held: no key
  EXPECT_EQ(decoder.next(), std::nullopt);
}

TEST(KeyDecoder, WaitsOnlyWhileAKeyIsIncomplete) {
  KeyDecoder decoder(127, true);
  // One decoder serves all of these and is not drained, so keys waiting to be read do not count as
  // waiting for more. ESC [ 99 ~ is unknown but complete, and leaves nothing held.
  for (const char* complete : {"a", "\x1b[A", "\x1bx", "\xc3\xa9", "\x1b[99~"}) {
    decoder.feed(complete);
    EXPECT_FALSE(decoder.waitingForMore()) << testing::PrintToString(std::string(complete));
  }
  for (const char* incomplete :
       {"\x1b", "\x1b\x1b", "\x1b[", "\x1b[1;", "\x1bO", "\x1b[[", "\xe2\x94"}) {
    // A new decoder for each, because these bytes stay held and would run together: ESC and then
    // ESC ESC make three ESCs.
    KeyDecoder fresh(127, true);
    fresh.feed(incomplete);
    EXPECT_TRUE(fresh.waitingForMore()) << testing::PrintToString(std::string(incomplete));
  }
}

TEST(KeyDecoder, ClearDropsHeldBytesAndKeys) {
  KeyDecoder decoder(127, true);
  // Leaves two finished keys in the queue and ESC [ 1 ; held, so that clear has both kinds to
  // drop.
  decoder.feed("ab\x1b[1;");
  decoder.clear();
  EXPECT_FALSE(decoder.waitingForMore());
  EXPECT_EQ(decoder.next(), std::nullopt);
  decoder.feed("5C");  // no longer the end of a Ctrl-Right
  EXPECT_EQ(describe(drain(decoder)),
            describe(std::vector<Key>{character('5'), character('C')}));
}

}  // namespace
}  // namespace quentale
