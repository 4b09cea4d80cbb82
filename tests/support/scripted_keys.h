// A key source for tests and fuzz targets: keys in the order typed, each on its own or a
// batch typed ahead together, with counts of how often keys were read and the type-ahead
// dropped, and a check that can run before each key is read.
#pragma once

#include <deque>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "terminal/key_source.h"

namespace quentale::test_support {

// A pause in the script marks a moment when no key is waiting, so the keys between two
// pauses model keys typed ahead of the reader.
class ScriptedKeys : public KeySource {
 public:
  ScriptedKeys() = default;
  // The keys of `typedAhead`, all waiting from the start.
  explicit ScriptedKeys(std::string_view typedAhead) { ahead(typedAhead); }

  bool keyWaiting() override { return !script_.empty() && script_.front().has_value(); }
  std::optional<Key> readKey() override {
    ++reads;
    if (onRead_) onRead_();
    while (!script_.empty() && !script_.front()) script_.pop_front();
    if (script_.empty()) return std::nullopt;
    Key key = *script_.front();
    script_.pop_front();
    return key;
  }
  void discardTypeAhead() override {
    ++discards;
    while (keyWaiting()) script_.pop_front();
  }

  // Each key on its own: nothing else is waiting when it is read.
  ScriptedKeys& typed(std::string_view text) {
    for (char c : text) press(Key::character(static_cast<std::uint8_t>(c)));
    return *this;
  }
  ScriptedKeys& press(Key key) {
    script_.push_back(key);
    script_.push_back(std::nullopt);
    return *this;
  }
  ScriptedKeys& press(KeyName name, std::uint8_t code = 0) { return press(Key{name, code}); }
  // Typed ahead: all of these wait together; the pause comes after the last.
  ScriptedKeys& ahead(std::string_view text) {
    for (char c : text) script_.push_back(Key::character(static_cast<std::uint8_t>(c)));
    script_.push_back(std::nullopt);
    return *this;
  }
  ScriptedKeys& aheadKeys(std::initializer_list<Key> keys) {
    for (Key key : keys) script_.push_back(key);
    script_.push_back(std::nullopt);
    return *this;
  }
  // One key that waits with the next; pause() ends the batch.
  ScriptedKeys& ahead(Key key) {
    script_.push_back(key);
    return *this;
  }
  ScriptedKeys& pause() {
    script_.push_back(std::nullopt);
    return *this;
  }

  // Runs `check` each time a key is asked for, before it is handed out.
  void onRead(std::function<void()> check) { onRead_ = std::move(check); }
  // Every key has been read, and the end of the keys seen.
  bool ended() const { return script_.empty(); }

  int reads = 0;
  int discards = 0;

 private:
  std::deque<std::optional<Key>> script_;
  std::function<void()> onRead_;
};

}  // namespace quentale::test_support
