// The page's terminal: 80 x 25 cells at the start, as many of them later as fit on the page
// (fewer on a small screen), a keyboard that sends each key as it is typed, and no signals.
// Its settings never change, so restoring it is only sending the bytes that leave the
// screen as the program found it.
#include "platform/terminal.h"

#include <string>

#include "platform/web/page.h"

namespace quentale {
namespace {

// The bytes that restore the screen, for a terminal torn down before it was restored.
std::string restoreBytes;

}  // namespace

std::unique_ptr<Terminal> Terminal::open(Streams streams, ByteOutput& standardOutput) {
  if (!streams.inputIsTerminal && !streams.outputIsTerminal) throw TerminalSetUpFailure{};
  return std::unique_ptr<Terminal>(
      new Terminal(ScreenOn::StandardOutput, streams.inputIsTerminal, standardOutput));
}

// The page's terminal always places its cursor: plain lines are never asked of it.
std::unique_ptr<Terminal> Terminal::openForPlainLines(ByteOutput&) {
  throw TerminalSetUpFailure{};
}

Terminal::Terminal(ScreenOn, bool keyboard, ByteOutput& standardOutput)
    : keyboard_(keyboard), output_(&standardOutput) {
  size_ = {25, 80};
}

Terminal::~Terminal() {
  if (!restored_) output_->write(restoreBytes);
  output_->flush();
  restoreBytes.clear();
}

// The program keeps the screen it started with; a page that holds fewer cells shows a window
// onto it.
TerminalSize Terminal::currentSize() const {
  const page::Size now = page::size();
  return {now.rows, now.columns};
}

bool Terminal::enterRawMode() {
  return true;
}
void Terminal::enterKeyMode() {}

void Terminal::restore() {
  output_->flush();
  restored_ = true;
}

void Terminal::keepRestoreBytes(std::string_view bytes) {
  restoreBytes = bytes;
}

// No signals reach the program on the page: Ctrl-C comes as a key (see terminal_keys.cpp).
PendingSignals fetchPendingSignals() {
  return {};
}
void dropPendingInterrupt() {}
int signalWakeDescriptor() {
  return -1;
}

}  // namespace quentale
