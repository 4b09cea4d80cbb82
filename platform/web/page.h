// The calls between the program and the page it runs on: the bytes for the page's terminal
// emulator, the bytes its keyboard sends, and waits that hand the browser its turn.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The page passes an object `page` among the module's options (see page.js), with:
//   write(bytes)        shows a Uint8Array of terminal output (UTF-8 and control sequences)
//   error(text)         says a line of text to the developer's console
//   keysWaiting()       true when the keyboard has sent bytes not yet taken
//   readKeys(most)      {bytes, keyEnds}: the bytes of the next key typed (or text pasted)
//                       as a Uint8Array, at most `most` of them, taken out of the page's
//                       queue; keyEnds is true when they reach the key's end
//   waitForKeys(ms)     a promise of true once bytes are waiting, or false after `ms`
//                       milliseconds without any (-1: no time limit; then false also when
//                       the terminal has changed size meanwhile)
//   size()              {rows, columns}: the terminal's cells now, as many as fit on the
//                       page, at most 25 by 80
//   takeResize()        true when the terminal's size is not the one the program last took
//                       (at the start, 25 by 80); the size counts as taken from then on
//   pause(ms)           a promise kept after `ms` milliseconds, during which the program
//                       writes nothing (keys typed meanwhile are kept)
// A wait unwinds the program's stack and lets the browser run until the promise is kept,
// so that typing, painting and timers go on meanwhile.
namespace quentale::page {

void write(std::string_view bytes);
void error(std::string_view text);
bool keysWaiting();
// The emulator sends each key's bytes (or a paste's) at once, and the page keeps them
// apart: unlike a terminal's, they tell where a key ends.
struct TypedBytes {
  std::string bytes;
  bool keyEnds;  // the last of them is the key's last byte
};
// The bytes of the next key, at most `most` of them, taken out of the page's queue.
TypedBytes readKeys(std::size_t most = 4096);
// Waits up to `timeoutMs` (-1: until bytes are typed or the terminal changes size) for
// typed bytes; true when some are waiting.
bool waitForKeys(int timeoutMs);
// The cells of the page's terminal now.
struct Size {
  int rows;
  int columns;
};
Size size();
// True once for each change of the terminal's size that the program has not yet taken
// (the program starts on 25 by 80, which the page may have made smaller already).
bool takeResize();
// Lets the page run for `milliseconds` (keys typed meanwhile are kept).
void sleep(int milliseconds);

}  // namespace quentale::page
