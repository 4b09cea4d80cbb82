// Keys from the page's keyboard: the bytes the terminal emulator sends for each key (xterm's
// sequences), decoded as a terminal's are, with the lone-Esc timeout (which the end of
// each key's bytes makes needless here). Ctrl-C arrives as its byte, 3, which line entry
// takes as a break, as on a terminal in raw mode.
#include "platform/terminal_keys.h"

#include "platform/web/page.h"

namespace quentale {
namespace {

// How long a lone ESC waits for the rest of a sequence before it is the Esc key; the
// emulator sends a key's whole sequence at once, so this only has to outlast a turn of the
// browser's event loop.
constexpr int kEscapeTimeoutMs = 50;

}  // namespace

TerminalKeys::TerminalKeys(Terminal& terminal)
    : terminal_(terminal), decoder_(terminal.eraseCharacter(), terminal.utf8()) {}

bool TerminalKeys::pump(int timeoutMs) {
  bool typed = timeoutMs == 0 ? page::keysWaiting() : page::waitForKeys(timeoutMs);
  // Only a wait that ran its time out ends a held Esc, as on a terminal; and so does the
  // end of a key's bytes, which the page tells: Esc typed just before another key is the
  // Esc key, not Alt with that key.
  bool ended = !typed && timeoutMs > 0;
  if (typed) {
    page::TypedBytes bytes = page::takeKeys();
    decoder_.feed(bytes.bytes);
    ended = bytes.keyEnds;
  }
  while (auto key = decoder_.next()) keys_.push_back(*key);
  if (ended && decoder_.waitingForMore()) {
    decoder_.expireEscape();
    while (auto key = decoder_.next()) keys_.push_back(*key);
  }
  return true;
}

bool TerminalKeys::keyWaiting() {
  if (!keys_.empty()) return true;
  pump(0);
  return !keys_.empty();
}

std::optional<Key> TerminalKeys::readKey() {
  while (keys_.empty()) pump(decoder_.waitingForMore() ? kEscapeTimeoutMs : -1);
  Key key = keys_.front();
  keys_.pop_front();
  return key;
}

void TerminalKeys::discardTypeAhead() {
  while (page::keysWaiting()) page::takeKeys();
  decoder_.clear();
  keys_.clear();
}

}  // namespace quentale
