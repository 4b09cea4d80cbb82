// The standard streams on the page: standard input is the bytes its keyboard sends,
// standard output goes to its terminal emulator and standard error to the developer's
// console. No other descriptor is open.
#include "platform/byte_streams.h"

#include <cerrno>
#include <cstring>

#include "platform/web/page.h"

namespace quentale {
namespace {

constexpr int kInput = 0;
constexpr int kOutput = 1;
constexpr int kError = 2;

}  // namespace

bool FdInput::fill(bool block) {
  if (next_ < size_) return true;
  if (ended_) return false;
  if (fd_ != kInput) {
    ended_ = true;
    return false;
  }
  if (!(block ? page::waitForKeys(-1) : page::keysWaiting())) return false;
  // What does not fit stays in the page's queue for the next fill.
  std::string bytes = page::takeKeys(sizeof buffer_).bytes;
  std::memcpy(buffer_, bytes.data(), bytes.size());
  next_ = 0;
  size_ = bytes.size();
  return size_ > 0;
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
  if (failed_ || pending_.empty()) return;
  if (fd_ == kOutput) {
    page::write(pending_);
  } else if (fd_ == kError) {
    page::error(pending_);
  } else {
    failed_ = true;
    pending_.clear();
    throw OutputFailure(EBADF);
  }
  pending_.clear();
}

// Standard input and output are the page's terminal.
bool isRedirected(int fd) {
  return fd != kInput && fd != kOutput;
}

}  // namespace quentale
