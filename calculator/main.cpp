// quentale: a loan-repayment calculator. Runs one dialogue; "--help" and "--version"
// print their text instead.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>

#include "calculator/command_line.h"
#include "calculator/dialogue.h"
#include "errors/start_up.h"

int main(int argc, char* argv[]) {
  using namespace quentale;
  // Before anything else, so that the terminal is not touched at all.
  std::span<const char* const> arguments(argv + (argc > 0), argc > 0 ? argc - 1 : 0);
  if (auto reply = commandLineReply(arguments)) {
    FdOutput output(1);
    output.write(*reply);
    output.flush();
    if (!output.failed()) return 0;
    std::fprintf(stderr, "quentale: write error: %s\n", std::strerror(errno));
    return 1;
  }
  // A closed output pipe must not kill the program: output just stops.
  std::signal(SIGPIPE, SIG_IGN);
  FdInput input(0);
  FdOutput output(1);
  ProcessStreams process{input, output, isRedirected(0), isRedirected(1), std::getenv("NO87")};
  return runProgram(process, [](Console& console) {
    ConsoleServices services(console);
    runDialogue(services);
  });
}
