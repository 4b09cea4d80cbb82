// Reading a terminal in its own line mode, and its one unechoed key.
#include "platform/plain_lines.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace quentale {
namespace {

constexpr std::uint8_t kCtrlC = 3;
constexpr unsigned char kEscape = 0x1B;
// How long the rest of a key's escape sequence may take to follow its ESC.
constexpr int kSequenceMs = 50;

// Waits for the keyboard or a signal; false when the wait itself failed.
bool waitForInput(int timeoutMs, short& keyboardEvents) {
  pollfd waits[2] = {{STDIN_FILENO, POLLIN, 0}, {signalWakeDescriptor(), POLLIN, 0}};
  int ready = ::poll(waits, waits[1].fd >= 0 ? 2 : 1, timeoutMs);
  keyboardEvents = ready > 0 ? waits[0].revents : 0;
  return ready >= 0 || errno == EINTR;
}

class PlainLinesInput : public ByteInput {
 public:
  bool byteWaiting() override { return fill(false); }
  std::optional<std::uint8_t> readByte() override;
  void discardWaiting() override;

 private:
  bool fill(bool block);
  bool interrupted_ = false;
  bool ended_ = false;
  std::size_t next_ = 0;
  std::size_t size_ = 0;
  unsigned char buffer_[4096];
};

class UnechoedKey : public KeySource {
 public:
  explicit UnechoedKey(Terminal& terminal) : terminal_(terminal) {}
  bool keyWaiting() override;
  std::optional<Key> readKey() override;
  void discardTypeAhead() override;

 private:
  std::optional<Key> waitForKey();
  Terminal& terminal_;
};


bool PlainLinesInput::fill(bool block) {
  for (;;) {
    if (fetchPendingSignals().interrupt) interrupted_ = true;
    if (interrupted_ || next_ < size_) return true;
    if (ended_) return false;
    short events = 0;
    if (!waitForInput(block ? -1 : 0, events)) {
      ended_ = true;
      return false;
    }
    if (events & (POLLIN | POLLHUP | POLLERR)) {
      ssize_t got = ::read(STDIN_FILENO, buffer_, sizeof buffer_);
      if (got > 0) {
        next_ = 0;
        size_ = static_cast<std::size_t>(got);
      } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
        ended_ = true;  // the end of the input (Ctrl-D), or the terminal hung up
      }
    } else if (!block) {
      // Nothing typed; only a signal that woke the wait may still count.
      if (fetchPendingSignals().interrupt) interrupted_ = true;
      return interrupted_;
    }
  }
}

std::optional<std::uint8_t> PlainLinesInput::readByte() {
  if (!fill(true)) return std::nullopt;
  if (interrupted_) {
    interrupted_ = false;
    return kCtrlC;
  }
  return buffer_[next_++];
}

void PlainLinesInput::discardWaiting() {
  next_ = size_ = 0;
  ::tcflush(STDIN_FILENO, TCIFLUSH);
  fetchPendingSignals();
  dropPendingInterrupt();
  interrupted_ = false;
}

bool UnechoedKey::keyWaiting() {
  pollfd wait{STDIN_FILENO, POLLIN, 0};
  return ::poll(&wait, 1, 0) > 0;
}

std::optional<Key> UnechoedKey::readKey() {
  terminal_.enterKeyMode();
  std::optional<Key> key = waitForKey();
  terminal_.restore();
  return key;
}

std::optional<Key> UnechoedKey::waitForKey() {
  for (;;) {
    PendingSignals pending = fetchPendingSignals();
    // An interrupt from outside ends the wait as a key would.
    if (pending.interrupt) return Key{KeyName::CtrlBreak, 0};
    if (pending.resumed) terminal_.enterKeyMode();
    short events = 0;
    if (!waitForInput(-1, events)) return std::nullopt;
    if (!(events & (POLLIN | POLLHUP | POLLERR))) continue;
    unsigned char bytes[64];
    ssize_t got = ::read(STDIN_FILENO, bytes, sizeof bytes);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) return std::nullopt;
    // A key that sends a sequence is consumed whole, so that none of it reaches the shell.
    if (got == 1 && bytes[0] == kEscape) {
      pollfd rest{STDIN_FILENO, POLLIN, 0};
      unsigned char more[64];
      if (::poll(&rest, 1, kSequenceMs) > 0) {
        [[maybe_unused]] ssize_t ignored = ::read(STDIN_FILENO, more, sizeof more);
      }
    }
    return Key::character(bytes[0]);
  }
}

void UnechoedKey::discardTypeAhead() {
  ::tcflush(STDIN_FILENO, TCIFLUSH);
  fetchPendingSignals();
  dropPendingInterrupt();
}

}  // namespace

std::unique_ptr<ByteInput> openPlainLinesInput() {
  return std::make_unique<PlainLinesInput>();
}

std::unique_ptr<KeySource> openUnechoedKey(Terminal& terminal) {
  return std::make_unique<UnechoedKey>(terminal);
}

}  // namespace quentale
