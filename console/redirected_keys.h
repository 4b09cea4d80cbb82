// Keys read from redirected standard input: each byte is the key with that character
// code, with the line ends of text files mended so that every line is one Enter.
#pragma once

#include <cstdint>
#include <optional>

#include "console/line_entry.h"
#include "terminal/byte_streams.h"
#include "terminal/key_source.h"

namespace quentale {

// Byte 0 becomes a stored code 254 and byte 253 is stored as it is (the keyboard's 253 is
// ignored). A carriage return is Enter; a line feed directly after one is dropped, so
// CR LF ends one line; any other line feed is Enter too, so Unix text files read line by
// line. Every other byte is the key of that character code, Ctrl-C (3) included.
class RedirectedKeys final : public KeySource, public StoredLines {
 public:
  explicit RedirectedKeys(ByteInput& input) : input_(input) {}

  bool keyWaiting() override;
  std::optional<Key> readKey() override;
  void discardTypeAhead() override;
  // A line of bytes 32 to 255 (each the key of its own code, which line entry stores), at
  // most the longest line, already in the input's buffer and ended by a CR or LF there.
  std::optional<std::string_view> readStoredLine() override;

 private:
  ByteInput& input_;
  // A byte keyWaiting had to read to look past a dropped line feed; it comes next.
  std::optional<std::uint8_t> held_;
  // The last byte handed out was a carriage return: a line feed now is dropped.
  bool afterCarriageReturn_ = false;
};

}  // namespace quentale
