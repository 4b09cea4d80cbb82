// quentale: a loan-repayment calculator. Takes no arguments; runs one dialogue.
#include <csignal>
#include <cstdlib>

#include "calculator/dialogue.h"
#include "errors/start_up.h"

int main() {
  using namespace quentale;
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
