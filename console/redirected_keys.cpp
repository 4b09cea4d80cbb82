// Keys read from redirected standard input, one byte each, CR LF and lone LF as Enter.
#include "console/redirected_keys.h"

#include <algorithm>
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

std::optional<std::string_view> RedirectedKeys::readStoredLine() {
  if (held_) return std::nullopt;
  const std::span<const std::uint8_t> bytes = input_.bufferedBytes();
  // The line feed of a CR LF that began in the last read.
  const std::size_t start = afterCarriageReturn_ && !bytes.empty() && bytes[0] == kLineFeed;
  const std::size_t limit = std::min(bytes.size(), start + kMaxLineLength + 1);
  for (std::size_t end = start; end < limit; ++end) {
    const std::uint8_t byte = bytes[end];
    if (byte >= 32) continue;
    if (byte != kCarriageReturn && byte != kLineFeed) return std::nullopt;
    input_.consumeBuffered(end + 1);
    afterCarriageReturn_ = byte == kCarriageReturn;
    return std::string_view(reinterpret_cast<const char*>(bytes.data()) + start, end - start);
  }
  return std::nullopt;
}

void RedirectedKeys::discardTypeAhead() {
  // Whatever comes after dropped bytes no longer follows the carriage return.
  if (held_ || input_.byteWaiting()) afterCarriageReturn_ = false;
  held_.reset();
  input_.discardWaiting();
}

}  // namespace quentale
