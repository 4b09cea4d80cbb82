// Fuzzes the terminal key decoder: any bytes, split into reads anywhere, with timeouts and
// discards at any point. A model of the byte grammar (ESC prefixes, control sequences,
// UTF-8) follows every byte and says which bytes are held and which keys come out.
//
// Checked after every byte (one decoder is fed a byte a read) and after every read of the
// fuzzed split (another decoder):
//   - every byte is held exactly while the model holds it, and turned into keys or dropped
//     as the model says; the only bytes ever dropped are
//       . a complete sequence (ESC [, ESC O or ESC [ [ with what follows, after an optional
//         extra ESC) that names no key: an unknown final byte, an intermediate byte,
//         parameters of no key (more than two numbers, anything but digits and ";", a
//         number above 9999, more than 16 parameter bytes);
//       . a sequence cut off, by a byte that cannot continue it or by the timeout, once a
//         byte follows its introducer (ESC [ alone is Alt-[, ESC O alone Alt-O); ESC [ [ cut
//         off, or ended by a printable byte other than A-E, with that byte;
//       . in UTF-8 mode, a byte no character starts with (80-C1, F5-FF), with the ESC before
//         it if there is one; a character cut off by a byte that cannot continue it or by
//         the timeout, with its ESC; the byte that cut a sequence or a character off is
//         decoded afresh;
//   - each key is the one the model names (a plain byte, an Alt key, an Esc, a character),
//     or for a complete sequence, at most one key of the kinds sequences name, and the
//     same key that those bytes give alone: no key from nothing, none from the bytes
//     before;
//   - the reads of the fuzzed split give the same keys as the byte-by-byte reads;
//   - after a timeout nothing is held; a timeout, an empty read or a discard with nothing
//     held gives no key;
//   - with the keys taken out, the decoders hold a few kilobytes at most, however many
//     bytes they were fed or held.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/key_decoder.h"
#include "platform/pc_glyphs.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/allocator_interface.h>
#define QUENTALE_FUZZ_COUNTS_HEAP 1
#endif
#endif

namespace quentale {
namespace {

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::size_t kMaxParameterBytes = 16;

[[noreturn]] void fail(const char* what, std::size_t at) {
  std::fprintf(stderr, "key decoder: %s (at byte %zu of the terminal bytes)\n", what, at);
  std::abort();
}
void require(bool condition, const char* what, std::size_t at) {
  if (!condition) fail(what, at);
}

Key plain(KeyName name, std::uint8_t code = 0) {
  return Key{name, code};
}

bool oneOf(std::uint8_t code, std::string_view codes) {
  return code != 0 && codes.find(static_cast<char>(code)) != std::string_view::npos;
}

// What a complete control sequence (or single shift) may name: a cursor or editing key, a
// function key with a modifier, Shift-Tab, a key without a name, and after ESC O the keys
// of the application keypad.
bool sequenceMayName(const Key& key, bool singleShift, bool alt) {
  switch (key.name) {
    case KeyName::Up:
    case KeyName::Down:
    case KeyName::Left:
    case KeyName::Right:
    case KeyName::Home:
    case KeyName::End:
    case KeyName::Insert:
    case KeyName::Delete:
    case KeyName::PageUp:
    case KeyName::PageDown:
    case KeyName::CtrlLeft:
    case KeyName::CtrlRight:
    case KeyName::CtrlHome:
    case KeyName::CtrlEnd:
    case KeyName::CtrlPageUp:
    case KeyName::CtrlPageDown:
    case KeyName::ShiftTab:
    case KeyName::Other:
      return key.code == 0;
    case KeyName::Function:
    case KeyName::ShiftFunction:
    case KeyName::CtrlFunction:
    case KeyName::AltFunction:
      return key.code >= 1 && key.code <= 12;
    case KeyName::Character:
      return singleShift && !alt && oneOf(key.code, "*+,-./0123456789\r\t=");
    case KeyName::AltCharacter:
      return singleShift && alt && oneOf(key.code, "*+,-./0123456789=");
    default:
      return false;
  }
}

// What the model expects of one byte (or one timeout): exact keys, or a complete sequence,
// which gives at most one key and comes alone.
struct Expected {
  Key keys[3];
  int count = 0;
  bool sequence = false;
  bool singleShift = false;
  bool alt = false;
  std::size_t unitStart = 0;  // the sequence's bytes, from its first ESC
  std::size_t unitEnd = 0;

  void key(Key decoded) {
    if (count == 3) fail("the model expects more than three keys of one byte", unitEnd);
    keys[count++] = decoded;
  }
};

// The byte grammar the decoder reads, as the program's keys use it. It names no key of a
// sequence (the unit tests do); it knows which bytes belong together.
class Model {
 public:
  Model(std::uint8_t erase, bool utf8) : erase_(erase), utf8_(utf8) {}

  bool holding() const { return held_ != Held::Nothing; }

  void take(std::uint8_t byte, std::size_t at, Expected& out) {
    // Each retry follows a return to the ground state, so this ends.
    while (!takeOnce(byte, at, out)) {
    }
  }

  void expire(Expected& out) {
    switch (held_) {
      case Held::Escape:
        out.key(plain(KeyName::Character, kEsc));
        break;
      case Held::TwoEscapes:
        out.key(plain(KeyName::Character, kEsc));
        out.key(plain(KeyName::Character, kEsc));
        break;
      case Held::ControlSequence:
      case Held::SingleShift:
        cutOff(out);
        break;
      case Held::Nothing:
      case Held::ConsoleFunction:
      case Held::Character:
        break;
    }
    held_ = Held::Nothing;
  }

  void clear() { held_ = Held::Nothing; }

 private:
  enum class Held {
    Nothing,
    Escape,
    TwoEscapes,
    ControlSequence,
    SingleShift,
    ConsoleFunction,
    Character
  };

  // False when the byte ended what was held without belonging to it.
  bool takeOnce(std::uint8_t byte, std::size_t at, Expected& out) {
    switch (held_) {
      case Held::Nothing:
        if (byte == kEsc) {
          held_ = Held::Escape;
          unitStart_ = at;
        } else if (byte == 8 || (erase_ != 0 && byte == erase_)) {
          out.key(plain(KeyName::Character, 8));
        } else if (byte == 0) {
          out.key(plain(KeyName::Ctrl2));
        } else if (utf8_ && byte >= 0x80) {
          beginCharacter(byte, false);
        } else {
          out.key(plain(KeyName::Character, byte));
        }
        return true;
      case Held::Escape:
        if (byte == kEsc) {
          held_ = Held::TwoEscapes;
          secondEscape_ = at;
        } else if (byte == '[' || byte == 'O') {
          beginSequence(byte, false);
        } else {
          held_ = Held::Nothing;
          if (byte >= 0x20 && byte < 0x7F) {
            out.key(plain(KeyName::AltCharacter, byte));
          } else if (byte >= 0x80 && utf8_) {
            beginCharacter(byte, true);
          } else if (byte >= 0x80) {
            out.key(plain(KeyName::AltCharacter, byte));
          } else {
            out.key(plain(KeyName::Other));  // Alt with a control key
          }
        }
        return true;
      case Held::TwoEscapes:
        if (byte == '[' || byte == 'O') {
          beginSequence(byte, true);
          return true;
        }
        out.key(plain(KeyName::Character, kEsc));  // the first ESC was the Esc key
        held_ = Held::Escape;
        unitStart_ = secondEscape_;
        return false;
      case Held::ControlSequence:
      case Held::SingleShift:
        return takeSequence(byte, at, out);
      case Held::ConsoleFunction:
        held_ = Held::Nothing;
        if (byte >= 'A' && byte <= 'E') {
          out.key(plain(alt_ ? KeyName::AltFunction : KeyName::Function,
                        static_cast<std::uint8_t>(byte - 'A' + 1)));
          return true;
        }
        return byte >= 0x20 && byte < 0x7F;  // ends the unknown key, or breaks it off
      case Held::Character:
        return takeContinuation(byte, out);
    }
    return true;
  }

  void beginSequence(std::uint8_t introducer, bool alt) {
    held_ = introducer == '[' ? Held::ControlSequence : Held::SingleShift;
    alt_ = alt;
    length_ = 0;
    parameterBytes_ = 0;
    unknown_ = false;
  }

  bool takeSequence(std::uint8_t byte, std::size_t at, Expected& out) {
    const bool controlSequence = held_ == Held::ControlSequence;
    const bool parameter = byte >= 0x30 && byte <= 0x3F;
    const bool final = (byte >= 0x40 && byte <= 0x7E) || (byte == '$' && controlSequence);
    const bool intermediate = byte >= 0x20 && byte <= 0x2F && !final;
    if (parameter) {
      ++length_;
      if (parameterBytes_ < kMaxParameterBytes)
        ++parameterBytes_;
      else
        unknown_ = true;
      return true;
    }
    if (final) {
      held_ = Held::Nothing;
      if (unknown_) return true;
      if (controlSequence && byte == '[' && length_ == 0) {
        held_ = Held::ConsoleFunction;
        return true;
      }
      out.sequence = true;
      out.singleShift = !controlSequence;
      out.alt = alt_;
      out.unitStart = unitStart_;
      out.unitEnd = at + 1;
      return true;
    }
    if (intermediate && controlSequence) {
      ++length_;
      unknown_ = true;
      return true;
    }
    cutOff(out);
    held_ = Held::Nothing;
    return false;
  }

  // A sequence ended early: its introducer alone was Alt with "[" or "O".
  void cutOff(Expected& out) const {
    if (length_ != 0) return;
    if (alt_) out.key(plain(KeyName::Character, kEsc));
    out.key(plain(KeyName::AltCharacter, held_ == Held::ControlSequence ? '[' : 'O'));
  }

  void beginCharacter(std::uint8_t lead, bool alt) {
    held_ = Held::Nothing;
    lowest_ = 0x80;
    highest_ = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      continuations_ = 1;
      codePoint_ = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      continuations_ = 2;
      codePoint_ = lead & 0x0F;
      if (lead == 0xE0) lowest_ = 0xA0;   // no overlong forms
      if (lead == 0xED) highest_ = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      continuations_ = 3;
      codePoint_ = lead & 0x07;
      if (lead == 0xF0) lowest_ = 0x90;   // no overlong forms
      if (lead == 0xF4) highest_ = 0x8F;  // nothing past U+10FFFF
    } else {
      return;  // no character starts so: dropped
    }
    held_ = Held::Character;
    alt_ = alt;
  }

  bool takeContinuation(std::uint8_t byte, Expected& out) {
    if (byte < lowest_ || byte > highest_) {
      held_ = Held::Nothing;
      return false;
    }
    codePoint_ = (codePoint_ << 6) | (byte & 0x3F);
    lowest_ = 0x80;
    highest_ = 0xBF;
    if (--continuations_ != 0) return true;
    held_ = Held::Nothing;
    const std::optional<std::uint8_t> code = pcCodeForCodePoint(codePoint_);
    const bool has = code && *code != 0;
    if (alt_)
      out.key(has ? plain(KeyName::AltCharacter, *code) : plain(KeyName::Other));
    else if (!has)
      out.key(plain(KeyName::Unrepresentable));
    else if (*code < 0x20)
      out.key(plain(KeyName::Literal, *code));  // a PC glyph at a control code: stored
    else
      out.key(plain(KeyName::Character, *code));
    return true;
  }

  std::uint8_t erase_;
  bool utf8_;
  Held held_ = Held::Nothing;
  std::size_t unitStart_ = 0;     // the first byte of what is held
  std::size_t secondEscape_ = 0;  // TwoEscapes: where the second one is
  bool alt_ = false;              // an extra ESC began the sequence or character
  std::size_t length_ = 0;        // sequences: bytes after the introducer
  std::size_t parameterBytes_ = 0;
  bool unknown_ = false;
  char32_t codePoint_ = 0;
  int continuations_ = 0;
  std::uint8_t lowest_ = 0x80;
  std::uint8_t highest_ = 0xBF;
};

std::size_t takeKeys(KeyDecoder& decoder, std::vector<Key>& into) {
  std::size_t count = 0;
  while (std::optional<Key> decoded = decoder.next()) {
    into.push_back(*decoded);
    ++count;
  }
  return count;
}

class Run {
 public:
  Run(std::uint8_t erase, bool utf8, std::string_view bytes)
      : bytes_(bytes),
        model_(erase, utf8),
        split_(erase, utf8),
        byByte_(erase, utf8),
        alone_(erase, utf8) {
    // No key comes from more than one byte, so these never grow while the keys are
    // counted: the heap then holds only what the decoders keep.
    splitKeys_.reserve(bytes.size() + 8);
    byteKeys_.reserve(bytes.size() + 8);
    scratch_.reserve(bytes.size() + 8);
#ifdef QUENTALE_FUZZ_COUNTS_HEAP
    heapAtStart_ = __sanitizer_get_current_allocated_bytes();
#endif
  }

  // One read of `count` bytes (none: a read that found nothing), then what the step asks.
  void step(std::size_t count, bool timeout, bool takeOut, bool discard) {
    count = std::min(count, bytes_.size() - fed_);
    const std::string_view read = bytes_.substr(fed_, count);
    for (std::size_t i = 0; i < count; ++i) feedOneByte(fed_ + i);
    split_.feed(read);
    fed_ += count;
    require(byteKeys_.size() <= fed_, "more keys than bytes", fed_);
    require(split_.waitingForMore() == model_.holding(),
            "a read held other bytes than the same bytes one at a time", fed_);
    if (timeout) expire();
    if (takeOut) compareSplit();
    if (discard) clear();
  }

  // The rest in one read; then the timeout passes and the keys are compared.
  void finish() { step(bytes_.size() - fed_, true, true, false); }

 private:
  void feedOneByte(std::size_t at) {
    Expected expected;
    expected.unitEnd = at;
    model_.take(static_cast<std::uint8_t>(bytes_[at]), at, expected);
    byByte_.feed(bytes_.substr(at, 1));
    const std::size_t first = byteKeys_.size();
    const std::size_t count = takeKeys(byByte_, byteKeys_);
    require(byByte_.waitingForMore() == model_.holding(),
            model_.holding() ? "a byte that continues a key was not held"
                             : "bytes are held that cannot become a key",
            at);
    if (expected.sequence) {
      require(expected.count == 0, "the model mixed a sequence with other keys", at);
      require(count <= 1, "a sequence gave more than one key", at);
      if (count == 1)
        require(sequenceMayName(byteKeys_[first], expected.singleShift, expected.alt),
                "a sequence gave a key that no sequence names", at);
      // The same bytes alone give the same key: nothing of what came before leaks in.
      alone_.clear();
      alone_.feed(bytes_.substr(expected.unitStart, expected.unitEnd - expected.unitStart));
      scratch_.clear();
      takeKeys(alone_, scratch_);
      require(!alone_.waitingForMore(), "a complete sequence alone is still held", at);
      require(scratch_.size() == count && (count == 0 || scratch_[0] == byteKeys_[first]),
              "a sequence gave another key after other bytes than alone", at);
    } else {
      require(count == static_cast<std::size_t>(expected.count),
              count > static_cast<std::size_t>(expected.count) ? "a key from nothing"
                                                               : "a byte lost",
              at);
      for (std::size_t i = 0; i < count; ++i)
        require(byteKeys_[first + i] == expected.keys[i], "a byte gave the wrong key", at);
    }
  }

  void expire() {
    Expected expected;
    model_.expire(expected);
    byByte_.expireEscape();
    split_.expireEscape();
    const std::size_t first = byteKeys_.size();
    const std::size_t count = takeKeys(byByte_, byteKeys_);
    require(count == static_cast<std::size_t>(expected.count),
            count > static_cast<std::size_t>(expected.count) ? "a timeout gave a key from nothing"
                                                             : "a timeout lost a held byte",
            fed_);
    for (std::size_t i = 0; i < count; ++i)
      require(byteKeys_[first + i] == expected.keys[i], "a timeout gave the wrong key", fed_);
    require(!byByte_.waitingForMore() && !split_.waitingForMore(),
            "bytes are still held after a timeout", fed_);
  }

  // The split reads and the single bytes gave the same keys, in the same order; with the
  // keys out, the decoders hold no more than about a kilobyte.
  void compareSplit() {
    takeKeys(split_, splitKeys_);
    require(splitKeys_ == byteKeys_, "the split reads gave other keys than single bytes", fed_);
#ifdef QUENTALE_FUZZ_COUNTS_HEAP
    const std::size_t now = __sanitizer_get_current_allocated_bytes();
    require(now <= heapAtStart_ + heldLimit(), "the decoders' state keeps growing", fed_);
#endif
  }

  // Discards what is held and what was decoded, as at the end of a line: the keys the
  // split decoder had not handed out are gone, and nothing comes of the discard itself.
  void clear() {
    split_.clear();
    byByte_.clear();
    model_.clear();
    byteKeys_.resize(splitKeys_.size());
    split_.expireEscape();
    byByte_.expireEscape();
    require(!split_.next() && !byByte_.next(), "a discard left a key", fed_);
    require(!split_.waitingForMore() && !byByte_.waitingForMore(),
            "a discard left bytes held", fed_);
  }

  // What the three decoders may hold once their keys are out: a kilobyte, and room for the
  // index of a key queue, which keeps the size it needed for the most keys waiting at once
  // (a pointer for every 170 keys or so).
  std::size_t heldLimit() const { return 1024 + bytes_.size() / 8; }

  std::string_view bytes_;
  std::size_t fed_ = 0;
  Model model_;
  KeyDecoder split_;   // fed the reads the input chooses
  KeyDecoder byByte_;  // fed the same bytes one at a time, checked against the model
  KeyDecoder alone_;   // fed each complete sequence alone
  std::vector<Key> splitKeys_;
  std::vector<Key> byteKeys_;
  std::vector<Key> scratch_;
  std::size_t heapAtStart_ = 0;
};

}  // namespace
}  // namespace quentale

// Byte 0: the terminal (bit 0: UTF-8; bits 1-2: the erase byte, 127, 8, none or 21).
// Byte 1: the number n of step bytes that follow; then the n step bytes; then the
// terminal's bytes. A step reads its bits 0-4 of bytes (0: a read that found none); bit 5
// lets the escape timeout pass after it, bit 6 takes the keys out, bit 7 discards what is
// held and decoded (as at the end of a line). The bytes left after the steps come in one
// read, then the timeout passes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quentale;
  if (size < 2) return 0;
  static constexpr std::uint8_t kErase[] = {127, 8, 0, 21};
  const bool utf8 = (data[0] & 1) != 0;
  const std::uint8_t erase = kErase[(data[0] >> 1) & 3];
  const std::size_t steps = std::min<std::size_t>(data[1], size - 2);
  const std::uint8_t* plan = data + 2;
  const std::string_view bytes(reinterpret_cast<const char*>(plan + steps), size - 2 - steps);
  Run run(erase, utf8, bytes);
  for (std::size_t i = 0; i < steps; ++i)
    run.step(plan[i] & 0x1F, (plan[i] & 0x20) != 0, (plan[i] & 0x40) != 0, (plan[i] & 0x80) != 0);
  run.finish();
  return 0;
}
