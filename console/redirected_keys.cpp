// Keys read from redirected standard input, one byte each, CR LF and lone LF as Enter.
#include "console/redirected_keys.h"

#include <utility>

namespace quentale {
namespace {

constexpr std::uint8_t kCarriageReturn = 13;
constexpr std::uint8_t kLineFeed = 10;

Key keyForByte(std::uint8_t byte) {
  switch (byte) {
    case 0:
      return {KeyName::Literal, 254};
    case 253:
      return {KeyName::Literal, 253};
    case kLineFeed:
      return Key::character(kCarriageReturn);
    default:
      return Key::character(byte);
  }
}

}  // namespace

bool RedirectedKeys::keyWaiting() {
  if (held_) return true;
  if (!input_.byteWaiting()) return false;
  if (!afterCarriageReturn_) return true;
  // The waiting byte may be the line feed of a CR LF, which is no key: look at it.
  std::optional<std::uint8_t> byte = input_.readByte();
  afterCarriageReturn_ = false;
  if (!byte) return false;
  if (*byte == kLineFeed) return input_.byteWaiting();
  held_ = byte;
  return true;
}

std::optional<Key> RedirectedKeys::readKey() {
  for (;;) {
    std::optional<std::uint8_t> byte =
        held_ ? std::exchange(held_, std::nullopt) : input_.readByte();
    if (!byte) return std::nullopt;
    bool followsCarriageReturn = std::exchange(afterCarriageReturn_, *byte == kCarriageReturn);
    if (*byte == kLineFeed && followsCarriageReturn) continue;
    return keyForByte(*byte);
  }
}

void RedirectedKeys::discardTypeAhead() {
  // Whatever comes after dropped bytes no longer follows the carriage return.
  if (held_ || input_.byteWaiting()) afterCarriageReturn_ = false;
  held_.reset();
  input_.discardWaiting();
}

}  // namespace quentale
