// The key decoder fuzzer's reading of the key list at the top of platform/key_decoder.h:
// the key each complete sequence names, as tables of the forms listed, written apart from
// the decoder so that a fault cannot hide in code the two share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "terminal/key.h"

namespace quentale::key_model {

// What a complete sequence is to the key list: a key it names, a sequence that names no
// key at all (dropped), or a form the list leaves open, for which only the kinds of key a
// sequence gives can be checked. The list gives modifier forms to the keys named by a
// final letter and to "CSI n;m~": the other ways of giving those numbers (the old form
// after the other introducer, a first number of 0, a modifier of 0, modifiers on the
// keypad's centre or Shift-Tab) are open. The keys it gives with no parameter at all
// (rxvt's arrows and "CSI n^", "CSI n$", "CSI n@", the application keypad) name nothing
// with more.
struct Reading {
  enum class Verdict : std::uint8_t { Named, Nothing, Open } verdict = Verdict::Nothing;
  Key key{};
};

namespace detail {

inline Reading named(Key key) {
  return {Reading::Verdict::Named, key};
}
inline Reading nothing() {
  return {};
}
inline Reading open() {
  return {Reading::Verdict::Open, {}};
}

// The modifiers of a key press; `beyond` stands for any bit past Ctrl (Meta and others),
// which no key of line entry has.
struct Modifiers {
  bool shift = false;
  bool alt = false;
  bool ctrl = false;
  bool beyond = false;
};

// What a sequence names before its modifiers count.
struct Base {
  enum class Kind : std::uint8_t { Cursor, Function, BackTab, Centre, Keypad } kind;
  KeyName plain = KeyName::Other;     // Cursor: the key
  KeyName withCtrl = KeyName::Other;  // Cursor: the key with Ctrl, where it has a name
  int number = 0;                     // Function: F1 to F12
  bool shifted = false;               // Function: the VT220's F13-F20 are shifted keys
  std::uint8_t character = 0;         // Keypad: the character it types
};

inline Base cursor(KeyName plain, KeyName withCtrl = KeyName::Other) {
  return {Base::Kind::Cursor, plain, withCtrl};
}
inline Base functionKey(int number, bool shifted = false) {
  return {.kind = Base::Kind::Function, .number = number, .shifted = shifted};
}
inline Base keypad(char character) {
  return {.kind = Base::Kind::Keypad, .character = static_cast<std::uint8_t>(character)};
}

inline Base up() {
  return cursor(KeyName::Up);
}
inline Base down() {
  return cursor(KeyName::Down);
}
inline Base left() {
  return cursor(KeyName::Left, KeyName::CtrlLeft);
}
inline Base right() {
  return cursor(KeyName::Right, KeyName::CtrlRight);
}
inline Base home() {
  return cursor(KeyName::Home, KeyName::CtrlHome);
}
inline Base end() {
  return cursor(KeyName::End, KeyName::CtrlEnd);
}

// The key line entry sees for a base key pressed with modifiers. The PC keyboard's cursor
// and editing keys are the same with Shift, and have a Ctrl form for Left, Right, Home,
// End, PgUp and PgDn; a function key has a Shift, a Ctrl and an Alt form, one at a time;
// Shift-Tab is Shift-Tab with Shift or without; the keypad's centre has no name. Anything
// else is a key without a name.
inline Key keyOf(const Base& base, Modifiers with) {
  const bool onlyShiftOrNone = !with.alt && !with.ctrl && !with.beyond;
  switch (base.kind) {
    case Base::Kind::Cursor:
      if (onlyShiftOrNone) return {base.plain};
      if (with.ctrl && !with.alt && !with.beyond) return {base.withCtrl};
      return {};
    case Base::Kind::Function: {
      const auto code = static_cast<std::uint8_t>(base.number);
      const bool shift = with.shift || base.shifted;
      const int count = (shift ? 1 : 0) + (with.alt ? 1 : 0) + (with.ctrl ? 1 : 0);
      if (with.beyond || count > 1) return {};
      if (shift) return {KeyName::ShiftFunction, code};
      if (with.ctrl) return {KeyName::CtrlFunction, code};
      if (with.alt) return {KeyName::AltFunction, code};
      return {KeyName::Function, code};
    }
    case Base::Kind::BackTab:
      return onlyShiftOrNone ? Key{KeyName::ShiftTab} : Key{};
    case Base::Kind::Centre:
      return {};
    case Base::Kind::Keypad: {
      const bool printable = base.character >= 0x20 && base.character <= 0x7E;
      if (!with.shift && !with.alt && !with.ctrl && !with.beyond)
        return Key::character(base.character);
      if (with.alt && !with.shift && !with.ctrl && !with.beyond && printable)
        return {KeyName::AltCharacter, base.character};
      return {};
    }
  }
  return {};
}

// "m = 1 + Shift 1 + Alt 2 + Ctrl 4"; a parameter left out is the default, 1. No key sends
// 0, which the list leaves open.
inline std::optional<Modifiers> modifiersOf(std::optional<unsigned> m) {
  if (!m || *m == 1) return Modifiers{};
  if (*m == 0) return std::nullopt;
  const unsigned bits = *m - 1;
  return Modifiers{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, bits >= 8};
}

// The parameter bytes as decimal numbers separated by ";", each of which may be left out.
// Keys send at most two short numbers: anything longer than 16 bytes, a number above 9999,
// more than two numbers, and any other parameter byte (":" of sub-parameters, the private
// markers "<=>?") belong to no key.
struct Numbers {
  std::size_t count = 0;
  std::optional<unsigned> value[2];
};

inline std::optional<Numbers> numbersOf(std::string_view parameters) {
  Numbers numbers;
  if (parameters.size() > 16) return std::nullopt;
  if (parameters.empty()) return numbers;
  std::size_t from = 0;
  while (true) {
    const std::size_t semicolon = parameters.find(';', from);
    const std::string_view field = parameters.substr(from, semicolon - from);
    if (numbers.count == 2) return std::nullopt;
    std::optional<unsigned> value;
    for (char c : field) {
      if (c < '0' || c > '9') return std::nullopt;
      value = value.value_or(0) * 10 + static_cast<unsigned>(c - '0');
    }
    if (value && *value > 9999) return std::nullopt;
    numbers.value[numbers.count++] = value;
    if (semicolon == std::string_view::npos) return numbers;
    from = semicolon + 1;
  }
}

// "CSI n~", and rxvt's "CSI n^", "CSI n$", "CSI n@": the numbers of the list.
inline std::optional<Base> numberedKey(unsigned n) {
  struct Entry {
    unsigned number;
    Base base;
  };
  const Entry entries[] = {
      {1, home()},
      {2, cursor(KeyName::Insert)},
      {3, cursor(KeyName::Delete)},
      {4, end()},
      {5, cursor(KeyName::PageUp, KeyName::CtrlPageUp)},
      {6, cursor(KeyName::PageDown, KeyName::CtrlPageDown)},
      {7, home()},
      {8, end()},
      {11, functionKey(1)},
      {12, functionKey(2)},
      {13, functionKey(3)},
      {14, functionKey(4)},
      {15, functionKey(5)},
      {17, functionKey(6)},
      {18, functionKey(7)},
      {19, functionKey(8)},
      {20, functionKey(9)},
      {21, functionKey(10)},
      {23, functionKey(11)},
      {24, functionKey(12)},
      {25, functionKey(3, true)},
      {26, functionKey(4, true)},
      {28, functionKey(5, true)},
      {29, functionKey(6, true)},
      {31, functionKey(7, true)},
      {32, functionKey(8, true)},
      {33, functionKey(9, true)},
      {34, functionKey(10, true)},
  };
  for (const Entry& entry : entries)
    if (entry.number == n) return entry.base;
  return std::nullopt;
}

// The keys named by a final letter, with the introducers they follow and whether the list
// gives them a modifier form ("CSI 1;mA", "SS3 mA", "CSI 1;mP", "SS3 mP").
struct Letter {
  char final;
  Base base;
  bool afterCsi;
  bool afterSs3;
  bool modifiable;
};

inline std::optional<Letter> letterKey(std::uint8_t final) {
  const Base centre{Base::Kind::Centre};
  const Letter letters[] = {
      {'A', up(), true, true, true},
      {'B', down(), true, true, true},
      {'C', right(), true, true, true},
      {'D', left(), true, true, true},
      {'H', home(), true, true, true},
      {'F', end(), true, true, true},
      {'E', centre, true, true, false},
      {'G', centre, true, false, false},
      {'P', functionKey(1), true, true, true},
      {'Q', functionKey(2), true, true, true},
      {'R', functionKey(3), true, true, true},
      {'S', functionKey(4), true, true, true},
      {'Z', Base{Base::Kind::BackTab}, true, false, false},
  };
  for (const Letter& letter : letters)
    if (static_cast<std::uint8_t>(letter.final) == final) return letter;
  return std::nullopt;
}

// rxvt's arrows with a lower-case final: Shift after CSI, Ctrl after SS3.
inline std::optional<Base> rxvtArrow(std::uint8_t final) {
  switch (final) {
    case 'a':
      return up();
    case 'b':
      return down();
    case 'c':
      return right();
    case 'd':
      return left();
    default:
      return std::nullopt;
  }
}

// The application keypad, SS3 with a letter.
inline std::optional<Base> keypadKey(std::uint8_t final) {
  const std::string_view finals = "MIXjklmnopqrstuvwxy";
  const std::string_view typed = "\r\t=*+,-./0123456789";
  const std::size_t at = finals.find(static_cast<char>(final));
  if (at == std::string_view::npos) return std::nullopt;
  return keypad(typed[at]);
}

inline Reading withModifiers(const Base& base, std::optional<Modifiers> with, bool alt) {
  if (!with) return open();
  with->alt = with->alt || alt;
  return named(keyOf(base, *with));
}

inline Reading numbered(const Numbers& numbers, std::uint8_t final, bool alt) {
  if (numbers.count == 0 || !numbers.value[0]) return nothing();
  const std::optional<Base> base = numberedKey(*numbers.value[0]);
  if (!base) return nothing();
  if (final == '~') return withModifiers(*base, modifiersOf(numbers.value[1]), alt);
  if (numbers.count != 1) return nothing();  // rxvt's forms carry their modifiers in the final
  Modifiers with;
  with.ctrl = final == '^' || final == '@';
  with.shift = final == '$' || final == '@';
  return withModifiers(*base, with, alt);
}

// A letter key's modifiers: none, or the listed form with one; any other form is open.
inline std::optional<Modifiers> letterModifiers(const Letter& letter, const Numbers& numbers,
                                                bool singleShift) {
  if (numbers.count == 0) return Modifiers{};
  if (!letter.modifiable) return std::nullopt;
  if (singleShift) {
    if (numbers.count != 1) return std::nullopt;
    return modifiersOf(numbers.value[0]);
  }
  if (numbers.count != 2 || numbers.value[0].value_or(1) != 1) return std::nullopt;
  return modifiersOf(numbers.value[1]);
}

// A key's first number in the two-number form is 1; two numbers with a greater first are a
// row and a column (the cursor position report, CSI r;c R), not a key.
inline bool isPosition(const Numbers& numbers) {
  return numbers.count == 2 && numbers.value[0].value_or(1) > 1;
}

}  // namespace detail

// What "ESC [ <parameters> <final>" names (after an extra ESC when `alt`); "$" ends a
// sequence here as rxvt sends it. The Linux console's "ESC [ [ <letter>" is not read here.
inline Reading readControlSequence(std::string_view parameters, std::uint8_t final, bool alt) {
  using namespace detail;
  const std::optional<Numbers> numbers = numbersOf(parameters);
  if (!numbers) return nothing();
  if (final == '~' || final == '^' || final == '$' || final == '@')
    return numbered(*numbers, final, alt);
  if (const std::optional<Base> arrow = rxvtArrow(final)) {
    if (numbers->count != 0) return nothing();
    return withModifiers(*arrow, Modifiers{true, false, false, false}, alt);
  }
  const std::optional<Letter> letter = letterKey(final);
  if (!letter || !letter->afterCsi) return nothing();
  if (isPosition(*numbers)) return nothing();
  return withModifiers(letter->base, letterModifiers(*letter, *numbers, false), alt);
}

// What "ESC O <parameters> <final>" names (after an extra ESC when `alt`).
inline Reading readSingleShift(std::string_view parameters, std::uint8_t final, bool alt) {
  using namespace detail;
  const std::optional<Numbers> numbers = numbersOf(parameters);
  if (!numbers) return nothing();
  if (const std::optional<Base> arrow = rxvtArrow(final)) {
    if (numbers->count != 0) return nothing();
    return withModifiers(*arrow, Modifiers{false, false, true, false}, alt);
  }
  if (const std::optional<Base> key = keypadKey(final)) {
    if (numbers->count != 0) return nothing();
    return withModifiers(*key, Modifiers{}, alt);
  }
  const std::optional<Letter> letter = letterKey(final);
  if (!letter || !letter->afterSs3) return nothing();
  if (isPosition(*numbers)) return nothing();
  return withModifiers(letter->base, letterModifiers(*letter, *numbers, true), alt);
}

// The terminal's answers to the program's questions, which name no key. DA1's: "CSI ?", then
// any parameter bytes, and "c".
inline bool isAttributesAnswer(std::string_view parameters, std::uint8_t final) {
  return final == 'c' && parameters.starts_with('?');
}

// The text of a control string "DCS <text> ST": DECRQSS's report of DECSCUSR is "1$r", the
// shape's number 0 to 6 and " q" (and the same with "0$r", as some terminals send it).
inline std::optional<std::uint8_t> readControlString(std::string_view text) {
  for (char valid : {'0', '1'}) {
    for (std::uint8_t shape = 0; shape <= 6; ++shape) {
      const char report[] = {valid, '$', 'r', static_cast<char>('0' + shape), ' ', 'q'};
      if (text == std::string_view(report, sizeof report)) return shape;
    }
  }
  return std::nullopt;
}

// The Linux console's "ESC [ [" and one more printable byte: F1 to F5 for A to E.
inline Reading readConsoleKey(std::uint8_t letter, bool alt) {
  using namespace detail;
  if (letter < 'A' || letter > 'E') return nothing();
  Modifiers with;
  with.alt = alt;
  return named(keyOf(functionKey(letter - 'A' + 1), with));
}

}  // namespace quentale::key_model
