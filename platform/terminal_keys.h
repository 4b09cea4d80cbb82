// Keys from the keyboard: bytes read from the raw terminal, decoded, with the lone-Esc
// timeout, an interrupt signal taken as a break, and repaints after a resume or resize; and
// the question of the cursor's shape, whose answers come among the keys.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "terminal/key_decoder.h"
#include "terminal/key_source.h"
#include "platform/terminal.h"

namespace quentale {

class TerminalKeys : public KeySource {
 public:
  // `utf8`: the keyboard sends characters outside ASCII in UTF-8.
  TerminalKeys(Terminal& terminal, bool utf8);

  // Called after a resume or a resize, to paint the screen again.
  void onRepaint(std::function<void()> repaint) { repaint_ = std::move(repaint); }

  // Asks the terminal the shape of its cursor: DECRQSS for DECSCUSR, then DA1, which every
  // terminal answers, so that one that does not know the first question is known by the
  // answer to the second. Waits for that answer, for the Esc wait at most; keys typed
  // meanwhile are kept, in their order. The shape reported, now or in an answer that comes
  // later, goes to `reported` (as DECSCUSR numbers it, 0 to 6). Nothing is asked unless the
  // keyboard is the screen's terminal, nor of the Linux console (`term` is TERM), which has
  // no control strings (it would show the question's text) and no DECSCUSR.
  using ShapeReported = std::function<void(std::uint8_t)>;
  void askCursorShape(std::string_view term, ShapeReported reported);

  bool keyWaiting() override;
  std::optional<Key> readKey() override;
  void discardTypeAhead() override;

 private:
  void readSignals();
  // Reads what the terminal holds; waits up to `timeoutMs` (-1: for ever, 0: not at all)
  // for something. False when the keyboard is gone.
  bool pump(int timeoutMs);
  // One read of what the keyboard holds, decoded, and a new report of the cursor's shape
  // passed on.
  void readKeyboard();
  void passOnCursorShape();

  Terminal& terminal_;
  KeyDecoder decoder_;  // and the keys it has decoded, waiting to be read
  bool interrupted_ = false;
  bool ended_ = false;
  std::function<void()> repaint_;
  ShapeReported shapeReported_;
  std::optional<std::uint8_t> shapePassedOn_;
};

}  // namespace quentale
