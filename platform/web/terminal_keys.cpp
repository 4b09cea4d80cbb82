// Keys from the page's keyboard: the bytes the terminal emulator sends for each key (xterm's
// sequences), decoded as a terminal's are. The page tells where each key's bytes end, so a
// lone Esc is known at once when its bytes end there; the timeout stays for the ESC that
// arrives alone all the same. Ctrl-C arrives as its byte, 3, which line entry takes as a
// break, as on a terminal in raw mode. A change of the page's size wakes a wait for keys, and
// the screen is painted again for it, as after a terminal's resize.
#include "platform/terminal_keys.h"

#include "platform/web/page.h"

namespace quentale {
namespace {

// How long a lone ESC waits for the rest of a sequence before it is the Esc key; the
// emulator sends a key's whole sequence at once, so this only has to outlast a turn of the
// browser's event loop.
constexpr int kEscapeTimeoutMs = 50;

}  // namespace

TerminalKeys::TerminalKeys(Terminal& terminal, bool utf8)
    : terminal_(terminal), decoder_(terminal.eraseCharacter(), utf8) {}

bool TerminalKeys::pump(int timeoutMs) {
  bool typed = timeoutMs == 0 ? page::keysWaiting() : page::waitForKeys(timeoutMs);
  if (page::takeResize() && repaint_) repaint_();
  // Only a wait that ran its time out ends a held Esc, as on a terminal; and so does the
  // end of a key's bytes, which the page tells: Esc typed just before another key is the
  // Esc key, not Alt with that key.
  bool ended = !typed && timeoutMs > 0;
  if (typed) {
    page::TypedBytes bytes = page::readKeys();
    decoder_.feed(bytes.bytes);
    ended = bytes.keyEnds;
  }
  if (ended && decoder_.waitingForMore()) decoder_.expireEscape();
  return true;
}

bool TerminalKeys::keyWaiting() {
  if (decoder_.hasKey()) return true;
  pump(0);
  return decoder_.hasKey();
}

std::optional<Key> TerminalKeys::readKey() {
  while (!decoder_.hasKey()) pump(decoder_.waitingForMore() ? kEscapeTimeoutMs : -1);
  return decoder_.next();
}

// The page has no shell to give the cursor's shape back to: nothing is asked.
void TerminalKeys::askCursorShape(std::string_view, ShapeReported) {}

void TerminalKeys::discardTypeAhead() {
  while (page::keysWaiting()) page::readKeys();
  decoder_.clear();
}

}  // namespace quentale
