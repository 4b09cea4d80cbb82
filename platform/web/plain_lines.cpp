// The page's terminal places its cursor, so its dialogue is never shown in plain lines: the
// line-mode keyboard and its unechoed key are never built here, and read nothing.
// The reader's buffer and flags are the POSIX reader's; the page has no use for them.
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wunused-private-field"
#include "platform/plain_lines.h"
#pragma clang diagnostic pop

namespace quentale {

bool PlainLinesInput::fill(bool) {
  return false;
}

std::optional<std::uint8_t> PlainLinesInput::readByte() {
  return std::nullopt;
}

void PlainLinesInput::discardWaiting() {}

bool UnechoedKey::keyWaiting() {
  return false;
}

std::optional<Key> UnechoedKey::readKey() {
  return std::nullopt;
}

void UnechoedKey::discardTypeAhead() {}

}  // namespace quentale
