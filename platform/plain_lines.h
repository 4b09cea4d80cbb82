// Plain lines, for a terminal that cannot place its cursor ("dumb"): the dialogue is written
// to it as lines, the answers are typed with the terminal's own line editing and echo, and
// the program reads each finished line as bytes. Only the key prompt's one key is read in a
// mode of the program's own, for that read alone.
#pragma once

#include <memory>
#include <string_view>

#include "terminal/byte_streams.h"
#include "terminal/key_source.h"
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
// it; the line being typed when it came is dropped by the terminal. Discarding what waits
// drops what has been read and what the terminal holds, and a pending interrupt.
std::unique_ptr<ByteInput> openPlainLinesInput();

// The key prompt's key on that terminal: one key, read without echo and without the
// terminal's signal keys (Ctrl-C is a key here, as on any terminal), with the terminal's
// settings restored right after.
std::unique_ptr<KeySource> openUnechoedKey(Terminal& terminal);

}  // namespace quentale
