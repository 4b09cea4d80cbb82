// Where line entry and the key prompt get their keys: the keyboard or redirected input.
#pragma once

#include <optional>

#include "terminal/key.h"

namespace quentale {

class KeySource {
 public:
  virtual ~KeySource() = default;
  // A key can be read without waiting.
  virtual bool keyWaiting() = 0;
  // The next key, waiting for it if need be; empty when the input has ended.
  virtual std::optional<Key> readKey() = 0;
  // Drops every key typed ahead.
  virtual void discardTypeAhead() = 0;
};

}  // namespace quentale
