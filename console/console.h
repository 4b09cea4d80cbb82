// The console as the statements see it: the screen, where keys come from, and where the
// line being typed is echoed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "console/line_entry.h"
#include "console/screen.h"
#include "terminal/key_source.h"

namespace quentale {

// Keys read for the console: before every wait for a key the screen is flushed, so that
// whatever is to be seen is shown while the user types.
class ScreenFlushingKeys : public KeySource {
 public:
  ScreenFlushingKeys(KeySource& keys, Screen& screen) : keys_(keys), screen_(screen) {}
  bool keyWaiting() override { return keys_.keyWaiting(); }
  std::optional<Key> readKey() override {
    if (!keys_.keyWaiting()) screen_.flush();
    return keys_.readKey();
  }
  void discardTypeAhead() override { keys_.discardTypeAhead(); }

 private:
  KeySource& keys_;
  Screen& screen_;
};

// How the console is made: which streams are redirected, the screen's size and where its
// cursor was found.
struct ConsoleOptions {
  bool inputRedirected = false;
  bool outputRedirected = false;
  ScreenGeometry geometry{};
  ScreenPosition cursorAtStart{1, 1};
  // With both streams redirected, where whole lines of answers can be read at once.
  StoredLines* storedLines = nullptr;
};

class Console {
 public:
  Console(ByteOutput& output, KeySource& keys, const ConsoleOptions& options)
      : screen_(output, options.outputRedirected, options.geometry, options.cursorAtStart),
        keys_(keys, screen_),
        promptKeys_(&keys_),
        storedLines_(options.storedLines),
        inputRedirected_(options.inputRedirected),
        outputRedirected_(options.outputRedirected) {}

  // Plain lines on a terminal that is both streams. The dialogue is written to it as to
  // redirected output, and the answers are read as bytes; the terminal's own line editing
  // shows each answer and its line end as it is typed, so neither is written again. Both
  // streams are still the console: the key prompt is shown, and reads `promptKeys`.
  struct PlainLines {
    KeySource& promptKeys;
  };
  Console(ByteOutput& output, KeySource& keys, PlainLines plain)
      : screen_(output, true),
        keys_(keys, screen_),
        promptKeys_(&plain.promptKeys),
        inputRedirected_(false),
        outputRedirected_(false),
        plainLines_(true) {}

  Screen& screen() { return screen_; }
  KeySource& keys() { return keys_; }
  // Where the key prompt at the end reads its key.
  KeySource& promptKeys() { return *promptKeys_; }
  bool inputRedirected() const { return inputRedirected_; }
  bool outputRedirected() const { return outputRedirected_; }

  // One edited line. It is echoed on the screen while either stream is the console; with
  // both redirected nothing is echoed while it is typed, and the finished line is written
  // once through the character writer, so a transcript reads like the screen. On plain
  // lines the terminal has shown it. The text stays valid until the next line or key is
  // read.
  std::string_view readLine() {
    // With both streams redirected, a line whose every key would just be stored is the same
    // line whether it is edited key by key or read whole; reading it whole is what keeps a
    // long stream of answers quick.
    if (storedLines_) {
      if (std::optional<std::string_view> stored = storedLines_->readStoredLine()) {
        screen_.writeText(*stored);
        return *stored;
      }
    }
    return editLine();
  }

 private:
  // Line entry key by key; kept apart from the short way, so that it stays short.
  [[gnu::noinline]] std::string_view editLine();
  std::string_view readPlainLine();

  Screen screen_;
  ScreenFlushingKeys keys_;
  KeySource* promptKeys_;
  StoredLines* storedLines_ = nullptr;
  bool inputRedirected_;
  bool outputRedirected_;
  bool plainLines_ = false;
  std::string line_;  // the last line read through line entry
};

}  // namespace quentale
