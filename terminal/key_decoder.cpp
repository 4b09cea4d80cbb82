// The terminal key decoder: bytes in, keys out. Each byte moves the state machine; a byte
// that cannot continue the sequence held ends it and is decoded again from the ground state,
// so a key typed right after a broken sequence is not lost.
#include "terminal/key_decoder.h"

#include <utility>

#include "terminal/pc_glyphs.h"

namespace quentale {
namespace {

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kBackspace = 8;
// Keys send a few short parameters, and the answers read here are short strings; anything
// longer is neither, and is dropped whole.
constexpr std::size_t kMaxParameterBytes = 16;
constexpr int kMaxParameter = 9999;

// Modifier bits as xterm encodes them: a modifier parameter is 1 + these bits. Any higher bit
// (Meta and beyond) makes a combination that has no name here.
constexpr unsigned kShift = 1;
constexpr unsigned kAlt = 2;
constexpr unsigned kCtrl = 4;

unsigned modifiersOf(int parameter) {
  return parameter <= 1 ? 0 : static_cast<unsigned>(parameter - 1);
}

// What a sequence names before its modifiers are applied.
struct BaseKey {
  enum class Kind : std::uint8_t { Editing, Function, ShiftTab, Unnamed, Character } kind;
  KeyName name = KeyName::Other;  // Editing: the plain key
  std::uint8_t code = 0;          // Function: 1-12; Character: the code
  unsigned modifiers = 0;         // implied by the code itself (the VT220's F13-F20 are shifted)
};

constexpr BaseKey editing(KeyName name) {
  return {BaseKey::Kind::Editing, name};
}
constexpr BaseKey function(int number, unsigned modifiers = 0) {
  return {BaseKey::Kind::Function, KeyName::Other, static_cast<std::uint8_t>(number), modifiers};
}
constexpr BaseKey unnamed() {
  return {BaseKey::Kind::Unnamed};
}
constexpr BaseKey character(char code) {
  return {BaseKey::Kind::Character, KeyName::Other, static_cast<std::uint8_t>(code)};
}

KeyName withCtrl(KeyName name) {
  switch (name) {
    case KeyName::Left:
      return KeyName::CtrlLeft;
    case KeyName::Right:
      return KeyName::CtrlRight;
    case KeyName::Home:
      return KeyName::CtrlHome;
    case KeyName::End:
      return KeyName::CtrlEnd;
    case KeyName::PageUp:
      return KeyName::CtrlPageUp;
    case KeyName::PageDown:
      return KeyName::CtrlPageDown;
    default:
      return KeyName::Other;  // Ctrl-Up, Ctrl-Down, Ctrl-Ins, Ctrl-Del
  }
}

// The key that a base key with these modifiers is. Shift changes no cursor or editing key
// (Ctrl-Shift-Left is Ctrl-Left); a function key takes one modifier at most; every other
// combination is a key without a name.
Key resolve(BaseKey base, unsigned modifiers) {
  modifiers |= base.modifiers;
  switch (base.kind) {
    case BaseKey::Kind::Function:
      switch (modifiers) {
        case 0:
          return {KeyName::Function, base.code};
        case kShift:
          return {KeyName::ShiftFunction, base.code};
        case kCtrl:
          return {KeyName::CtrlFunction, base.code};
        case kAlt:
          return {KeyName::AltFunction, base.code};
        default:
          return {};
      }
    case BaseKey::Kind::Editing:
      modifiers &= ~kShift;
      if (modifiers == 0) return {base.name};
      if (modifiers == kCtrl) return {withCtrl(base.name)};
      return {};
    case BaseKey::Kind::ShiftTab:
      return (modifiers & ~kShift) == 0 ? Key{KeyName::ShiftTab} : Key{};
    case BaseKey::Kind::Character:
      if (modifiers == 0) return Key::character(base.code);
      if (modifiers == kAlt && base.code >= 0x20 && base.code < 0x7F) {
        return {KeyName::AltCharacter, base.code};
      }
      return {};
    case BaseKey::Kind::Unnamed:
      break;
  }
  return {};
}

// The parameters of a sequence: at most two decimal numbers separated by ";", an empty one
// standing for its default (0 here). Anything else (sub-parameters, private markers, more
// numbers) belongs to no key.
struct Parameters {
  int count = 0;
  int value[2] = {0, 0};
};

std::optional<Parameters> parseParameters(std::string_view text) {
  Parameters parameters;
  if (text.empty()) return parameters;
  parameters.count = 1;
  for (char c : text) {
    if (c == ';') {
      if (parameters.count == 2) return std::nullopt;
      ++parameters.count;
    } else if (c >= '0' && c <= '9') {
      int& value = parameters.value[parameters.count - 1];
      value = value * 10 + (c - '0');
      if (value > kMaxParameter) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  return parameters;
}

// The modifiers of a key named by its final letter: none, "m" (the old form) or "1;m".
std::optional<unsigned> letterModifiers(const Parameters& parameters) {
  switch (parameters.count) {
    case 0:
      return 0u;
    case 1:
      return modifiersOf(parameters.value[0]);
    case 2:
      if (parameters.value[0] > 1) return std::nullopt;
      return modifiersOf(parameters.value[1]);
    default:
      return std::nullopt;
  }
}

// The keys named by a final letter after either introducer.
std::optional<BaseKey> letterKey(std::uint8_t final) {
  switch (final) {
    case 'A':
      return editing(KeyName::Up);
    case 'B':
      return editing(KeyName::Down);
    case 'C':
      return editing(KeyName::Right);
    case 'D':
      return editing(KeyName::Left);
    case 'H':
      return editing(KeyName::Home);
    case 'F':
      return editing(KeyName::End);
    case 'E':
      return unnamed();
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return function(final - 'P' + 1);
    default:
      return std::nullopt;
  }
}

// The keys numbered in "CSI n~" and rxvt's "CSI n^", "CSI n$", "CSI n@".
std::optional<BaseKey> numberedKey(int number) {
  switch (number) {
    case 1:  // Find on the VT220 keypad, Home on the Linux console
    case 7:  // rxvt
      return editing(KeyName::Home);
    case 2:
      return editing(KeyName::Insert);
    case 3:
      return editing(KeyName::Delete);
    case 4:  // Select on the VT220 keypad, End on the Linux console
    case 8:  // rxvt
      return editing(KeyName::End);
    case 5:
      return editing(KeyName::PageUp);
    case 6:
      return editing(KeyName::PageDown);
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return function(number - 10);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return function(number - 11);
    case 23:  // also rxvt's Shift-F1: F11 is the commoner reading
    case 24:  // also rxvt's Shift-F2
      return function(number - 12);
    // The VT220's F13-F20, sent for Shift-F3 to Shift-F10 by rxvt and by xterm in VT220
    // keyboard mode. The Linux console sends them for Shift-F1 to Shift-F8: the key is a
    // shifted function key either way, only its number differs.
    case 25:
    case 26:
      return function(number - 22, kShift);
    case 28:
    case 29:
      return function(number - 23, kShift);
    case 31:
    case 32:
    case 33:
    case 34:
      return function(number - 24, kShift);
    default:
      return std::nullopt;
  }
}

// The key of a complete control sequence ESC [ <parameters> <final>, if it names one.
std::optional<Key> controlSequenceKey(std::string_view text, std::uint8_t final, unsigned prefix) {
  const std::optional<Parameters> parameters = parseParameters(text);
  if (!parameters) return std::nullopt;
  if (final == '~' || final == '^' || final == '$' || final == '@') {
    if (parameters->count == 0) return std::nullopt;
    if (final != '~' && parameters->count != 1) return std::nullopt;
    const std::optional<BaseKey> base = numberedKey(parameters->value[0]);
    if (!base) return std::nullopt;
    unsigned modifiers = final == '^'   ? kCtrl
                         : final == '$' ? kShift
                         : final == '@' ? kCtrl | kShift
                                        : modifiersOf(parameters->value[1]);
    return resolve(*base, modifiers | prefix);
  }
  if (final >= 'a' && final <= 'd') {  // rxvt: Shift with an arrow
    if (parameters->count != 0) return std::nullopt;
    const KeyName arrows[] = {KeyName::Up, KeyName::Down, KeyName::Right, KeyName::Left};
    return resolve(editing(arrows[final - 'a']), kShift | prefix);
  }
  std::optional<BaseKey> base = letterKey(final);
  if (final == 'G') base = unnamed();  // the keypad centre on the Linux console
  if (final == 'Z') base = BaseKey{BaseKey::Kind::ShiftTab};
  if (!base) return std::nullopt;
  const std::optional<unsigned> modifiers = letterModifiers(*parameters);
  if (!modifiers) return std::nullopt;
  return resolve(*base, *modifiers | prefix);
}

// The keypad in application mode, SS3 with a letter.
std::optional<BaseKey> keypadKey(std::uint8_t final) {
  if (final >= 'j' && final <= 'y') return character("*+,-./0123456789"[final - 'j']);
  switch (final) {
    case 'M':
      return character('\r');
    case 'I':
      return character('\t');
    case 'X':
      return character('=');
    default:
      return std::nullopt;
  }
}

// The key of a complete single shift sequence ESC O <parameters> <final>, if it names one.
std::optional<Key> singleShiftKey(std::string_view text, std::uint8_t final, unsigned prefix) {
  const std::optional<Parameters> parameters = parseParameters(text);
  if (!parameters) return std::nullopt;
  if (final >= 'a' && final <= 'd') {  // rxvt: Ctrl with an arrow
    if (parameters->count != 0) return std::nullopt;
    const KeyName arrows[] = {KeyName::Up, KeyName::Down, KeyName::Right, KeyName::Left};
    return resolve(editing(arrows[final - 'a']), kCtrl | prefix);
  }
  if (const std::optional<BaseKey> keypad = keypadKey(final)) {
    if (parameters->count != 0) return std::nullopt;
    return resolve(*keypad, prefix);
  }
  const std::optional<BaseKey> base = letterKey(final);
  if (!base) return std::nullopt;
  const std::optional<unsigned> modifiers = letterModifiers(*parameters);
  if (!modifiers) return std::nullopt;
  return resolve(*base, *modifiers | prefix);
}

// DECRQSS's report of the cursor's shape: "1$r", DECSCUSR's number and " q". The digit
// before "$r" says the request was valid; some terminals send 0 for it, so the number is
// what tells a report (an invalid request gets none).
std::optional<std::uint8_t> cursorShapeReport(std::string_view text) {
  if (text.size() != 6 || (text[0] != '0' && text[0] != '1') || text.substr(1, 2) != "$r" ||
      text[3] < '0' || text[3] > '6' || text.substr(4) != " q")
    return std::nullopt;
  return static_cast<std::uint8_t>(text[3] - '0');
}

}  // namespace

KeyDecoder::KeyDecoder(std::uint8_t eraseCharacter, bool utf8)
    : erase_(eraseCharacter), utf8_(utf8) {}

void KeyDecoder::feed(std::string_view bytes) {
  for (char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    // Each retry follows a move back towards the ground state, so this ends.
    while (!decode(byte)) {
    }
  }
}

std::optional<Key> KeyDecoder::next() {
  if (keys_.empty()) return std::nullopt;
  const Key key = keys_.front();
  keys_.pop_front();
  return key;
}

bool KeyDecoder::waitingForMore() const {
  return state_ != State::Ground;
}

void KeyDecoder::expireEscape() {
  switch (state_) {
    case State::Ground:
      return;
    case State::Escape:
      for (int i = 0; i < escapes_; ++i) emit(Key::character(kEsc));
      break;
    case State::ControlSequence:
    case State::SingleShift:
      abandonSequence();
      break;
    case State::ControlString:
      abandonSequence();
      break;
    case State::StringEscape:  // no ST came: the ESC was the Esc key
      abandonSequence();
      emit(Key::character(kEsc));
      break;
    case State::ConsoleFunction:
    case State::Utf8:
      break;
  }
  reset();
}

void KeyDecoder::clear() {
  keys_.clear();
  reset();
}

void KeyDecoder::reset() {
  state_ = State::Ground;
  escapes_ = 0;
  alt_ = false;
  parameters_.clear();
  length_ = 0;
  unknown_ = false;
  marker_ = 0;
  continuations_ = 0;
}

// Takes one byte in the current state; false when the byte ended what was held without
// belonging to it, and must be decoded again in the new state.
bool KeyDecoder::decode(std::uint8_t byte) {
  switch (state_) {
    case State::Ground:
      decodeGround(byte);
      return true;
    case State::Escape:
      return decodeEscape(byte);
    case State::ControlSequence:
    case State::SingleShift:
      return decodeSequence(byte);
    case State::ConsoleFunction:
      return decodeConsoleFunction(byte);
    case State::ControlString:
    case State::StringEscape:
      return decodeString(byte);
    case State::Utf8:
      return decodeUtf8(byte);
  }
  return true;
}

void KeyDecoder::decodeGround(std::uint8_t byte) {
  if (byte == kEsc) {
    state_ = State::Escape;
    escapes_ = 1;
  } else if (byte == kBackspace || (byte == erase_ && erase_ != 0)) {
    emit(Key::character(kBackspace));
  } else if (byte == 0) {
    emit({KeyName::Ctrl2});
  } else if (byte >= 0x80 && utf8_) {
    beginUtf8(byte, false);
  } else {
    emit(Key::character(byte));
  }
}

bool KeyDecoder::decodeEscape(std::uint8_t byte) {
  if (escapes_ == 2) {
    if (byte == '[' || byte == 'O') {
      beginSequence(byte == '[' ? State::ControlSequence : State::SingleShift, true);
      return true;
    }
    // Not a sequence with Alt: the first ESC was the Esc key, the second starts over.
    emit(Key::character(kEsc));
    escapes_ = 1;
    return false;
  }
  if (byte == kEsc) {
    escapes_ = 2;
    return true;
  }
  if (byte == '[' || byte == 'O') {
    beginSequence(byte == '[' ? State::ControlSequence : State::SingleShift, false);
    return true;
  }
  if (byte == 'P') {
    beginSequence(State::ControlString, false);
    return true;
  }
  reset();
  if (byte >= 0x20 && byte < 0x7F) {
    emit({KeyName::AltCharacter, byte});
  } else if (byte >= 0x80) {
    if (utf8_) {
      beginUtf8(byte, true);
    } else {
      emit({KeyName::AltCharacter, byte});
    }
  } else {
    emit({});  // Alt with a control key (Enter, Backspace, Tab, Ctrl with a letter)
  }
  return true;
}

void KeyDecoder::beginSequence(State state, bool alt) {
  reset();
  state_ = state;
  alt_ = alt;
}

bool KeyDecoder::decodeSequence(std::uint8_t byte) {
  const bool parameter = byte >= 0x30 && byte <= 0x3F;
  // rxvt ends sequences with "$", which is an intermediate byte by the rules of
  // control sequences; no key sends it as one, so it ends a key's sequence here.
  const bool controlSequence = state_ == State::ControlSequence;
  const bool final = (byte >= 0x40 && byte <= 0x7E) || (byte == '$' && controlSequence);
  const bool intermediate = byte >= 0x20 && byte <= 0x2F && !final;
  if (parameter) {
    if (length_ == 0 && byte >= 0x3C) marker_ = byte;
    ++length_;
    if (parameters_.size() < kMaxParameterBytes) {
      parameters_.push_back(static_cast<char>(byte));
    } else {
      unknown_ = true;
    }
    return true;
  }
  if (final) {
    finishSequence(byte);
    return true;
  }
  if (intermediate && controlSequence) {
    ++length_;
    unknown_ = true;
    marker_ = 0;
    return true;
  }
  abandonSequence();
  reset();
  return false;
}

void KeyDecoder::finishSequence(std::uint8_t final) {
  const bool controlSequence = state_ == State::ControlSequence;
  const unsigned prefix = alt_ ? kAlt : 0;
  const bool alt = alt_;
  const bool broken = unknown_;
  const std::size_t length = length_;
  const std::uint8_t marker = marker_;
  const std::string parameters = std::move(parameters_);
  reset();
  if (controlSequence && final == 'c' && marker == '?') {
    // An answer cannot come with Alt: an ESC before it was the Esc key.
    if (alt) emit(Key::character(kEsc));
    ++attributeAnswers_;
    return;
  }
  if (broken) return;
  if (controlSequence && final == '[' && length == 0) {
    state_ = State::ConsoleFunction;
    alt_ = alt;
    return;
  }
  const std::optional<Key> key = controlSequence ? controlSequenceKey(parameters, final, prefix)
                                                 : singleShiftKey(parameters, final, prefix);
  if (key) emit(*key);
}

// A sequence or a control string ended early: ESC [, ESC O or ESC P alone was Alt with
// "[", "O" or "P" (after an Esc key, when two ESC bytes began it); anything longer is dropped.
void KeyDecoder::abandonSequence() {
  if (length_ != 0) return;
  if (alt_) emit(Key::character(kEsc));
  const char introducer = state_ == State::ControlSequence ? '['
                          : state_ == State::SingleShift   ? 'O'
                                                           : 'P';
  emit({KeyName::AltCharacter, static_cast<std::uint8_t>(introducer)});
}

// A control string: bytes 20-7E up to ST. An ESC that is not the start of ST ends the string
// and begins what follows; any other byte ends it and is decoded afresh.
bool KeyDecoder::decodeString(std::uint8_t byte) {
  if (state_ == State::StringEscape) {
    if (byte == '\\') {
      finishString();
      return true;
    }
    abandonSequence();
    reset();
    state_ = State::Escape;
    escapes_ = 1;
    return false;
  }
  if (byte == kEsc) {
    state_ = State::StringEscape;
    return true;
  }
  if (byte < 0x20 || byte > 0x7E) {
    abandonSequence();
    reset();
    return false;
  }
  ++length_;
  if (parameters_.size() < kMaxParameterBytes) {
    parameters_.push_back(static_cast<char>(byte));
  } else {
    unknown_ = true;
  }
  return true;
}

void KeyDecoder::finishString() {
  const std::optional<std::uint8_t> shape =
      unknown_ ? std::nullopt : cursorShapeReport(parameters_);
  if (shape) cursorShape_ = shape;
  reset();
}

bool KeyDecoder::decodeConsoleFunction(std::uint8_t byte) {
  const bool alt = alt_;
  reset();
  if (byte >= 'A' && byte <= 'E') {
    emit(resolve(function(byte - 'A' + 1), alt ? kAlt : 0));
    return true;
  }
  // Any other final byte ends an unknown sequence; any other byte breaks it off.
  return byte >= 0x20 && byte < 0x7F;
}

void KeyDecoder::beginUtf8(std::uint8_t lead, bool alt) {
  reset();
  // The first continuation byte is narrowed after E0 (no overlong forms), ED (no
  // surrogates), F0 (no overlong forms) and F4 (nothing past U+10FFFF).
  lowest_ = 0x80;
  highest_ = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    continuations_ = 1;
    codePoint_ = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    continuations_ = 2;
    codePoint_ = lead & 0x0F;
    if (lead == 0xE0) lowest_ = 0xA0;
    if (lead == 0xED) highest_ = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    continuations_ = 3;
    codePoint_ = lead & 0x07;
    if (lead == 0xF0) lowest_ = 0x90;
    if (lead == 0xF4) highest_ = 0x8F;
  } else {
    return;  // a stray continuation byte or a lead no character has: dropped
  }
  state_ = State::Utf8;
  alt_ = alt;
}

bool KeyDecoder::decodeUtf8(std::uint8_t byte) {
  if (byte < lowest_ || byte > highest_) {
    reset();  // malformed: the bytes held are dropped, this one starts afresh
    return false;
  }
  codePoint_ = (codePoint_ << 6) | (byte & 0x3F);
  lowest_ = 0x80;
  highest_ = 0xBF;
  if (--continuations_ == 0) {
    const char32_t codePoint = codePoint_;
    const bool alt = alt_;
    reset();
    if (alt) {
      const std::optional<std::uint8_t> code = pcCodeForCodePoint(codePoint);
      emit(code && *code != 0 ? Key{KeyName::AltCharacter, *code} : Key{});
    } else {
      emitCharacter(codePoint);
    }
  }
  return true;
}

// A typed character beyond ASCII is its PC code. The PC set shows glyphs (a heart, a note)
// at the codes of control characters: typed, those are stored as they are, never taken as
// Ctrl-C or Enter. A character the set lacks has no code at all: it sounds the bell.
void KeyDecoder::emitCharacter(char32_t codePoint) {
  const std::optional<std::uint8_t> code = pcCodeForCodePoint(codePoint);
  if (!code || *code == 0) {
    emit({KeyName::Unrepresentable});
  } else if (*code < 0x20) {
    emit({KeyName::Literal, *code});
  } else {
    emit(Key::character(*code));
  }
}

}  // namespace quentale
