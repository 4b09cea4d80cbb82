// The terminal the screen is shown on: which descriptor it is, its size, its modes, and
// the signals that must restore it. Raw mode and the saved settings live here alone.
// Setting the terminal up either succeeds whole or throws with nothing of it left;
// restoring it runs every step, whatever became of the ones before.
#pragma once

#include <memory>
#include <string_view>

#include "platform/fd_streams.h"

namespace quentale {

struct TerminalSize {
  int rows = 25;
  int columns = 80;
};

// A step of setting the terminal up failed (the system refused a descriptor, a signal
// handler, the terminal's settings or its raw mode); what the steps before it did is undone.
struct TerminalSetUpFailure {};

class Terminal {
 public:
  // For a process one of whose streams is a terminal. The screen is standard output when it
  // is a terminal, otherwise standard input's terminal. Throws TerminalSetUpFailure when it
  // cannot be set up (or neither stream is a terminal). `standardOutput` is the one
  // writer of standard output: a screen there is written through it, so that what the
  // program wrote before (or writes besides) keeps its order with the screen.
  struct Streams {
    bool inputIsTerminal = false;
    bool outputIsTerminal = false;
  };
  static std::unique_ptr<Terminal> open(Streams streams, ByteOutput& standardOutput);
  // Standard input's terminal left in its own line mode, for plain lines: nothing is shown on
  // it, its settings are kept to be restored, and an interrupt is a break request. Throws
  // TerminalSetUpFailure when it cannot be set up.
  static std::unique_ptr<Terminal> openForPlainLines(ByteOutput& standardOutput);
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  ByteOutput& output() { return *output_; }
  // The size found at start-up; the console keeps it for the whole run.
  TerminalSize size() const { return size_; }
  // The size now (after a resize), or the start-up size when it cannot be read.
  TerminalSize currentSize() const;
  // The erase character of the keyboard's settings (usually 127).
  unsigned char eraseCharacter() const { return erase_; }
  // The keys are read from this terminal: standard input is it.
  bool hasKeyboard() const { return keyboard_; }
  // The screen is the keyboard's terminal: what the screen is asked, it answers on the
  // keyboard's input.
  bool screenIsKeyboard() const { return screenIsKeyboard_; }
  // The settings found at start-up turned a typed CR into LF (keys typed before raw mode
  // was entered arrive that way).
  bool typedReturnsTranslated() const { return keyboard_ && typedReturnsTranslated_; }

  // Raw mode on the keyboard, and no output processing on a screen that is another
  // terminal: at set-up, and again after a stop and resume. A terminal that refuses keeps
  // the modes it has (its keys come as it sends them until the next resume tries again);
  // false then.
  bool enterRawMode();
  // The mode for reading one key from a terminal in line mode: no line editing, no echo,
  // no signal keys; restore() puts the settings back. A terminal that refuses stays in line
  // mode, and the key comes with the line it ends.
  void enterKeyMode();
  // Puts back the settings found at start-up; safe to call more than once. The screen is
  // the shell's again from then on. A terminal destroyed before (on the way out after a
  // failed write) restores it itself, with the restore bytes. The settings are put back
  // even when the bytes before them cannot be sent (the OutputFailure goes on after).
  void restore();
  // The bytes that restore the screen, kept ready for a signal handler.
  void keepRestoreBytes(std::string_view bytes);

 private:
  enum class ScreenOn { StandardOutput, KeyboardTerminal, Nothing };
  Terminal(ScreenOn screen, bool keyboard, ByteOutput& standardOutput);
  // The steps of setting up, in order; the first that fails throws.
  void setUp(ScreenOn screen);
  // Undoes whatever the steps did, in reverse; for the end and for a failed set-up alike.
  void restoreAll();
  void restoreModes();

  int screenFd_ = -1;
  bool ownsScreenFd_ = false;  // opened by name, closed here
  bool keyboard_;
  bool screenIsKeyboard_ = false;
  std::unique_ptr<FdOutput> ownOutput_;  // for a screen that is not standard output
  ByteOutput* output_;
  TerminalSize size_;
  unsigned char erase_ = 127;
  bool typedReturnsTranslated_ = false;
  bool keyboardModesChanged_ = false;  // and not restored yet
  bool restored_ = false;
};

// Signals seen since the last look, set by the handlers and read by the key loop.
struct PendingSignals {
  bool interrupt = false;  // SIGINT: a break request
  bool resumed = false;    // SIGCONT after a stop: take raw mode again, repaint
  bool resized = false;    // SIGWINCH: repaint
};
PendingSignals fetchPendingSignals();
// Drops a pending interrupt (keys typed ahead are being discarded).
void dropPendingInterrupt();
// A descriptor that becomes readable when a signal arrives, to wake a wait for a key.
int signalWakeDescriptor();

}  // namespace quentale
