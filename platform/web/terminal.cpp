// The page's terminal: 80 x 25 cells, UTF-8 and the exact palette, a keyboard that sends
// each key as it is typed, and no signals. Its settings never change, so handing it back
// is only sending the bytes that leave the screen as the program found it.
#include "platform/terminal.h"

namespace quentale {
namespace {

// The bytes that hand the screen back, for a terminal torn down before it was handed back.
std::string leaveBytes;

}  // namespace

std::unique_ptr<Terminal> Terminal::open(bool inputIsTerminal, bool outputIsTerminal,
                                         ByteOutput& standardOutput) {
  if (!inputIsTerminal && !outputIsTerminal) throw TerminalSetUpFailure{};
  return std::unique_ptr<Terminal>(
      new Terminal(ScreenOn::StandardOutput, inputIsTerminal, standardOutput));
}

// The page's terminal always places its cursor: plain lines are never asked of it.
std::unique_ptr<Terminal> Terminal::openForLines(ByteOutput&) {
  throw TerminalSetUpFailure{};
}

Terminal::Terminal(ScreenOn, bool keyboard, ByteOutput& standardOutput)
    : keyboard_(keyboard), output_(&standardOutput) {
  size_ = {25, 80};
  utf8_ = true;
  trueColor_ = true;
}

Terminal::~Terminal() {
  if (!handedBack_) output_->write(leaveBytes);
  output_->flush();
  leaveBytes.clear();
}

TerminalSize Terminal::currentSize() const {
  return size_;
}

void Terminal::enterRawMode() {}
void Terminal::enterKeyMode() {}

void Terminal::restoreModes() {
  output_->flush();
  handedBack_ = true;
}

void Terminal::setLeaveSequence(const std::string& bytes) {
  leaveBytes = bytes;
}

// No signals reach the program on the page: Ctrl-C comes as a key (see terminal_keys.cpp).
PendingSignals takePendingSignals() {
  return {};
}
void dropPendingInterrupt() {}
int signalWakeDescriptor() {
  return -1;
}

}  // namespace quentale
