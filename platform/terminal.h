// The terminal the screen is shown on: which descriptor it is, its size, its modes, and
// the signals that must hand it back. Raw mode and the saved settings live here alone.
#pragma once

#include <termios.h>

#include <memory>
#include <string>

#include "platform/byte_streams.h"

namespace quentale {

struct TerminalSize {
  int rows = 25;
  int columns = 80;
};

class Terminal {
 public:
  // The screen is standard output when it is a terminal, otherwise standard input's
  // terminal when that is one; otherwise there is none and this gives null. Throws
  // std::runtime_error when a terminal is there but cannot be set up. `standardOutput` is
  // the one writer of standard output: a screen there is written through it, so that
  // what the program wrote before (or writes besides) keeps its order with the screen.
  static std::unique_ptr<Terminal> open(bool inputIsTerminal, bool outputIsTerminal,
                                        ByteOutput& standardOutput);
  // Standard input's terminal left in its own line mode, for a terminal that shows plain
  // lines: nothing is shown on it, its settings are kept to be put back, and an interrupt
  // is a break request. Throws std::runtime_error when it cannot be set up.
  static std::unique_ptr<Terminal> openForLines(ByteOutput& standardOutput);
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  ByteOutput& output() { return *output_; }
  // The size found at start-up; the console keeps it for the whole run.
  TerminalSize size() const { return size_; }
  // The size now (after a resize), or the start-up size when it cannot be read.
  TerminalSize currentSize() const;
  bool utf8() const { return utf8_; }
  bool trueColor() const { return trueColor_; }
  // The erase character of the keyboard's settings (usually 127).
  unsigned char eraseCharacter() const { return erase_; }
  // The keys are read from this terminal: standard input is it.
  bool hasKeyboard() const { return keyboard_; }
  // The settings found at start-up turned a typed CR into LF (keys typed before raw mode
  // was taken arrive that way).
  bool typedReturnsTranslated() const { return keyboard_ && (saved_.c_iflag & ICRNL) != 0; }

  // Takes raw mode on standard input again (after a stop and resume).
  void enterRawMode();
  // Takes the mode for reading one key from a terminal in line mode: no line editing, no
  // echo, no signal keys. restoreModes puts the settings back.
  void enterKeyMode();
  // Puts back the settings found at start-up; safe to call more than once. The screen is
  // handed back from then on. A terminal destroyed before (on the way out after a failed
  // write) hands it back itself with the leave bytes.
  void restoreModes();
  // The bytes that hand the screen back, kept ready for a signal handler.
  void setLeaveSequence(const std::string& bytes);

 private:
  Terminal(int screenFd, bool keyboard, ByteOutput& standardOutput, bool lineMode = false);
  int screenFd_;
  bool ownsScreenFd_ = false;
  bool keyboard_;
  std::unique_ptr<FdOutput> ownOutput_;  // for a screen that is not standard output
  ByteOutput* output_;
  TerminalSize size_;
  bool utf8_ = false;
  bool trueColor_ = false;
  unsigned char erase_ = 127;
  termios saved_{};
  bool rawTaken_ = false;
  bool handedBack_ = false;
};

// Signals seen since the last look, set by the handlers and read by the key loop.
struct PendingSignals {
  bool interrupt = false;  // SIGINT: a break request
  bool resumed = false;    // SIGCONT after a stop: take raw mode again, repaint
  bool resized = false;    // SIGWINCH: repaint
};
PendingSignals takePendingSignals();
// Drops a pending interrupt (keys typed ahead are being discarded).
void dropPendingInterrupt();
// A descriptor that becomes readable when a signal arrives, to wake a wait for a key.
int signalWakeDescriptor();

}  // namespace quentale
