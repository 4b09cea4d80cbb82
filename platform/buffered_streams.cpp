// The buffering of the descriptor streams, the same on every platform; filling the input's
// buffer and sending the output's are each platform's own (byte_streams.cpp).
#include <cstring>

#include "platform/byte_streams.h"

namespace quentale {

bool FdInput::byteWaiting() {
  return fill(false);
}

std::optional<std::uint8_t> FdInput::readByte() {
  if (!fill(true)) return std::nullopt;
  const std::uint8_t byte = heldBytes().front();
  takeHeld(1);
  return byte;
}

void FdInput::discardWaiting() {
  while (fill(false)) takeHeld(heldBytes().size());
}

void FdOutput::write(std::string_view bytes) {
  if (failed_) return;
  char* const end = buffer_.get() + kCapacity;
  if (bytes.size() > static_cast<std::size_t>(end - room())) {
    flush();
    if (bytes.size() >= kCapacity) {
      send(bytes.data(), bytes.size());
      return;
    }
  }
  std::memcpy(room(), bytes.data(), bytes.size());
  lendRoom(room() + bytes.size(), end);
}

FdOutput::~FdOutput() {
  try {
    flush();
  } catch (const OutputFailure&) {
  }
}

void FdOutput::flush() {
  const std::size_t size = static_cast<std::size_t>(room() - buffer_.get());
  lendRoom(buffer_.get(), failed_ ? buffer_.get() : buffer_.get() + kCapacity);
  send(buffer_.get(), size);
}

}  // namespace quentale
