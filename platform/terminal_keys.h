// Keys from the keyboard: bytes read from the raw terminal, decoded, with the lone-Esc
// timeout, an interrupt signal taken as a break, and repaints after a resume or resize.
#pragma once

#include <functional>

#include "platform/key_decoder.h"
#include "platform/key_source.h"
#include "platform/terminal.h"

namespace quentale {

class TerminalKeys : public KeySource {
 public:
  // `utf8`: the keyboard sends characters outside ASCII in UTF-8.
  TerminalKeys(Terminal& terminal, bool utf8);

  // Called after a resume or a resize, to paint the screen again.
  void onRepaint(std::function<void()> repaint) { repaint_ = std::move(repaint); }

  bool keyWaiting() override;
  std::optional<Key> readKey() override;
  void discardTypeAhead() override;

 private:
  void readSignals();
  // Reads what the terminal holds; waits up to `timeoutMs` (-1: for ever, 0: not at all)
  // for something. False when the keyboard is gone.
  bool pump(int timeoutMs);

  Terminal& terminal_;
  KeyDecoder decoder_;  // and the keys it has decoded, waiting to be read
  bool interrupted_ = false;
  bool ended_ = false;
  std::function<void()> repaint_;
};

}  // namespace quentale
