// Byte streams over file descriptors and over memory.
#include "platform/byte_streams.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace quentale {

bool FdInput::fill(bool block) {
  if (next_ < size_) return true;
  if (ended_) return false;
  if (!block) {
    pollfd descriptor{fd_, POLLIN, 0};
    int ready;
    do ready = ::poll(&descriptor, 1, 0);
    while (ready < 0 && errno == EINTR);
    if (ready <= 0) return false;
  }
  ssize_t got;
  do got = ::read(fd_, buffer_, sizeof buffer_);
  while (got < 0 && errno == EINTR);
  if (got <= 0) {
    ended_ = true;
    return false;
  }
  next_ = 0;
  size_ = static_cast<std::size_t>(got);
  return true;
}

bool FdInput::byteWaiting() {
  return fill(false);
}

std::optional<std::uint8_t> FdInput::readByte() {
  if (!fill(true)) return std::nullopt;
  return buffer_[next_++];
}

void FdInput::discardWaiting() {
  while (fill(false)) next_ = size_;
}

void FdOutput::write(std::string_view bytes) {
  if (failed_) return;
  pending_.append(bytes);
  if (pending_.size() >= 4096) flush();
}

void FdOutput::flush() {
  std::size_t sent = 0;
  while (!failed_ && sent < pending_.size()) {
    ssize_t put = ::write(fd_, pending_.data() + sent, pending_.size() - sent);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0)
      failed_ = true;
    else
      sent += static_cast<std::size_t>(put);
  }
  pending_.clear();
}

std::optional<std::uint8_t> MemoryInput::readByte() {
  if (next_ >= bytes_.size()) return std::nullopt;
  return static_cast<std::uint8_t>(bytes_[next_++]);
}

bool isRedirected(int fd) {
  return ::isatty(fd) == 0;
}

}  // namespace quentale
