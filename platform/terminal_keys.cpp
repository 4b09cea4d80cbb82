// Reading and decoding the keyboard, and asking the terminal its cursor's shape.
#include "platform/terminal_keys.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <string_view>

namespace quentale {
namespace {

// How long a lone ESC waits for the rest of a sequence before it is the Esc key. ESC is
// both the Esc key and the first byte of every key sequence, and nothing else tells them
// apart. A terminal writes a whole sequence at once, so its bytes arrive together, or
// within a few milliseconds over a slow link; 50 ms covers that, and is still short
// enough that Esc (erase the line) feels immediate.
constexpr int kEscapeTimeoutMs = 50;

// DECRQSS for DECSCUSR (DCS $ q SP q ST), then DA1 (CSI c).
constexpr std::string_view kCursorShapeQuestion = "\x1bP$q q\x1b\\\x1b[c";

}  // namespace

TerminalKeys::TerminalKeys(Terminal& terminal, bool utf8)
    : terminal_(terminal), decoder_(terminal.eraseCharacter(), utf8) {
  // Keys typed before raw mode was taken went through the terminal's own line handling,
  // which turned each Enter into a line feed: give them back their carriage returns.
  if (!terminal.typedReturnsTranslated()) return;
  std::string early;
  char bytes[256];
  for (pollfd wait{STDIN_FILENO, POLLIN, 0}; ::poll(&wait, 1, 0) > 0 && (wait.revents & POLLIN);) {
    ssize_t got = ::read(STDIN_FILENO, bytes, sizeof bytes);
    if (got <= 0) break;
    early.append(bytes, static_cast<std::size_t>(got));
  }
  for (char& byte : early)
    if (byte == '\n') byte = '\r';
  decoder_.feed(early);
}

void TerminalKeys::readSignals() {
  PendingSignals pending = fetchPendingSignals();
  if (pending.interrupt) interrupted_ = true;
  if (pending.resumed) terminal_.enterRawMode();
  if ((pending.resumed || pending.resized) && repaint_) repaint_();
}

bool TerminalKeys::pump(int timeoutMs) {
  if (ended_) return false;
  pollfd waits[2] = {{STDIN_FILENO, POLLIN, 0}, {signalWakeDescriptor(), POLLIN, 0}};
  int ready = ::poll(waits, waits[1].fd >= 0 ? 2 : 1, timeoutMs);
  if (ready < 0) return errno == EINTR;
  // Only a wait that ran its time out ends a held Esc: a look without waiting (is a key
  // there?) must not cut an arrow key off from the rest of its bytes.
  if (ready == 0 && timeoutMs > 0 && decoder_.waitingForMore()) decoder_.expireEscape();
  if (waits[0].revents & (POLLIN | POLLHUP | POLLERR)) readKeyboard();
  return !ended_;
}

void TerminalKeys::readKeyboard() {
  char bytes[256];
  ssize_t got = ::read(STDIN_FILENO, bytes, sizeof bytes);
  if (got > 0) {
    decoder_.feed(std::string_view(bytes, static_cast<std::size_t>(got)));
  } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
    ended_ = true;  // the terminal hung up
  }
  passOnCursorShape();
}

void TerminalKeys::passOnCursorShape() {
  const std::optional<std::uint8_t> shape = decoder_.cursorShapeReported();
  if (shape && shape != shapePassedOn_ && shapeReported_) {
    shapePassedOn_ = shape;
    shapeReported_(*shape);
  }
}

// The wait watches the keyboard alone: a signal that comes meanwhile stays pending for the
// key loop, which is set up to act on it. Nor does the deadline end a held ESC, as the Esc
// wait would: it could cut off an answer that is still coming in.
void TerminalKeys::askCursorShape(std::string_view term, ShapeReported reported) {
  if (!terminal_.screenIsKeyboard() || term.starts_with("linux")) return;
  shapeReported_ = std::move(reported);
  try {
    terminal_.output().writeAndFlush(kCursorShapeQuestion);
  } catch (const OutputFailure&) {
    return;  // the screen's own first write fails as it would have without the question
  }
  passOnCursorShape();  // from keys typed before the question, if any
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kEscapeTimeoutMs);
  const std::size_t answered = decoder_.attributeAnswers();
  while (decoder_.attributeAnswers() == answered && !ended_) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return;
    pollfd wait{STDIN_FILENO, POLLIN, 0};
    int ready = ::poll(&wait, 1, static_cast<int>(left.count()));
    if (ready > 0) readKeyboard();  // a descriptor gone ends the keyboard there
    if (ready < 0 && errno != EINTR) return;
  }
}

bool TerminalKeys::keyWaiting() {
  readSignals();
  if (interrupted_ || decoder_.hasKey()) return true;
  pump(0);
  readSignals();
  return interrupted_ || decoder_.hasKey();
}

std::optional<Key> TerminalKeys::readKey() {
  for (;;) {
    readSignals();
    // An interrupt signal breaks in at once, ahead of keys typed before it.
    if (interrupted_) {
      interrupted_ = false;
      return Key{KeyName::CtrlBreak, 0};
    }
    if (std::optional<Key> key = decoder_.next()) return key;
    if (ended_) return std::nullopt;
    pump(decoder_.waitingForMore() ? kEscapeTimeoutMs : -1);
  }
}

void TerminalKeys::discardTypeAhead() {
  while (!ended_) {
    pollfd wait{STDIN_FILENO, POLLIN, 0};
    if (::poll(&wait, 1, 0) <= 0) break;
    char bytes[256];
    if (::read(STDIN_FILENO, bytes, sizeof bytes) <= 0) break;
  }
  ::tcflush(STDIN_FILENO, TCIFLUSH);
  decoder_.clear();
  readSignals();
  interrupted_ = false;
  dropPendingInterrupt();
}

}  // namespace quentale
