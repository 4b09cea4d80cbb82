// Turns the bytes a terminal sends for key presses into the keys that line entry knows:
// control bytes, UTF-8 or 8-bit characters, the ESC prefix of Alt, and the escape sequences
// of xterm, VT220, rxvt and the Linux console. A pure state machine: no clock, no I/O.
//
// Sequences recognised (CSI = ESC [, SS3 = ESC O; m = 1 + Shift 1 + Alt 2 + Ctrl 4):
//   CSI/SS3 A B C D H F    Up Down Right Left Home End     (also "CSI 1;mA", old "SS3 mA")
//   CSI/SS3 E, CSI G       the keypad centre               (no name: Other)
//   CSI/SS3 P Q R S        F1-F4                           (also "CSI 1;mP", "SS3 mP")
//   CSI n~  CSI n;m~       1 7 Home, 2 Ins, 3 Del, 4 8 End, 5 PgUp, 6 PgDn,
//                          11-15 F1-F5, 17-21 F6-F10, 23 24 F11 F12,
//                          25 26 28 29 31-34 Shift-F3 to Shift-F10 (the VT220 F13-F20)
//   CSI n^ CSI n$ CSI n@   rxvt: the key n~ with Ctrl, Shift, Ctrl-Shift
//   CSI a b c d            rxvt Shift-Up Down Right Left
//   SS3 a b c d            rxvt Ctrl-Up Down Right Left
//   CSI [ A to E           Linux console F1-F5
//   CSI Z                  Shift-Tab
//   SS3 M I X j-y          the application keypad: Enter, Tab, "=", "*+,-./" and digits
//   ESC ESC <sequence>     rxvt: the key with Alt
//   ESC <character>        Alt with that character
//
// The terminal's answers to the program's questions come mixed with the keys; they are
// taken out, and what they say kept (DCS is ESC P, ST is ESC \):
//   CSI ? ... c            DA1's answer, the device's attributes (after ESC ESC: an Esc
//                          key, then the answer)
//   DCS 1 $ r Ps SP q ST   DECRQSS's report of DECSCUSR: the cursor's shape Ps, 0 to 6 (also
//                          with 0 in place of the 1, as some terminals send it)
//   DCS ... ST             any other control string (bytes 20-7E between DCS and ST):
//                          dropped, as is one cut off; DCS cut off at once is Alt-P
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "terminal/key.h"

namespace quentale {

class KeyDecoder {
 public:
  // `eraseCharacter` is the terminal's erase byte (usually 127), read as Backspace like byte 8;
  // 0 means the terminal has none. `utf8`: bytes 128-255 are UTF-8, not 8-bit character codes.
  KeyDecoder(std::uint8_t eraseCharacter, bool utf8);

  // Bytes as read from the terminal; a sequence may be split anywhere between calls.
  void feed(std::string_view bytes);
  // A complete key is waiting for next().
  bool hasKey() const { return !keys_.empty(); }
  // The next complete key, if any.
  std::optional<Key> next();
  // Bytes are held that may still become a key (a lone ESC, a sequence or character begun).
  bool waitingForMore() const;
  // Nothing followed in time: a lone ESC is the Esc key, a cut-off sequence is dropped.
  void expireEscape();
  // Drops every held byte and every decoded key; what the terminal has answered is kept.
  void clear();

  // What the terminal has answered so far: the cursor's shape as DECSCUSR numbers it (the
  // last report), and how many answers to DA1 have come.
  std::optional<std::uint8_t> cursorShapeReported() const { return cursorShape_; }
  std::size_t attributeAnswers() const { return attributeAnswers_; }

 private:
  enum class State : std::uint8_t {
    Ground,           // between keys
    Escape,           // one or two ESC bytes held
    ControlSequence,  // after ESC [
    SingleShift,      // after ESC O
    ConsoleFunction,  // after ESC [ [
    ControlString,    // after ESC P
    StringEscape,     // an ESC inside a control string: ST or the end of the string
    Utf8,             // inside a multi-byte character
  };

  bool decode(std::uint8_t byte);
  void decodeGround(std::uint8_t byte);
  bool decodeEscape(std::uint8_t byte);
  bool decodeSequence(std::uint8_t byte);
  bool decodeConsoleFunction(std::uint8_t byte);
  bool decodeString(std::uint8_t byte);
  bool decodeUtf8(std::uint8_t byte);
  void beginSequence(State state, bool alt);
  void beginUtf8(std::uint8_t lead, bool alt);
  void finishSequence(std::uint8_t final);
  void abandonSequence();
  void finishString();
  void emitCharacter(char32_t codePoint);
  void emit(Key key) { keys_.push_back(key); }
  void reset();

  std::uint8_t erase_;
  bool utf8_;
  std::deque<Key> keys_;

  State state_ = State::Ground;
  // Escape: the number of ESC bytes held, 1 or 2. Two are Alt with what follows, when that is
  // a sequence; otherwise the first was the Esc key.
  int escapes_ = 0;
  // A sequence or character that an extra ESC began: the key comes with Alt.
  bool alt_ = false;
  // ControlSequence, SingleShift: the parameter bytes (kept up to a limit), the count of all
  // bytes after the introducer, and whether anything seen makes the sequence one we drop;
  // the private marker ("<", "=", ">" or "?") it began with, if no intermediate byte came.
  // ControlString: its bytes the same way.
  std::string parameters_;
  std::size_t length_ = 0;
  bool unknown_ = false;
  std::uint8_t marker_ = 0;
  // Utf8: the code point so far, the continuation bytes still due and the range allowed for
  // the next one (narrower after some leads, to refuse overlong forms, surrogates and values
  // past U+10FFFF).
  char32_t codePoint_ = 0;
  int continuations_ = 0;
  std::uint8_t lowest_ = 0x80;
  std::uint8_t highest_ = 0xBF;

  std::optional<std::uint8_t> cursorShape_;
  std::size_t attributeAnswers_ = 0;
};

}  // namespace quentale
