// Showing the screen on the terminal.
#include "platform/terminal_display.h"

namespace quentale {
namespace {

RendererOptions optionsFor(const Terminal& terminal, bool writtenBefore) {
  return {terminal.trueColor(), terminal.utf8(), terminal.size().columns, terminal.size().rows,
          writtenBefore};
}

}  // namespace

TerminalDisplay::TerminalDisplay(Terminal& terminal, bool writtenBefore)
    : terminal_(terminal), renderer_(terminal.output(), optionsFor(terminal, writtenBefore)) {}

void TerminalDisplay::keepLeaveSequence(const Frame& frame) {
  terminal_.setLeaveSequence(renderer_.leaveSequence(frame));
}

void TerminalDisplay::present(const Frame& frame) {
  renderer_.present(frame);
  keepLeaveSequence(frame);
}

void TerminalDisplay::cleared(const Frame& frame, std::uint8_t attribute) {
  renderer_.cleared(frame, attribute);
  keepLeaveSequence(frame);
}

void TerminalDisplay::scrolled(const Frame& frame, std::uint8_t attribute) {
  renderer_.scrolled(frame, attribute);
  keepLeaveSequence(frame);
}

void TerminalDisplay::flush() {
  renderer_.flush();
}

void TerminalDisplay::repaint(const Frame& frame) {
  // The screen keeps its size; the renderer must know the terminal's size now, to show a
  // window onto the screen when the terminal has become smaller.
  TerminalSize size = terminal_.currentSize();
  renderer_.setTerminalSize(size.rows, size.columns);
  renderer_.repaint(frame);
  keepLeaveSequence(frame);
}

void TerminalDisplay::leave(const Frame& frame) {
  renderer_.leave(frame);
  terminal_.restoreModes();
}

}  // namespace quentale
