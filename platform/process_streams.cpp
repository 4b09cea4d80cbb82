// Filling closed standard descriptors, SIGPIPE, and the end after a failed write.
#include "platform/process_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include "platform/signal_default.h"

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
  // then ends the program by SIGPIPE after the terminal is restored, as it ends a filter.
  struct sigaction previous {};
  sigpipeIgnoredAtStart =
      ::sigaction(SIGPIPE, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN;
  std::signal(SIGPIPE, SIG_IGN);
}

void reportOutputFailure(const OutputFailure& failure) {
  reportOutputFailure(failure, "quentale");
}

void reportOutputFailure(const OutputFailure& failure, std::string_view program) {
  // Should the signal not end the process, the failure is said as when it was ignored.
  if (failure.error() == EPIPE && !sigpipeIgnoredAtStart) raiseWithDefaultAction(SIGPIPE);
  std::string message(program);
  message += ": write error: ";
  message += std::strerror(failure.error());
  message += '\n';
  // When standard error fails too there is nowhere left to say it.
  [[maybe_unused]] ssize_t ignored = ::write(STDERR_FILENO, message.data(), message.size());
}

}  // namespace quentale
