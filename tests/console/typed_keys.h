// A key source for tests: the keys of a typed text, all waiting from the start, with
// counts of how often keys were read and the type-ahead dropped.
#pragma once

#include <deque>
#include <string>

#include "platform/key_source.h"

namespace quentale::testing {

class TypedKeys : public KeySource {
 public:
  explicit TypedKeys(const std::string& typed) {
    for (char c : typed) keys_.push_back(Key::character(static_cast<std::uint8_t>(c)));
  }
  bool keyWaiting() override { return !keys_.empty(); }
  std::optional<Key> readKey() override {
    ++reads;
    if (keys_.empty()) return std::nullopt;
    Key key = keys_.front();
    keys_.pop_front();
    return key;
  }
  void discardTypeAhead() override {
    ++discards;
    keys_.clear();
  }

  int reads = 0;
  int discards = 0;

 private:
  std::deque<Key> keys_;
};

}  // namespace quentale::testing
