// Byte streams over file descriptors: filling the input's buffer and sending the output's
// (their buffering is in buffered_streams.cpp, the streams over memory in the header).
#include "platform/fd_streams.h"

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
  if (!bufferedBytes().empty()) return true;
  if (ended_) return false;
  if (!block) {
    pollfd descriptor{fd_, POLLIN, 0};
    int ready;
    do ready = ::poll(&descriptor, 1, 0);
    while (ready < 0 && errno == EINTR);
    if (ready <= 0) return false;
  }
  for (;;) {
    ssize_t got = ::read(fd_, buffer_.get(), kCapacity);
    if (got > 0) {
      setBuffered(buffer_.get(), buffer_.get() + got);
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

// After a failure nothing more is sent, and no free space is set: every later write comes here
// and is dropped.
void FdOutput::send(const char* bytes, std::size_t size) {
  std::size_t sent = 0;
  while (!failed_ && sent < size) {
    ssize_t put = ::write(fd_, bytes + sent, size - sent);
    if (put > 0) {
      sent += static_cast<std::size_t>(put);
      continue;
    }
    if (put < 0 && errno == EINTR) continue;
    if (put < 0 && notReadyYet(errno) && waitUntilReady(fd_, POLLOUT)) continue;
    int error = put < 0 ? errno : EIO;  // a write that takes nothing will never take it
    failed_ = true;
    setFreeSpace(buffer_.get(), buffer_.get());
    throw OutputFailure(error);
  }
}

bool isRedirected(int fd) {
  return ::isatty(fd) == 0;
}

}  // namespace quentale
