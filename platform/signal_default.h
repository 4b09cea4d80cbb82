// A signal raised with its default action, so that the process ends or stops as that
// signal makes it: from a handler as from ordinary code. POSIX only; the page's edition has
// no signals and never includes this.
#pragma once

#include <signal.h>

#include <csignal>

namespace quentale {

// Puts back the default action, unblocks the signal (a handler runs with its own signal
// blocked) and raises it. Async-signal-safe. Comes back only when the process was stopped
// and is continued, or when the signal could not end it.
inline void raiseWithDefaultAction(int signalNumber) {
  std::signal(signalNumber, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signalNumber);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  std::raise(signalNumber);
}

}  // namespace quentale
