// Raw mode, size and signals of the terminal the screen is shown on. Signal handlers do
// only async-signal-safe work: they write the prepared leave bytes, put the settings
// back and re-raise, or set a flag and wake the key loop through a pipe. The set-up is a
// list of steps that each throw when the system refuses them, and one release undoes
// them, after a failed set-up as at the end.
#include "platform/terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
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
  // Two buffers for the leave bytes; `leaveIndex` names the complete one.
  char leave[2][512] = {};
  std::size_t leaveSize[2] = {0, 0};
  volatile std::sig_atomic_t leaveIndex = 0;
  volatile std::sig_atomic_t interrupt = 0;
  volatile std::sig_atomic_t resumed = 0;
  volatile std::sig_atomic_t resized = 0;
};

SignalState signals;

// The signals the terminal takes over, and the disposition each had, put back by the
// release.
struct TakenSignal {
  int signal;
  struct sigaction previous;
  bool taken;
};
TakenSignal takenSignals[] = {{SIGINT, {}, false},  {SIGTSTP, {}, false}, {SIGCONT, {}, false},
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
void handBack() {
  int index = signals.leaveIndex;
  if (signals.screenFd >= 0)
    writeAll(signals.screenFd, signals.leave[index], signals.leaveSize[index]);
  if (signals.keyboardFd >= 0) setModes(signals.keyboardFd, signals.keyboardSaved);
  if (signals.screenModesFd >= 0) setModes(signals.screenModesFd, signals.screenSaved);
}

// SIGTERM, SIGHUP, SIGQUIT: hand the terminal back, then end by the same signal.
void onFatalSignal(int signal) {
  handBack();
  raiseWithDefaultAction(signal);
}

bool installHandler(int signal, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  return ::sigaction(signal, &action, nullptr) == 0;
}

// SIGTSTP, the classic order: restore, default action, stop; on resume raw mode is taken
// again and the screen repainted by the key loop. Should the handler not go back in, the
// next stop takes the default action alone, with the terminal as the program has it.
void onStop(int) {
  int saved = errno;
  handBack();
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
void take(int signal, void (*handler)(int), int flags) {
  for (TakenSignal& entry : takenSignals) {
    if (entry.signal != signal) continue;
    if (::sigaction(signal, nullptr, &entry.previous) != 0) throw TerminalSetUpFailure{};
    if (entry.previous.sa_handler == SIG_IGN) return;
    if (!installHandler(signal, handler, flags)) throw TerminalSetUpFailure{};
    entry.taken = true;
  }
}

// Every disposition taken is put back, whatever became of the others.
void putBackSignals() {
  for (TakenSignal& entry : takenSignals) {
    if (entry.taken) ::sigaction(entry.signal, &entry.previous, nullptr);
    entry.taken = false;
  }
}

bool sameDevice(int a, int b) {
  struct stat first {
  }, second{};
  return ::fstat(a, &first) == 0 && ::fstat(b, &second) == 0 && first.st_rdev == second.st_rdev;
}

}  // namespace

std::unique_ptr<Terminal> Terminal::open(bool inputIsTerminal, bool outputIsTerminal,
                                         ByteOutput& standardOutput) {
  if (!inputIsTerminal && !outputIsTerminal) throw TerminalSetUpFailure{};
  ScreenOn screen = outputIsTerminal ? ScreenOn::StandardOutput : ScreenOn::KeyboardTerminal;
  return std::unique_ptr<Terminal>(new Terminal(screen, inputIsTerminal, standardOutput));
}

std::unique_ptr<Terminal> Terminal::openForLines(ByteOutput& standardOutput) {
  return std::unique_ptr<Terminal>(new Terminal(ScreenOn::Nothing, true, standardOutput));
}

// A size of fewer than three rows is taken as none, and the size stays what it was (80 x 25
// at first): a pseudo-terminal that nobody sized reports 0 x 0, and with one or two rows the
// text area (every row but the last) would hold one row at most, where a question and the
// answer typed after it cannot both be seen.
TerminalSize Terminal::currentSize() const {
  winsize window{};
  if (::ioctl(screenFd_, TIOCGWINSZ, &window) == 0 && window.ws_row >= 3 && window.ws_col >= 1)
    return {window.ws_row, window.ws_col};
  return size_;
}

Terminal::Terminal(ScreenOn screen, bool keyboard, ByteOutput& standardOutput)
    : keyboard_(keyboard), output_(&standardOutput) {
  try {
    takeOver(screen);
  } catch (...) {
    release();
    throw;
  }
}

void Terminal::takeOver(ScreenOn screen) {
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
  std::setlocale(LC_CTYPE, "");
  utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  if (const char* colour = std::getenv("COLORTERM"))
    trueColor_ = std::strcmp(colour, "truecolor") == 0 || std::strcmp(colour, "24bit") == 0;

  // The wake-up pipe and the handlers come before the terminal's settings are read and
  // changed, so that a signal finds every change covered.
  if (::pipe2(signals.wakePipe, O_NONBLOCK | O_CLOEXEC) != 0) throw TerminalSetUpFailure{};
  signals.screenFd = screenFd_;
  if (keyboard_) {
    take(SIGINT, onInterrupt, SA_RESTART);
    take(SIGTSTP, onStop, SA_RESTART);
    take(SIGCONT, onContinue, SA_RESTART);
  } else {
    // Without the keyboard in raw mode an interrupt cannot reach line entry as a break; it
    // ends the program as the other signals do, with the terminal handed back.
    take(SIGINT, onFatalSignal, kResetHandler);
  }
  take(SIGTERM, onFatalSignal, kResetHandler);
  take(SIGHUP, onFatalSignal, kResetHandler);
  take(SIGQUIT, onFatalSignal, kResetHandler);
  take(SIGWINCH, onResize, SA_RESTART);

  if (keyboard_) {
    if (::tcgetattr(STDIN_FILENO, &saved_) != 0) throw TerminalSetUpFailure{};
    if (saved_.c_cc[VERASE] != _POSIX_VDISABLE) erase_ = saved_.c_cc[VERASE];
    signals.keyboardSaved = saved_;
    signals.keyboardFd = STDIN_FILENO;
  }
  // When the keyboard is not the screen's terminal, the screen still must not turn the
  // renderer's line feeds into CR LF.
  if (screenFd_ >= 0 && (!keyboard_ || !sameDevice(screenFd_, STDIN_FILENO)) &&
      ::isatty(screenFd_) && ::tcgetattr(screenFd_, &signals.screenSaved) == 0) {
    signals.screenModesFd = screenFd_;
  }
  if (screen != ScreenOn::Nothing && !takeRawMode()) throw TerminalSetUpFailure{};
}

Terminal::~Terminal() {
  // Bytes that cannot be sent now are lost either way.
  try {
    output_->flush();
  } catch (const OutputFailure&) {
  }
  if (!handedBack_) {
    int index = signals.leaveIndex;
    writeAll(screenFd_, signals.leave[index], signals.leaveSize[index]);
    signals.leaveSize[0] = signals.leaveSize[1] = 0;
  }
  release();
}

void Terminal::release() {
  putBackModes();
  putBackSignals();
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

bool Terminal::takeRawMode() {
  bool taken = true;
  if (signals.screenModesFd >= 0) {
    termios plain = signals.screenSaved;
    plain.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    if (!setModes(signals.screenModesFd, plain)) taken = false;
  }
  if (!keyboard_) return taken;
  termios raw = saved_;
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
  // Due for putting back even when refused: a terminal may take part of a change.
  keyboardModesChanged_ = true;
  return setModes(STDIN_FILENO, raw) && taken;
}

void Terminal::enterRawMode() {
  takeRawMode();
}

void Terminal::enterKeyMode() {
  termios key = saved_;
  key.c_iflag &= ~static_cast<tcflag_t>(IXON);
  key.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  key.c_cc[VMIN] = 1;
  key.c_cc[VTIME] = 0;
  keyboardModesChanged_ = true;
  setModes(STDIN_FILENO, key);
}

void Terminal::restoreModes() {
  try {
    output_->flush();
  } catch (const OutputFailure&) {
    putBackModes();
    throw;
  }
  handedBack_ = true;
  putBackModes();
}

// Each is put back whatever became of the other. The keyboard's settings, when refused,
// stay due and the next restore (at the latest the terminal's end) tries them again; the
// screen's are put back on every restore, which changes nothing once they are.
void Terminal::putBackModes() {
  if (keyboardModesChanged_ && setModes(STDIN_FILENO, saved_)) keyboardModesChanged_ = false;
  if (signals.screenModesFd >= 0) setModes(signals.screenModesFd, signals.screenSaved);
}

void Terminal::setLeaveSequence(const std::string& bytes) {
  int next = 1 - signals.leaveIndex;
  std::size_t size =
      bytes.size() < sizeof signals.leave[0] ? bytes.size() : sizeof signals.leave[0];
  std::memcpy(signals.leave[next], bytes.data(), size);
  signals.leaveSize[next] = size;
  signals.leaveIndex = next;
}

// The pipe is drained before the flags are read, and a flag is cleared only when it was
// seen set: a signal that arrives meanwhile then either shows in this look or leaves its
// flag and its wake-up byte for the next one, and is never lost.
PendingSignals takePendingSignals() {
  char drain[64];
  if (signals.wakePipe[0] >= 0)
    while (::read(signals.wakePipe[0], drain, sizeof drain) > 0) {
    }
  auto take = [](volatile std::sig_atomic_t& flag) {
    if (flag == 0) return false;
    flag = 0;
    return true;
  };
  PendingSignals pending;
  pending.interrupt = take(signals.interrupt);
  pending.resumed = take(signals.resumed);
  pending.resized = take(signals.resized);
  return pending;
}

void dropPendingInterrupt() {
  signals.interrupt = 0;
}
int signalWakeDescriptor() {
  return signals.wakePipe[0];
}

}  // namespace quentale
