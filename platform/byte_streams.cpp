// Byte streams over file descriptors (the ones over memory are in the header).
#include "platform/byte_streams.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace quentale {
namespace {

// A descriptor handed over with O_NONBLOCK answers EAGAIN when it is not ready yet: wait
// until it is. Gives false when the wait itself fails.
bool waitUntilReady(int fd, short events) {
  pollfd descriptor{fd, events, 0};
  for (;;) {
    if (::poll(&descriptor, 1, -1) >= 0) return true;
    if (errno != EINTR) return false;
  }
}

bool notReadyYet(int error) {
  return error == EAGAIN || error == EWOULDBLOCK;
}

}  // namespace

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
  for (;;) {
    ssize_t got = ::read(fd_, buffer_, sizeof buffer_);
    if (got > 0) {
      next_ = 0;
      size_ = static_cast<std::size_t>(got);
      return true;
    }
    if (got < 0 && errno == EINTR) continue;
    // Not the end: the bytes are still to come.
    if (got < 0 && notReadyYet(errno)) {
      if (!block) return false;
      if (waitUntilReady(fd_, POLLIN)) continue;
    }
    ended_ = true;
    return false;
  }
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

FdOutput::~FdOutput() {
  try {
    flush();
  } catch (const OutputFailure&) {
  }
}

void FdOutput::flush() {
  std::size_t sent = 0;
  while (!failed_ && sent < pending_.size()) {
    ssize_t put = ::write(fd_, pending_.data() + sent, pending_.size() - sent);
    if (put > 0) {
      sent += static_cast<std::size_t>(put);
      continue;
    }
    if (put < 0 && errno == EINTR) continue;
    if (put < 0 && notReadyYet(errno) && waitUntilReady(fd_, POLLOUT)) continue;
    int error = put < 0 ? errno : EIO;  // a write that takes nothing will never take it
    failed_ = true;
    pending_.clear();
    throw OutputFailure(error);
  }
  pending_.clear();
}

bool isRedirected(int fd) {
  return ::isatty(fd) == 0;
}

}  // namespace quentale
