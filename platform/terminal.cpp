// Raw mode, size and signals of the terminal the screen is shown on. Signal handlers do
// only async-signal-safe work: they write the prepared restore bytes, put the settings
// back and re-raise, or set a flag and wake the key loop through a pipe. The set-up is a
// list of steps that each throw when the system refuses them, and restoreAll undoes them,
// after a failed set-up as at the end.
#include "platform/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/signal_default.h"

namespace quentale {
namespace {

// Everything a handler may touch, set up before the handlers are installed.
struct SignalState {
  int keyboardFd = -1;  // raw-mode descriptor, or -1
  termios keyboardSaved{};
  int screenFd = -1;
  int screenModesFd = -1;  // the screen's own settings, when it is another terminal
  termios screenSaved{};
  int wakePipe[2] = {-1, -1};
  // Two buffers for the restore bytes; `restoreIndex` names the complete one.
  char restore[2][512] = {};
  std::size_t restoreSize[2] = {0, 0};
  volatile std::sig_atomic_t restoreIndex = 0;
  volatile std::sig_atomic_t interrupt = 0;
  volatile std::sig_atomic_t resumed = 0;
  volatile std::sig_atomic_t resized = 0;
};

SignalState signals;

// The signals the terminal catches, and the disposition each had, restored at the end.
struct CaughtSignal {
  int signal;
  struct sigaction previous;
  bool caught;
};
CaughtSignal caughtSignals[] = {{SIGINT, {}, false},  {SIGTSTP, {}, false}, {SIGCONT, {}, false},
                                {SIGTERM, {}, false}, {SIGHUP, {}, false},  {SIGQUIT, {}, false},
                                {SIGWINCH, {}, false}};

// The flag of a handler that is used once; the constant is unsigned on some systems, the
// field it goes in an int.
constexpr int kResetHandler = static_cast<int>(SA_RESETHAND);

// tcsetattr, tried again when a signal cuts it short (TCSADRAIN waits for the output to
// drain). Async-signal-safe.
bool setModes(int fd, const termios& modes) {
  while (::tcsetattr(fd, TCSADRAIN, &modes) != 0)
    if (errno != EINTR) return false;
  return true;
}

void writeAll(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    ssize_t put = ::write(fd, bytes, size);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd ready{fd, POLLOUT, 0};  // a terminal handed over with O_NONBLOCK
      if (::poll(&ready, 1, -1) >= 0 || errno == EINTR) continue;
    }
    if (put <= 0) return;
    bytes += put;
    size -= static_cast<std::size_t>(put);
  }
}

void wake() {
  if (signals.wakePipe[1] >= 0) {
    int saved = errno;
    char byte = 0;
    [[maybe_unused]] ssize_t ignored = ::write(signals.wakePipe[1], &byte, 1);
    errno = saved;
  }
}

// Each step runs whatever became of the one before; a handler can do nothing more about a
// step that fails.
void restoreFromHandler() {
  int index = signals.restoreIndex;
  if (signals.screenFd >= 0)
    writeAll(signals.screenFd, signals.restore[index], signals.restoreSize[index]);
  if (signals.keyboardFd >= 0) setModes(signals.keyboardFd, signals.keyboardSaved);
  if (signals.screenModesFd >= 0) setModes(signals.screenModesFd, signals.screenSaved);
}

// SIGTERM, SIGHUP, SIGQUIT: restore the terminal, then end by the same signal.
void onFatalSignal(int signal) {
  restoreFromHandler();
  raiseWithDefaultAction(signal);
}

bool installHandler(int signal, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  return ::sigaction(signal, &action, nullptr) == 0;
}

// SIGTSTP, the classic order: restore, default action, stop; on resume raw mode is entered
// again and the screen repainted by the key loop. Should the handler not go back in, the
// next stop takes the default action alone, with the terminal as the program has it.
void onStop(int) {
  int saved = errno;
  restoreFromHandler();
  raiseWithDefaultAction(SIGTSTP);
  // Running again.
  installHandler(SIGTSTP, onStop, SA_RESTART);
  signals.resumed = 1;
  wake();
  errno = saved;
}

void onContinue(int) {
  signals.resumed = 1;
  wake();
}
void onResize(int) {
  signals.resized = 1;
  wake();
}
void onInterrupt(int) {
  signals.interrupt = 1;
  wake();
}

// A signal ignored when the program started (SIGHUP under nohup, SIGINT for a program run
// in the background by a shell without job control) stays ignored: whoever started the
// program asked for that. Only the program itself could have set another disposition
// since, and it sets none but its handlers, so the disposition now is the one found.
void catchSignal(int signal, void (*handler)(int), int flags) {
  for (CaughtSignal& entry : caughtSignals) {
    if (entry.signal != signal) continue;
    if (::sigaction(signal, nullptr, &entry.previous) != 0) throw TerminalSetUpFailure{};
    if (entry.previous.sa_handler == SIG_IGN) return;
    if (!installHandler(signal, handler, flags)) throw TerminalSetUpFailure{};
    entry.caught = true;
  }
}

// Every disposition changed is restored, whatever became of the others.
void restoreSignals() {
  for (CaughtSignal& entry : caughtSignals) {
    if (entry.caught) ::sigaction(entry.signal, &entry.previous, nullptr);
    entry.caught = false;
  }
}

bool sameDevice(int a, int b) {
  struct stat first {
  }, second{};
  return ::fstat(a, &first) == 0 && ::fstat(b, &second) == 0 && first.st_rdev == second.st_rdev;
}

}  // namespace

std::unique_ptr<Terminal> Terminal::open(Streams streams, ByteOutput& standardOutput) {
  if (!streams.inputIsTerminal && !streams.outputIsTerminal) throw TerminalSetUpFailure{};
  ScreenOn screen =
      streams.outputIsTerminal ? ScreenOn::StandardOutput : ScreenOn::KeyboardTerminal;
  return std::unique_ptr<Terminal>(new Terminal(screen, streams.inputIsTerminal, standardOutput));
}

std::unique_ptr<Terminal> Terminal::openForPlainLines(ByteOutput& standardOutput) {
  return std::unique_ptr<Terminal>(new Terminal(ScreenOn::Nothing, true, standardOutput));
}

// A pseudo-terminal that nobody sized reports 0 rows and 0 columns: that is no size, and the
// size stays what it was (80 x 25 at first).
TerminalSize Terminal::currentSize() const {
  winsize window{};
  if (::ioctl(screenFd_, TIOCGWINSZ, &window) == 0 && window.ws_row >= 1 && window.ws_col >= 1)
    return {window.ws_row, window.ws_col};
  return size_;
}

Terminal::Terminal(ScreenOn screen, bool keyboard, ByteOutput& standardOutput)
    : keyboard_(keyboard), output_(&standardOutput) {
  try {
    setUp(screen);
  } catch (...) {
    restoreAll();
    throw;
  }
}

void Terminal::setUp(ScreenOn screen) {
  // The screen's descriptor. Standard output goes elsewhere when the screen is the
  // keyboard's terminal: it is opened by name for writing, or written through standard
  // input when that fails.
  if (screen == ScreenOn::StandardOutput) screenFd_ = STDOUT_FILENO;
  if (screen == ScreenOn::KeyboardTerminal) {
    const char* name = ::ttyname(STDIN_FILENO);
    screenFd_ = name ? ::open(name, O_WRONLY | O_NOCTTY | O_CLOEXEC) : -1;
    ownsScreenFd_ = screenFd_ >= 0;
    if (!ownsScreenFd_) screenFd_ = STDIN_FILENO;
    ownOutput_ = std::make_unique<FdOutput>(screenFd_);
    output_ = ownOutput_.get();
  }
  size_ = currentSize();

  // The wake-up pipe and the handlers come before the terminal's settings are read and
  // changed, so that a signal finds every change covered.
  if (::pipe2(signals.wakePipe, O_NONBLOCK | O_CLOEXEC) != 0) throw TerminalSetUpFailure{};
  signals.screenFd = screenFd_;
  if (keyboard_) {
    catchSignal(SIGINT, onInterrupt, SA_RESTART);
    catchSignal(SIGTSTP, onStop, SA_RESTART);
    catchSignal(SIGCONT, onContinue, SA_RESTART);
  } else {
    // Without the keyboard in raw mode an interrupt cannot reach line entry as a break; it
    // ends the program as the other signals do, with the terminal restored.
    catchSignal(SIGINT, onFatalSignal, kResetHandler);
  }
  catchSignal(SIGTERM, onFatalSignal, kResetHandler);
  catchSignal(SIGHUP, onFatalSignal, kResetHandler);
  catchSignal(SIGQUIT, onFatalSignal, kResetHandler);
  catchSignal(SIGWINCH, onResize, SA_RESTART);

  if (keyboard_) {
    termios& saved = signals.keyboardSaved;
    if (::tcgetattr(STDIN_FILENO, &saved) != 0) throw TerminalSetUpFailure{};
    if (saved.c_cc[VERASE] != _POSIX_VDISABLE) erase_ = saved.c_cc[VERASE];
    typedReturnsTranslated_ = (saved.c_iflag & ICRNL) != 0;
    signals.keyboardFd = STDIN_FILENO;
  }
  screenIsKeyboard_ = screenFd_ >= 0 && keyboard_ && sameDevice(screenFd_, STDIN_FILENO);
  // When the keyboard is not the screen's terminal, the screen still must not turn the
  // renderer's line feeds into CR LF.
  if (screenFd_ >= 0 && !screenIsKeyboard_ && ::isatty(screenFd_) &&
      ::tcgetattr(screenFd_, &signals.screenSaved) == 0) {
    signals.screenModesFd = screenFd_;
  }
  if (screen != ScreenOn::Nothing && !enterRawMode()) throw TerminalSetUpFailure{};
}

Terminal::~Terminal() {
  // Bytes that cannot be sent now are lost either way.
  try {
    output_->flush();
  } catch (const OutputFailure&) {
  }
  if (!restored_) {
    int index = signals.restoreIndex;
    writeAll(screenFd_, signals.restore[index], signals.restoreSize[index]);
    signals.restoreSize[0] = signals.restoreSize[1] = 0;
  }
  restoreAll();
}

void Terminal::restoreAll() {
  restoreModes();
  restoreSignals();
  signals.keyboardFd = -1;
  signals.screenFd = -1;
  signals.screenModesFd = -1;
  for (int& fd : signals.wakePipe) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  if (ownsScreenFd_) ::close(screenFd_);
  ownsScreenFd_ = false;
}

bool Terminal::enterRawMode() {
  bool entered = true;
  if (signals.screenModesFd >= 0) {
    termios plain = signals.screenSaved;
    plain.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    if (!setModes(signals.screenModesFd, plain)) entered = false;
  }
  if (!keyboard_) return entered;
  termios raw = signals.keyboardSaved;
  // Keys arrive one by one, unechoed, with Ctrl-C, Ctrl-Z, Ctrl-\, Ctrl-S and Ctrl-Q as
  // keys; the program writes CR LF itself.
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                        IXON | IXOFF);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  // Due for restoring even when refused: a terminal may take part of a change.
  keyboardModesChanged_ = true;
  return setModes(STDIN_FILENO, raw) && entered;
}

void Terminal::enterKeyMode() {
  termios key = signals.keyboardSaved;
  key.c_iflag &= ~static_cast<tcflag_t>(IXON);
  key.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  key.c_cc[VMIN] = 1;
  key.c_cc[VTIME] = 0;
  keyboardModesChanged_ = true;
  setModes(STDIN_FILENO, key);
}

void Terminal::restore() {
  try {
    output_->flush();
  } catch (const OutputFailure&) {
    restoreModes();
    throw;
  }
  restored_ = true;
  restoreModes();
}

// Each is restored whatever became of the other. The keyboard's settings, when refused,
// stay due and the next restore (at the latest the terminal's end) tries them again; the
// screen's are restored every time, which changes nothing once they are.
void Terminal::restoreModes() {
  if (keyboardModesChanged_ && setModes(STDIN_FILENO, signals.keyboardSaved))
    keyboardModesChanged_ = false;
  if (signals.screenModesFd >= 0) setModes(signals.screenModesFd, signals.screenSaved);
}

void Terminal::keepRestoreBytes(std::string_view bytes) {
  int next = 1 - signals.restoreIndex;
  std::size_t size =
      bytes.size() < sizeof signals.restore[0] ? bytes.size() : sizeof signals.restore[0];
  std::memcpy(signals.restore[next], bytes.data(), size);
  signals.restoreSize[next] = size;
  signals.restoreIndex = next;
}

// The pipe is drained before the flags are read, and a flag is cleared only when it was
// seen set: a signal that arrives meanwhile then either shows in this look or leaves its
// flag and its wake-up byte for the next one, and is never lost.
PendingSignals fetchPendingSignals() {
  char drain[64];
  if (signals.wakePipe[0] >= 0)
    while (::read(signals.wakePipe[0], drain, sizeof drain) > 0) {
    }
  auto seen = [](volatile std::sig_atomic_t& flag) {
    if (flag == 0) return false;
    flag = 0;
    return true;
  };
  PendingSignals pending;
  pending.interrupt = seen(signals.interrupt);
  pending.resumed = seen(signals.resumed);
  pending.resized = seen(signals.resized);
  return pending;
}

void dropPendingInterrupt() {
  signals.interrupt = 0;
}
int signalWakeDescriptor() {
  return signals.wakePipe[0];
}

}  // namespace quentale
