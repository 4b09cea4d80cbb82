// A key as line entry sees it: a character code, or a key that produces none.
#pragma once

#include <cstdint>

namespace quentale {

enum class KeyName : std::uint8_t {
  Character,  // a typed character code (`code`); control codes are Ctrl with a letter or sign
  Literal,    // a character to store as it is, whatever the key table says of its code
  Up,
  Down,
  Left,
  Right,
  Home,
  End,
  Insert,
  Delete,
  PageUp,
  PageDown,
  CtrlLeft,
  CtrlRight,
  CtrlHome,
  CtrlEnd,
  CtrlPageUp,
  CtrlPageDown,
  ShiftTab,
  CtrlBreak,
  CtrlPrintScreen,
  Ctrl2,
  AltCharacter,     // Alt with the character `code`
  Function,         // F`code`, 1 to 12
  ShiftFunction,    // Shift-F`code`
  CtrlFunction,     // Ctrl-F`code`
  AltFunction,      // Alt-F`code`
  Other,            // any other key that produces no character code
  Unrepresentable,  // a typed character the PC character set lacks: it sounds the bell
};

struct Key {
  KeyName name = KeyName::Other;
  std::uint8_t code = 0;

  static constexpr Key character(std::uint8_t code) { return {KeyName::Character, code}; }
  friend constexpr bool operator==(Key, Key) = default;
};

}  // namespace quentale
