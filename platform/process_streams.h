// The process's standard descriptors from start to end: the ones found closed are filled
// before anything else opens a descriptor, SIGPIPE is ignored for the run, and output
// that failed for good ends the process as it ends a filter.
#pragma once

#include <string_view>

#include "platform/fd_streams.h"

namespace quentale {

// At the very start. Each of descriptors 0, 1 and 2 that is closed gets /dev/null, opened
// read-only: a descriptor the program opens itself (the terminal by name, the signal
// wake-up pipe) can then never take their numbers, a closed input reads as empty, and a
// write to a closed output or error stream fails. SIGPIPE is ignored for the run, so that
// a reader that went away is a failed write (handled below), not a death in the middle of
// a frame; whether it was ignored already is noted.
void prepareStandardStreams();

// The exit status after a write that failed for good.
inline constexpr int kWriteErrorStatus = 1;

// Tells of a write that failed for good, as a filter does; the terminal must already be
// restored. A reader that went away (EPIPE) ends the process by SIGPIPE here, with no
// message, unless it was started with SIGPIPE ignored. Otherwise the failure, a reader
// that went away as any other, is said once on standard error ("quentale: write error: ",
// the system's text and a line feed), and the process ends with kWriteErrorStatus when
// this comes back.
void reportOutputFailure(const OutputFailure& failure);
// The same for the program named `program` ("PROGRAM: write error: "). POSIX only: the
// page's edition is the calculator alone.
void reportOutputFailure(const OutputFailure& failure, std::string_view program);

}  // namespace quentale
