// The key decoder fuzzer's model of which bytes make one key and what they give, read from
// the grammars (the table of well-formed UTF-8, ECMA-48's control sequence and control
// string, the key list and the terminal's answers) and written apart from the decoder: slow
// and simple, sharing none of its state or ranges.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "key_list.h"
#include "terminal/key.h"
#include "terminal/pc_glyphs.h"

namespace quentale::key_model {

// The well-formed UTF-8 byte sequences, a row for each range of code points with the bytes
// that each position of its sequences may take. Within a row the sequences run in the
// order of their code points, every byte through its whole range.
struct ByteRange {
  std::uint8_t low;
  std::uint8_t high;
  constexpr bool holds(std::uint8_t byte) const { return byte >= low && byte <= high; }
  constexpr unsigned size() const { return unsigned{high} - low + 1; }
};

struct Utf8Row {
  char32_t first;
  char32_t last;
  std::size_t length;
  ByteRange bytes[4];
};

inline constexpr Utf8Row kUtf8Rows[] = {
    {0x0000, 0x007F, 1, {{0x00, 0x7F}}},
    {0x0080, 0x07FF, 2, {{0xC2, 0xDF}, {0x80, 0xBF}}},
    {0x0800, 0x0FFF, 3, {{0xE0, 0xE0}, {0xA0, 0xBF}, {0x80, 0xBF}}},
    {0x1000, 0xCFFF, 3, {{0xE1, 0xEC}, {0x80, 0xBF}, {0x80, 0xBF}}},
    {0xD000, 0xD7FF, 3, {{0xED, 0xED}, {0x80, 0x9F}, {0x80, 0xBF}}},
    {0xE000, 0xFFFF, 3, {{0xEE, 0xEF}, {0x80, 0xBF}, {0x80, 0xBF}}},
    {0x10000, 0x3FFFF, 4, {{0xF0, 0xF0}, {0x90, 0xBF}, {0x80, 0xBF}, {0x80, 0xBF}}},
    {0x40000, 0xFFFFF, 4, {{0xF1, 0xF3}, {0x80, 0xBF}, {0x80, 0xBF}, {0x80, 0xBF}}},
    {0x100000, 0x10FFFF, 4, {{0xF4, 0xF4}, {0x80, 0x8F}, {0x80, 0xBF}, {0x80, 0xBF}}},
};

// The row a sequence begins in, by its first byte.
constexpr const Utf8Row* utf8RowOf(std::uint8_t first) {
  for (const Utf8Row& row : kUtf8Rows)
    if (row.bytes[0].holds(first)) return &row;
  return nullptr;
}

// The code point of a whole sequence of a row: its place among the row's sequences,
// counted with each byte as a digit in the base of its range.
constexpr char32_t codePointOf(const Utf8Row& row, std::string_view bytes) {
  char32_t place = 0;
  for (std::size_t i = 0; i < row.length; ++i) {
    const auto byte = static_cast<std::uint8_t>(bytes[i]);
    place = place * row.bytes[i].size() + (byte - row.bytes[i].low);
  }
  return row.first + place;
}

// The table holds together: each row has as many sequences as code points, the rows follow
// one another with only the surrogates left out, and known characters come out right.
constexpr bool utf8TableHolds() {
  char32_t next = 0;
  for (const Utf8Row& row : kUtf8Rows) {
    unsigned long count = 1;
    for (std::size_t i = 0; i < row.length; ++i) count *= row.bytes[i].size();
    if (count != row.last - row.first + 1) return false;
    if (row.first != next && !(next == 0xD800 && row.first == 0xE000)) return false;
    next = row.last + 1;
  }
  return next == 0x110000;
}
static_assert(utf8TableHolds());
static_assert(codePointOf(*utf8RowOf(0xC3), "\xC3\xA9") == 0xE9);
static_assert(codePointOf(*utf8RowOf(0xE2), "\xE2\x82\xAC") == 0x20AC);
static_assert(codePointOf(*utf8RowOf(0xED), "\xED\x9F\xBF") == 0xD7FF);
static_assert(codePointOf(*utf8RowOf(0xF0), "\xF0\x9F\x98\x80") == 0x1F600);

// One thing a byte or a timeout gives, in order: a key, or a complete sequence whose key
// the list leaves open.
struct Outcome {
  Key key{};
  bool open = false;
  bool singleShift = false;  // open: the sequence is ESC O, not ESC [
  bool alt = false;          // open: an extra ESC came before it
  std::size_t from = 0;      // open: the sequence's bytes, from its first ESC
  std::size_t to = 0;
};

// A byte gives three outcomes at most: an Esc key, Alt-[ and the byte that cut them off;
// and, apart from the keys, what an answer of the terminal that it completes says.
struct Outcomes {
  Outcome items[3];
  int count = 0;
  std::optional<std::uint8_t> shape;  // a report of the cursor's shape
  bool attributes = false;            // an answer to DA1

  void add(const Outcome& outcome) {
    if (count < 3) items[count] = outcome;
    ++count;  // more than three is a fault of the model, which the fuzzer reports
  }
  void add(Key key) { add(Outcome{key}); }
};

// The bytes of the key begun are kept as they came and read again whole after every byte:
// a control sequence is ESC [, parameter bytes 30-3F and intermediate bytes 20-2F, and a
// final byte 40-7E; a single shift ESC O and a final byte; a control string ESC P, bytes
// 20-7E and ST (ESC \); a character a row of the table.
class KeyGrammar {
 public:
  static constexpr std::uint8_t kEsc = 0x1B;

  // `room`: the most bytes that may be held, reserved here so that holding them later takes
  // nothing from the heap.
  KeyGrammar(std::uint8_t erase, bool utf8, std::size_t room) : erase_(erase), utf8_(utf8) {
    held_.reserve(room);
  }

  bool holding() const { return !held_.empty(); }

  // The byte joins what is held; then every key that the held bytes now make is taken off
  // their front, until what is left may still become a key.
  void take(std::uint8_t byte, Outcomes& out) {
    held_.push_back(static_cast<char>(byte));
    while (!held_.empty()) {
      const std::size_t used = firstKey(held_, out);
      if (used == 0) return;
      held_.erase(0, used);
      heldFrom_ += used;
    }
  }

  // Nothing followed in time: what is held is cut off where it stands. A control string
  // that waits for the "\" of its ST has none: it ends before that ESC, the Esc key.
  void expire(Outcomes& out) {
    const bool stringEnding = held_.size() > 2 && held_[1] == 'P' && held_.back() == kEsc;
    cutOff(std::string_view(held_).substr(0, held_.size() - (stringEnding ? 1 : 0)), out);
    if (stringEnding) out.add(Key::character(kEsc));
    forget();
  }

  void forget() {
    heldFrom_ += held_.size();
    held_.clear();
  }

 private:
  // The length of the key the bytes begin with, its outcomes given; 0 while the bytes may
  // still become more than they are. A key cut off by a byte that cannot continue it ends
  // before that byte, which is read afresh.
  std::size_t firstKey(std::string_view bytes, Outcomes& out) const {
    const auto first = static_cast<std::uint8_t>(bytes[0]);
    if (first != kEsc) {
      if (utf8_ && first >= 0x80) return character(bytes, 0, false, out);
      out.add(plainByte(first));
      return 1;
    }
    if (bytes.size() == 1) return 0;
    if (static_cast<std::uint8_t>(bytes[1]) == kEsc) {
      // Two ESCs are Alt with the sequence after them; before anything else the first was
      // the Esc key.
      if (bytes.size() == 2) return 0;
      if (bytes[2] == '[') return controlSequence(bytes, 3, true, out);
      if (bytes[2] == 'O') return singleShift(bytes, 3, true, out);
      out.add(Key::character(kEsc));
      return 1;
    }
    if (bytes[1] == '[') return controlSequence(bytes, 2, false, out);
    if (bytes[1] == 'O') return singleShift(bytes, 2, false, out);
    if (bytes[1] == 'P') return controlString(bytes, 2, out);
    const auto second = static_cast<std::uint8_t>(bytes[1]);
    if (second >= 0x80 && utf8_) return character(bytes, 1, true, out);
    const bool printable = second >= 0x20 && second <= 0x7E;
    // Alt with a printable or 8-bit character; Alt with a control key has no name.
    out.add(printable || second >= 0x80 ? Key{KeyName::AltCharacter, second} : Key{});
    return 2;
  }

  // A byte alone: Backspace (byte 8 or the erase byte), Ctrl-2 (byte 0), or the character.
  Key plainByte(std::uint8_t byte) const {
    if (byte == 8 || (erase_ != 0 && byte == erase_)) return Key::character(8);
    if (byte == 0) return {KeyName::Ctrl2};
    return Key::character(byte);
  }

  // ESC [ then parameter and intermediate bytes up to a final byte; a sequence with both
  // kinds out of order still ends at its final byte, and names nothing. "$" ends a key's
  // sequence, as rxvt sends it. "ESC [ [" takes one more byte, the Linux console's letter.
  std::size_t controlSequence(std::string_view bytes, std::size_t body, bool alt,
                              Outcomes& out) const {
    for (std::size_t i = body; i < bytes.size(); ++i) {
      const auto byte = static_cast<std::uint8_t>(bytes[i]);
      const bool final = (byte >= 0x40 && byte <= 0x7E) || byte == '$';
      if (final && byte == '[' && i == body) return consoleKey(bytes, i + 1, alt, out);
      if (final) {
        const std::string_view between = bytes.substr(body, i - body);
        const bool intermediates =
            std::any_of(between.begin(), between.end(), [](char c) { return c < 0x30; });
        if (!intermediates && isAttributesAnswer(between, byte)) {
          if (alt) out.add(Key::character(kEsc));  // an answer has no Alt: the Esc key
          out.attributes = true;
          return i + 1;
        }
        const Reading reading = intermediates ? Reading{} : readControlSequence(between, byte, alt);
        give(reading, false, alt, i + 1, out);
        return i + 1;
      }
      if (byte < 0x20 || byte > 0x3F) return cutOff(bytes.substr(0, i), out);
    }
    return 0;
  }

  // ESC O then parameter bytes (the old modifier form) and a final byte.
  std::size_t singleShift(std::string_view bytes, std::size_t body, bool alt, Outcomes& out) const {
    for (std::size_t i = body; i < bytes.size(); ++i) {
      const auto byte = static_cast<std::uint8_t>(bytes[i]);
      if (byte >= 0x40 && byte <= 0x7E) {
        give(readSingleShift(bytes.substr(body, i - body), byte, alt), true, alt, i + 1, out);
        return i + 1;
      }
      if (byte < 0x30 || byte > 0x3F) return cutOff(bytes.substr(0, i), out);
    }
    return 0;
  }

  // ESC P, then bytes 20-7E up to ST. An ESC not followed by "\" cuts the string off before
  // it, as does any other byte.
  std::size_t controlString(std::string_view bytes, std::size_t body, Outcomes& out) const {
    for (std::size_t i = body; i < bytes.size(); ++i) {
      const auto byte = static_cast<std::uint8_t>(bytes[i]);
      if (byte == kEsc) {
        if (i + 1 == bytes.size()) return 0;
        if (bytes[i + 1] != '\\') return cutOff(bytes.substr(0, i), out);
        out.shape = readControlString(bytes.substr(body, i - body));
        return i + 2;
      }
      if (byte < 0x20 || byte > 0x7E) return cutOff(bytes.substr(0, i), out);
    }
    return 0;
  }

  // The Linux console's ESC [ [ and its letter: any printable byte ends it.
  std::size_t consoleKey(std::string_view bytes, std::size_t at, bool alt, Outcomes& out) const {
    if (at == bytes.size()) return 0;
    const auto letter = static_cast<std::uint8_t>(bytes[at]);
    if (letter < 0x20 || letter > 0x7E) return cutOff(bytes.substr(0, at), out);
    give(readConsoleKey(letter, alt), false, alt, at + 1, out);
    return at + 1;
  }

  void give(const Reading& reading, bool singleShift, bool alt, std::size_t length,
            Outcomes& out) const {
    if (reading.verdict == Reading::Verdict::Named) out.add(reading.key);
    if (reading.verdict == Reading::Verdict::Open)
      out.add(Outcome{{}, true, singleShift, alt, heldFrom_, heldFrom_ + length});
  }

  // A UTF-8 character from `lead` on (after an ESC: Alt with it). A byte no sequence
  // begins with is dropped, with its ESC; a byte that no sequence of the row has at its
  // place cuts the character off.
  std::size_t character(std::string_view bytes, std::size_t lead, bool alt, Outcomes& out) const {
    const std::string_view sequence = bytes.substr(lead);
    const Utf8Row* row = utf8RowOf(static_cast<std::uint8_t>(sequence[0]));
    if (row == nullptr) return lead + 1;
    for (std::size_t i = 1; i < sequence.size(); ++i)
      if (!row->bytes[i].holds(static_cast<std::uint8_t>(sequence[i])))
        return cutOff(bytes.substr(0, lead + i), out);
    if (sequence.size() < row->length) return 0;
    out.add(typed(codePointOf(*row, sequence), alt));
    return lead + row->length;
  }

  // A typed character is its code in the PC character set; the glyphs at control codes are
  // stored as they are. A character the set lacks sounds the bell, and with Alt has no name.
  static Key typed(char32_t codePoint, bool alt) {
    const std::optional<std::uint8_t> code = pcCodeForCodePoint(codePoint);
    if (alt) return code ? Key{KeyName::AltCharacter, *code} : Key{};
    if (!code) return {KeyName::Unrepresentable};
    if (*code < 0x20) return {KeyName::Literal, *code};
    return Key::character(*code);
  }

  // Bytes that can become nothing more: ESCs alone are Esc keys; ESC [ or ESC O alone was
  // Alt with "[" or "O" (after an Esc key for an extra ESC), ESC P alone Alt-P; a sequence,
  // a string or a character begun is dropped whole. Gives the number of bytes cut off.
  static std::size_t cutOff(std::string_view bytes, Outcomes& out) {
    const std::size_t escapes = bytes.find_first_not_of(static_cast<char>(kEsc));
    if (escapes == std::string_view::npos) {
      for (std::size_t i = 0; i < bytes.size(); ++i) out.add(Key::character(kEsc));
    } else if (escapes > 0 && bytes.size() == escapes + 1 &&
               (bytes.back() == '[' || bytes.back() == 'O' || bytes.back() == 'P')) {
      for (std::size_t i = 1; i < escapes; ++i) out.add(Key::character(kEsc));
      out.add(Key{KeyName::AltCharacter, static_cast<std::uint8_t>(bytes.back())});
    }
    return bytes.size();
  }

  std::uint8_t erase_;
  bool utf8_;
  std::string held_;          // the bytes of the key begun, as they came
  std::size_t heldFrom_ = 0;  // the place of the first of them among the bytes fed
};

}  // namespace quentale::key_model
