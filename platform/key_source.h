// Where line entry and the key prompt get their keys: the keyboard or redirected input.
#pragma once

#include <optional>
#include <string_view>

#include "platform/key.h"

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
  // A whole line already waiting whose keys would each store their own character code,
  // taken at once with the Enter that ends it: its codes, valid until the next read. None
  // when the next keys must be read one by one (a key of another kind, a line too long for
  // line entry, or one not all arrived yet); nothing is taken then.
  virtual std::optional<std::string_view> takeStoredLine() { return std::nullopt; }
};

}  // namespace quentale
