// Plain lines, for a terminal that cannot place its cursor ("dumb"): the dialogue is written
// to it as lines, the answers are typed with the terminal's own line editing and echo, and
// the program reads each finished line as bytes. Only the key prompt's one key is read in a
// mode of the program's own, for that read alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/byte_streams.h"
#include "platform/key_source.h"
#include "platform/terminal.h"

namespace quentale {

// `term` (the value of TERM, empty when it is not set) names a terminal that can place its
// cursor. "dumb" cannot; nor can an empty or missing name be trusted to: nothing is known of
// that terminal, and plain lines show on any.
inline bool placesCursor(std::string_view term) {
  return !term.empty() && term != "dumb";
}

// The lines typed at the keyboard of a terminal opened with Terminal::openForPlainLines. An
// interrupt (the terminal's Ctrl-C) arrives as the byte 3, ahead of anything read before
// it; the line being typed when it came is dropped by the terminal.
class PlainLinesInput : public ByteInput {
 public:
  bool byteWaiting() override { return fill(false); }
  std::optional<std::uint8_t> readByte() override;
  // Drops what has been read and what the terminal holds, and a pending interrupt.
  void discardWaiting() override;

 private:
  bool fill(bool block);
  bool interrupted_ = false;
  bool ended_ = false;
  std::size_t next_ = 0;
  std::size_t size_ = 0;
  unsigned char buffer_[4096];
};

// The key prompt's key on that terminal: one key, read without echo and without the
// terminal's signal keys (Ctrl-C is a key here, as on any terminal), with the terminal's
// settings restored right after.
class UnechoedKey : public KeySource {
 public:
  explicit UnechoedKey(Terminal& terminal) : terminal_(terminal) {}
  bool keyWaiting() override;
  std::optional<Key> readKey() override;
  void discardTypeAhead() override;

 private:
  std::optional<Key> waitForKey();
  Terminal& terminal_;
};

}  // namespace quentale
