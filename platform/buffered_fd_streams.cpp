// The buffering of the descriptor streams, the same on every platform; filling the input's
// buffer and sending the output's are each platform's own (byte_streams.cpp).
#include <cstring>

#include "platform/fd_streams.h"

namespace quentale {

bool FdInput::byteWaiting() {
  return fill(false);
}

std::optional<std::uint8_t> FdInput::readByte() {
  if (!fill(true)) return std::nullopt;
  const std::uint8_t byte = bufferedBytes().front();
  consumeBuffered(1);
  return byte;
}

// Taking the whole buffer each round makes the next fill look for new bytes; the loop ends when it
// finds none without waiting.
void FdInput::discardWaiting() {
  while (fill(false)) consumeBuffered(bufferedBytes().size());
}

void FdOutput::write(std::string_view bytes) {
  if (failed_) return;
  char* const end = buffer_.get() + kCapacity;
  // With 100 bytes held, 65500 more exceed the 65436 free: the held ones go out first, keeping the
  // order, then the new ones are copied.
  if (bytes.size() > static_cast<std::size_t>(end - freeSpace())) {
    flush();
    if (bytes.size() >= kCapacity) {
      send(bytes.data(), bytes.size());
      return;
    }
  }
  std::memcpy(freeSpace(), bytes.data(), bytes.size());
  setFreeSpace(freeSpace() + bytes.size(), end);
}

void FdOutput::writeAndFlush(std::string_view bytes) {
  if (freeSpace() != buffer_.get()) {
    write(bytes);
    flush();
    return;
  }
  send(bytes.data(), bytes.size());
}

FdOutput::~FdOutput() {
  try {
    flush();
  } catch (const OutputFailure&) {
  }
}

void FdOutput::flush() {
  const std::size_t size = static_cast<std::size_t>(freeSpace() - buffer_.get());
  // Reset before sending, so if send throws, the destructor's flush finds nothing held. Once
  // failed_ is set, the empty space makes put fall through to write, which drops the bytes.
  setFreeSpace(buffer_.get(), failed_ ? buffer_.get() : buffer_.get() + kCapacity);
  send(buffer_.get(), size);
}

}  // namespace quentale
