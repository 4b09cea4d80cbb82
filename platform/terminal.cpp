// Raw mode, size and signals of the terminal the screen is shown on. Signal handlers do
// only async-signal-safe work: they write the prepared leave bytes, put the settings
// back and re-raise, or set a flag and wake the key loop through a pipe.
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
#include <stdexcept>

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

void handBack() {
  int index = signals.leaveIndex;
  if (signals.screenFd >= 0)
    writeAll(signals.screenFd, signals.leave[index], signals.leaveSize[index]);
  if (signals.keyboardFd >= 0) ::tcsetattr(signals.keyboardFd, TCSADRAIN, &signals.keyboardSaved);
  if (signals.screenModesFd >= 0)
    ::tcsetattr(signals.screenModesFd, TCSADRAIN, &signals.screenSaved);
}

// SIGTERM, SIGHUP, SIGQUIT: hand the terminal back, then end by the same signal.
void onFatalSignal(int signal) {
  handBack();
  std::signal(signal, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal);
}

// SIGTSTP, the classic order: restore, default action, stop; on resume raw mode is taken
// again and the screen repainted by the key loop.
void installStopHandler();
void onStop(int) {
  int saved = errno;
  handBack();
  std::signal(SIGTSTP, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(SIGTSTP);
  // Running again.
  installStopHandler();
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
bool ignoredAtStart(int signal) {
  struct sigaction current {};
  return ::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

// The flags are unsigned: SA_RESETHAND is the sign bit of the int that sa_flags is.
void install(int signal, void (*handler)(int), unsigned flags = 0) {
  if (ignoredAtStart(signal)) return;
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = static_cast<int>(flags);
  sigaction(signal, &action, nullptr);
}

void installStopHandler() {
  install(SIGTSTP, onStop, SA_RESTART);
}

bool sameDevice(int a, int b) {
  struct stat first {
  }, second{};
  return ::fstat(a, &first) == 0 && ::fstat(b, &second) == 0 && first.st_rdev == second.st_rdev;
}

}  // namespace

std::unique_ptr<Terminal> Terminal::open(bool inputIsTerminal, bool outputIsTerminal,
                                         ByteOutput& standardOutput) {
  int screenFd = -1;
  bool owns = false;
  if (outputIsTerminal) {
    screenFd = STDOUT_FILENO;
  } else if (inputIsTerminal) {
    // Standard output goes elsewhere; show the screen on the keyboard's terminal.
    const char* name = ::ttyname(STDIN_FILENO);
    if (name) screenFd = ::open(name, O_WRONLY | O_NOCTTY | O_CLOEXEC);
    owns = screenFd >= 0;
    if (screenFd < 0) screenFd = STDIN_FILENO;
  } else {
    return nullptr;
  }
  std::unique_ptr<Terminal> terminal(new Terminal(screenFd, inputIsTerminal, standardOutput));
  terminal->ownsScreenFd_ = owns;
  return terminal;
}

std::unique_ptr<Terminal> Terminal::openForLines(ByteOutput& standardOutput) {
  return std::unique_ptr<Terminal>(new Terminal(-1, true, standardOutput, true));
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

Terminal::Terminal(int screenFd, bool keyboard, ByteOutput& standardOutput, bool lineMode)
    : screenFd_(screenFd),
      keyboard_(keyboard),
      ownOutput_(screenFd == STDOUT_FILENO || screenFd < 0 ? nullptr
                                                           : std::make_unique<FdOutput>(screenFd)),
      output_(ownOutput_ ? ownOutput_.get() : &standardOutput) {
  size_ = currentSize();
  std::setlocale(LC_CTYPE, "");
  utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  if (const char* colour = std::getenv("COLORTERM"))
    trueColor_ = std::strcmp(colour, "truecolor") == 0 || std::strcmp(colour, "24bit") == 0;

  if (::pipe(signals.wakePipe) != 0) throw std::runtime_error("no pipe for signals");
  for (int fd : signals.wakePipe) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  signals.screenFd = screenFd_;
  if (keyboard_) {
    if (::tcgetattr(STDIN_FILENO, &saved_) != 0) throw std::runtime_error("no terminal settings");
    if (saved_.c_cc[VERASE] != _POSIX_VDISABLE) erase_ = saved_.c_cc[VERASE];
    signals.keyboardSaved = saved_;
    signals.keyboardFd = STDIN_FILENO;
    install(SIGINT, onInterrupt, SA_RESTART);
    installStopHandler();
    install(SIGCONT, onContinue, SA_RESTART);
  }
  // Without the keyboard in raw mode an interrupt cannot reach line entry as a break; it
  // ends the program as the other signals do, with the terminal handed back.
  if (!keyboard_) install(SIGINT, onFatalSignal, SA_RESETHAND);
  install(SIGTERM, onFatalSignal, SA_RESETHAND);
  install(SIGHUP, onFatalSignal, SA_RESETHAND);
  install(SIGQUIT, onFatalSignal, SA_RESETHAND);
  install(SIGWINCH, onResize, SA_RESTART);
  // When the keyboard is not the screen's terminal, the screen still must not turn the
  // renderer's line feeds into CR LF.
  if ((!keyboard_ || !sameDevice(screenFd_, STDIN_FILENO)) && ::isatty(screenFd_) &&
      ::tcgetattr(screenFd_, &signals.screenSaved) == 0) {
    signals.screenModesFd = screenFd_;
  }
  if (!lineMode) enterRawMode();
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
  restoreModes();  // nothing is pending by now, so nothing can fail
  for (int signal : {SIGINT, SIGTSTP, SIGCONT, SIGTERM, SIGHUP, SIGQUIT, SIGWINCH})
    if (!ignoredAtStart(signal)) std::signal(signal, SIG_DFL);
  signals.keyboardFd = -1;
  signals.screenFd = -1;
  signals.screenModesFd = -1;
  for (int& fd : signals.wakePipe) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  if (ownsScreenFd_) ::close(screenFd_);
}

void Terminal::enterRawMode() {
  if (signals.screenModesFd >= 0) {
    termios plain = signals.screenSaved;
    plain.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    ::tcsetattr(signals.screenModesFd, TCSADRAIN, &plain);
  }
  if (!keyboard_) return;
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
  if (::tcsetattr(STDIN_FILENO, TCSADRAIN, &raw) == 0) rawTaken_ = true;
}

void Terminal::enterKeyMode() {
  termios key = saved_;
  key.c_iflag &= ~static_cast<tcflag_t>(IXON);
  key.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  key.c_cc[VMIN] = 1;
  key.c_cc[VTIME] = 0;
  if (::tcsetattr(STDIN_FILENO, TCSADRAIN, &key) == 0) rawTaken_ = true;
}

void Terminal::restoreModes() {
  output_->flush();
  handedBack_ = true;
  if (keyboard_ && rawTaken_) {
    ::tcsetattr(STDIN_FILENO, TCSADRAIN, &saved_);
    rawTaken_ = false;
  }
  if (signals.screenModesFd >= 0)
    ::tcsetattr(signals.screenModesFd, TCSADRAIN, &signals.screenSaved);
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
