// The console as the statements see it: the screen, where keys come from, and where the
// line being typed is echoed.
#pragma once

#include <string>

#include "console/screen.h"
#include "platform/key_source.h"

namespace quentale {

class Console {
 public:
  Console(ByteOutput& output, KeySource& keys, bool inputRedirected, bool outputRedirected,
          ScreenGeometry geometry = {}, ScreenPosition cursorAtStart = {1, 1})
      : screen_(output, outputRedirected, geometry, cursorAtStart),
        keys_(keys),
        inputRedirected_(inputRedirected) {}

  Screen& screen() { return screen_; }
  KeySource& keys() { return keys_; }
  bool inputRedirected() const { return inputRedirected_; }
  bool outputRedirected() const { return screen_.outputRedirected(); }

  // One edited line. It is echoed on the screen while either stream is the console; with
  // both redirected nothing is echoed while it is typed, and the finished line is written
  // once through the character writer, so a transcript reads like the screen.
  std::string readLine();

 private:
  Screen screen_;
  KeySource& keys_;
  bool inputRedirected_;
};

}  // namespace quentale
