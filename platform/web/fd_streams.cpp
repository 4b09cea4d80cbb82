// The standard streams on the page: standard input is the bytes its keyboard sends,
// standard output goes to its terminal emulator and standard error to the developer's
// console. No other descriptor is open.
#include "platform/fd_streams.h"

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
  if (!bufferedBytes().empty()) return true;
  if (ended_) return false;
  if (fd_ != kInput) {
    ended_ = true;
    return false;
  }
  if (!(block ? page::waitForKeys(-1) : page::keysWaiting())) return false;
  // What does not fit stays in the page's queue for the next fill.
  std::string bytes = page::readKeys(kCapacity).bytes;
  std::memcpy(buffer_.get(), bytes.data(), bytes.size());
  setBuffered(buffer_.get(), buffer_.get() + bytes.size());
  return !bytes.empty();
}

// Standard output goes to the terminal, standard error to the console; any other
// descriptor fails, and after that nothing more is sent and no free space is set.
void FdOutput::send(const char* bytes, std::size_t size) {
  if (failed_ || size == 0) return;
  if (fd_ == kOutput) {
    page::write({bytes, size});
  } else if (fd_ == kError) {
    page::error({bytes, size});
  } else {
    failed_ = true;
    setFreeSpace(buffer_.get(), buffer_.get());
    throw OutputFailure(EBADF);
  }
}

// Standard input and output are the page's terminal.
bool isRedirected(int fd) {
  return fd != kInput && fd != kOutput;
}

}  // namespace quentale
