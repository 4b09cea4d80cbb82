// The console as the statements see it: the screen, where keys come from, and where the
// line being typed is echoed.
#pragma once

#include <string>

#include "console/screen.h"
#include "platform/key_source.h"

namespace quentale {

// Keys read for the console: whatever is to be seen is shown before every wait for one.
class ShowingKeys : public KeySource {
 public:
  ShowingKeys(KeySource& keys, Screen& screen) : keys_(keys), screen_(screen) {}
  bool keyWaiting() override { return keys_.keyWaiting(); }
  std::optional<Key> readKey() override;
  void discardTypeAhead() override { keys_.discardTypeAhead(); }

 private:
  KeySource& keys_;
  Screen& screen_;
};

class Console {
 public:
  Console(ByteOutput& output, KeySource& keys, bool inputRedirected, bool outputRedirected,
          ScreenGeometry geometry = {}, ScreenPosition cursorAtStart = {1, 1})
      : screen_(output, outputRedirected, geometry, cursorAtStart),
        keys_(keys, screen_),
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
  ShowingKeys keys_;
  bool inputRedirected_;
};

}  // namespace quentale
