// Reading the tests' files, and the folder of this test program's own, which a watcher
// removes when the program ends, together with the tmux servers whose sockets are in it.
#include "support/files.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace quentale::test_support {

// A watcher outside the program (its own session, reparented away, so that a timeout that
// kills the test's process group or tree spares it) waits for the end of a pipe whose other
// end only this program holds: when the program ends in any way, a crash or SIGKILL
// included, the watcher kills the processes of every pane and every server in the folder,
// and removes it.
const std::string& testProgramFolder() {
  static const std::string folder = [] {
    char pattern[] = "/tmp/quentale-tests-XXXXXX";
    if (!::mkdtemp(pattern)) return std::string("/tmp");
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return std::string(pattern);
    pid_t child = ::fork();
    if (child == 0) {
      ::setsid();
      if (::fork() != 0) ::_exit(0);
      ::dup2(ends[0], STDIN_FILENO);
      int null = ::open("/dev/null", O_RDWR);
      ::dup2(null, STDOUT_FILENO);
      ::dup2(null, STDERR_FILENO);
      for (int fd = 3; fd < 1024; ++fd) ::close(fd);
      // As the sessions' destructor does: the processes of the panes' sessions, then the
      // servers.
      const char* script =
          "folder=$1\n"
          "while read -r line; do :; done\n"
          "sessions=\n"
          "for socket in \"$folder\"/[0-9]*; do\n"
          "  [ -S \"$socket\" ] && sessions=\"$sessions $(tmux -S \"$socket\" list-panes -a -F "
          "'#{pane_pid}')\"\n"
          "done\n"
          "for stat in /proc/[0-9]*/stat; do\n"
          "  { read -r line < \"$stat\"; } 2>/dev/null || continue\n"
          "  set -- ${line##*)}\n"
          "  for session in $sessions; do\n"
          "    if [ \"$4\" = \"$session\" ]; then pid=${stat%/stat}; kill -KILL ${pid#/proc/}; fi\n"
          "  done\n"
          "done\n"
          "for socket in \"$folder\"/[0-9]*; do\n"
          "  [ -S \"$socket\" ] && tmux -S \"$socket\" kill-server\n"
          "done\n"
          "rm -rf \"$folder\"\n";
      ::execl("/bin/sh", "sh", "-c", script, "sh", pattern, static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(ends[0]);
    if (child > 0) ::waitpid(child, nullptr, 0);
    // ends[1] stays open until the program ends; close-on-exec keeps it from the servers.
    return std::string(pattern);
  }();
  return folder;
}

std::string readFile(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

std::string newTestFolder() {
  std::string pattern = testProgramFolder() + "/test-XXXXXX";
  return ::mkdtemp(pattern.data()) ? pattern : "";
}

void removeTestFolder(const std::string& folder) {
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

}  // namespace quentale::test_support
