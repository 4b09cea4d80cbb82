// The display on a real terminal: the renderer's output to the terminal, with the
// leave bytes kept up to date for the signal handlers, and the modes put back at the end.
#pragma once

#include "platform/frame.h"
#include "platform/renderer.h"
#include "platform/terminal.h"

namespace quentale {

class TerminalDisplay : public Display {
 public:
  // `writtenBefore`: something was written on the terminal before the first frame.
  TerminalDisplay(Terminal& terminal, bool writtenBefore);

  void present(const Frame& frame) override;
  void cleared(const Frame& frame, std::uint8_t attribute) override;
  void scrolled(const Frame& frame, std::uint8_t attribute) override;
  void bell() override { renderer_.bell(); }
  void flush() override;
  void repaint(const Frame& frame) override;
  void leave(const Frame& frame) override;

 private:
  void keepLeaveSequence(const Frame& frame);
  Terminal& terminal_;
  Renderer renderer_;
};

}  // namespace quentale
