// Fuzzes the terminal key decoder: any bytes, split into reads anywhere, with timeouts and
// discards at any point. A model of the byte grammar written apart from the decoder
// (key_grammar.h, key_list.h: ESC prefixes, control sequences, control strings, UTF-8, the
// key list, the terminal's answers) follows every byte and says which bytes are held, which
// keys come out and what the terminal has answered.
//
// Checked after every byte (one decoder is fed a byte a read) and after every read of the
// fuzzed split (another decoder):
//   - every byte is held exactly while the model holds it, and turned into keys or dropped
//     as the model says; the only bytes ever dropped are
//       . a complete sequence (ESC [, ESC O or ESC [ [ with what follows, after an optional
//         extra ESC) that names no key: a final byte the key list has not got after its
//         introducer, an intermediate byte, parameters of no key (more than two numbers,
//         anything but digits and ";", a number above 9999, more than 16 parameter bytes),
//         a key number n of "CSI n~", "CSI n^", "CSI n$" or "CSI n@" that the list has not
//         got, or none; and a sequence of a form the list leaves open (below), which the
//         decoder may drop;
//       . a sequence cut off, by a byte that cannot continue it or by the timeout, once a
//         byte follows its introducer (ESC [ alone is Alt-[, ESC O alone Alt-O); ESC [ [ cut
//         off, or ended by a printable byte other than A-E, with that byte;
//       . the terminal's answers: DA1's (CSI ? ... c; after an extra ESC, that ESC is the
//         Esc key) and every control string ESC P ... ESC \, whatever it holds; a control
//         string cut off, by a byte other than 20-7E, by an ESC not followed by "\" (which
//         begins what follows) or by the timeout (an ESC it ends with is the Esc key then),
//         once a byte follows ESC P (ESC P alone is Alt-P);
//       . in UTF-8 mode, a byte no character starts with (80-C1, F5-FF), with the ESC before
//         it if there is one; a character cut off by a byte that cannot continue it or by
//         the timeout, with its ESC; the byte that cut a sequence or a character off is
//         decoded afresh;
//   - each key is the one the model names: a plain byte, an Alt key, an Esc, a character, the
//     key of each sequence the key list names; for a form the list leaves open (the old
//     modifier form after the other introducer, a parameter of 0, modifiers on a key listed
//     without them), at most one key of the kinds sequences name, and the same key that
//     those bytes give alone: no key from nothing, none from the bytes before;
//   - the cursor's shape reported and the count of DA1's answers are the model's after every
//     byte (a discard keeps them);
//   - the reads of the fuzzed split give the same keys and answers as the byte-by-byte reads;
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

#include "key_grammar.h"
#include "terminal/key_decoder.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/allocator_interface.h>
#define QUENTALE_FUZZ_COUNTS_HEAP 1
#endif
#endif

namespace quentale {
namespace {

[[noreturn]] void fail(const char* what, std::size_t at) {
  std::fprintf(stderr, "key decoder: %s (at byte %zu of the terminal bytes)\n", what, at);
  std::abort();
}
void require(bool condition, const char* what, std::size_t at) {
  if (!condition) fail(what, at);
}

bool oneOf(std::uint8_t code, std::string_view codes) {
  return code != 0 && codes.find(static_cast<char>(code)) != std::string_view::npos;
}

// What a complete control sequence (or single shift) of a form the key list leaves open may
// name: a cursor or editing key, a function key with a modifier, Shift-Tab, a key without a
// name, and after ESC O the keys of the application keypad.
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
        model_(erase, utf8, bytes.size() + 1),
        split_(erase, utf8),
        byByte_(erase, utf8),
        alone_(erase, utf8) {
    // There are never more keys than bytes, and the model has room for all of them, so
    // nothing here grows while the heap is counted: it then holds only what the decoders
    // keep.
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
    require(split_.cursorShapeReported() == byByte_.cursorShapeReported() &&
                split_.attributeAnswers() == byByte_.attributeAnswers(),
            "a read took other answers out than the same bytes one at a time", fed_);
    if (timeout) expire();
    if (takeOut) compareSplit();
    if (discard) clear();
  }

  // The rest in one read; then the timeout passes and the keys are compared.
  void finish() { step(bytes_.size() - fed_, true, true, false); }

 private:
  void feedOneByte(std::size_t at) {
    key_model::Outcomes expected;
    model_.take(static_cast<std::uint8_t>(bytes_[at]), expected);
    byByte_.feed(bytes_.substr(at, 1));
    if (expected.shape) shape_ = expected.shape;
    if (expected.attributes) ++attributeAnswers_;
    require(byByte_.cursorShapeReported() == shape_, "a report of the cursor's shape misread", at);
    require(byByte_.attributeAnswers() == attributeAnswers_, "an answer to DA1 miscounted", at);
    const std::size_t first = byteKeys_.size();
    takeKeys(byByte_, byteKeys_);
    require(byByte_.waitingForMore() == model_.holding(),
            model_.holding() ? "a byte that continues a key was not held"
                             : "bytes are held that cannot become a key",
            at);
    if (expected.count == 1 && expected.items[0].open)
      checkOpen(expected.items[0], first, at);
    else
      checkKeys(expected, first, at, "a key from nothing", "a byte lost",
                "a byte gave the wrong key");
  }

  // A sequence of a form the key list leaves open: one key at most, of the kinds sequences
  // give, and the same key when the same bytes come alone.
  void checkOpen(const key_model::Outcome& open, std::size_t first, std::size_t at) {
    const std::size_t count = byteKeys_.size() - first;
    require(count <= 1, "a sequence gave more than one key", at);
    if (count == 1)
      require(sequenceMayName(byteKeys_[first], open.singleShift, open.alt),
              "a sequence gave a key that no sequence names", at);
    alone_.clear();
    alone_.feed(bytes_.substr(open.from, open.to - open.from));
    scratch_.clear();
    takeKeys(alone_, scratch_);
    require(!alone_.waitingForMore(), "a complete sequence alone is still held", at);
    require(scratch_.size() == count && (count == 0 || scratch_[0] == byteKeys_[first]),
            "a sequence gave another key after other bytes than alone", at);
  }

  // The keys decoded from `first` on are the model's, in its order.
  void checkKeys(const key_model::Outcomes& expected, std::size_t first, std::size_t at,
                 const char* more, const char* fewer, const char* other) {
    require(expected.count <= 3, "the model gave more than three outcomes at once", at);
    const std::size_t count = byteKeys_.size() - first;
    const auto wanted = static_cast<std::size_t>(expected.count);
    require(count == wanted, count > wanted ? more : fewer, at);
    for (std::size_t i = 0; i < count; ++i) {
      require(!expected.items[i].open, "the model mixed an open sequence with other keys", at);
      require(byteKeys_[first + i] == expected.items[i].key, other, at);
    }
  }

  void expire() {
    key_model::Outcomes expected;
    model_.expire(expected);
    byByte_.expireEscape();
    split_.expireEscape();
    const std::size_t first = byteKeys_.size();
    takeKeys(byByte_, byteKeys_);
    checkKeys(expected, first, fed_, "a timeout gave a key from nothing",
              "a timeout lost a held byte", "a timeout gave the wrong key");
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
    model_.forget();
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
  key_model::KeyGrammar model_;
  KeyDecoder split_;   // fed the reads the input chooses
  KeyDecoder byByte_;  // fed the same bytes one at a time, checked against the model
  KeyDecoder alone_;   // fed each complete sequence alone
  std::vector<Key> splitKeys_;
  std::vector<Key> byteKeys_;
  std::vector<Key> scratch_;
  std::optional<std::uint8_t> shape_;  // what the model says the terminal has answered
  std::size_t attributeAnswers_ = 0;
#ifdef QUENTALE_FUZZ_COUNTS_HEAP
  std::size_t heapAtStart_ = 0;
#endif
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
