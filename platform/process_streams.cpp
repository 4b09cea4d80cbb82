// Filling closed standard descriptors, SIGPIPE, and the end after a failed write.
#include "platform/process_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

namespace quentale {
namespace {

bool sigpipeIgnoredAtStart = false;

}  // namespace

void prepareStandardStreams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number is taken, and every lower one is open by now: this is fd.
    // Without /dev/null the descriptor stays closed; nothing better is left to do.
    int opened = ::open("/dev/null", O_RDONLY);
    if (opened >= 0 && opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
  // A disposition that cannot be read counts as the default one: a reader that goes away
  // then ends the program by SIGPIPE after the terminal is handed back, as it ends a filter.
  struct sigaction previous {};
  sigpipeIgnoredAtStart =
      ::sigaction(SIGPIPE, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN;
  std::signal(SIGPIPE, SIG_IGN);
}

void reportOutputFailure(const OutputFailure& failure) {
  if (failure.error() == EPIPE) {
    if (!sigpipeIgnoredAtStart) {
      std::signal(SIGPIPE, SIG_DFL);
      sigset_t set;
      sigemptyset(&set);
      sigaddset(&set, SIGPIPE);
      sigprocmask(SIG_UNBLOCK, &set, nullptr);
      std::raise(SIGPIPE);
    }
    return;  // ignored at start, or the signal did not end the process: the status tells
  }
  std::string message = "quentale: write error: ";
  message += std::strerror(failure.error());
  message += '\n';
  // When standard error fails too there is nowhere left to say it.
  [[maybe_unused]] ssize_t ignored = ::write(STDERR_FILENO, message.data(), message.size());
}

}  // namespace quentale
