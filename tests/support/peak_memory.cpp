// peak_memory COMMAND [ARGUMENT...]: runs the command with this program's standard streams
// and, once it has ended, writes "peak N KiB" and a line end on standard error, N being the
// command's peak resident memory (ru_maxrss). The exit status is the command's, or 128 and
// the number of the signal that ended it.
//
// The peak a parent sees for a child includes what the child held of the parent's pages
// between fork and exec: a test program that forks the command itself would see its own
// size as a floor under every peak. This program is linked statically and holds almost
// nothing, so that the floor stays far below any peak it measures.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

int main(int argc, char* argv[]) {
  if (argc < 2) {
    std::fputs("usage: peak_memory COMMAND [ARGUMENT...]\n", stderr);
    return 2;
  }
  const pid_t child = fork();
  if (child < 0) return 126;
  if (child == 0) {
    execv(argv[1], argv + 1);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  while (wait4(child, &status, 0, &usage) < 0)
    if (errno != EINTR) return 126;
  std::fprintf(stderr, "peak %ld KiB\n", usage.ru_maxrss);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
