// The page's terminal places its cursor, so its dialogue is never shown in plain lines: the
// page's terminal cannot be opened for them, and these are never asked for.
#include "platform/plain_lines.h"

namespace quentale {

std::unique_ptr<ByteInput> openPlainLinesInput() {
  throw TerminalSetUpFailure{};
}

std::unique_ptr<KeySource> openUnechoedKey(Terminal&) {
  throw TerminalSetUpFailure{};
}

}  // namespace quentale
