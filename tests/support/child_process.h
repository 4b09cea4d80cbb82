// One way for the tests to start a process and watch it: the program itself, a shell
// command line, or a function run in a forked copy of the test program. Standard input and
// output are pipes driven from here; standard error goes to a file; the wait status comes
// back, or nothing when the process does not end in time.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quentale::test_support {

// How the child's standard streams are handed over.
struct ChildSetUp {
  // With O_NONBLOCK set, as some parents leave them.
  bool nonBlockingInput = false;
  bool nonBlockingOutput = false;
  bool sigpipeIgnored = false;  // started with SIGPIPE ignored, as some daemons start programs
  // Standard output not on the pipe: on this file, opened for writing, or closed. Standard
  // error closed, or left as the test program's own.
  const char* outputPath = nullptr;
  bool outputClosed = false;
  bool errorsClosed = false;
  bool errorsInherited = false;
  // NO87 taken out of the environment (it would add a line to the program's output).
  bool withoutNo87 = true;
};

// Long enough for a sanitizer build on a slow machine; a healthy run takes a fraction of it.
constexpr auto kGenerousTimeout = std::chrono::seconds(120);

class ChildProcess {
 public:
  // The program under test, without arguments.
  explicit ChildProcess(ChildSetUp setUp = {});
  // `arguments[0]` run as a command; its path is looked up as a shell would.
  ChildProcess(ChildSetUp setUp, const std::vector<std::string>& arguments);
  // `body` in a forked copy of this process, its result the exit status.
  ChildProcess(ChildSetUp setUp, const std::function<int()>& body);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid_ > 0; }

  // Queues bytes for standard input, which is closed once they are written.
  void send(const std::string& bytes);
  // Lets the child run for a while before anything more is sent; with `readingOutput`
  // false, its output is left in the pipe meanwhile, which fills.
  void idle(std::chrono::milliseconds time, bool readingOutput);
  void endInput() { endInput_ = true; }

  // The reader takes `size` bytes (or what comes before the output ends) and goes away.
  bool takeOutputAndClose(std::size_t size);

  // Runs until the child has ended and its output is read; the wait status, or nothing
  // when it is still running after the timeout.
  std::optional<int> wait();

  const std::string& output() const { return output_text_; }
  std::string errors() const;

 private:
  void start(const ChildSetUp& setUp, const std::function<void()>& become);
  void closeInput();
  void closeOutput();
  bool runUntil(const std::function<bool()>& done);
  void step();

  bool guardsSigpipe_ = false;
  struct sigaction savedPipeAction_ {};
  std::string folder_;
  std::string errorsPath_;
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  std::string pending_;
  bool endInput_ = false;
  bool reading_ = true;
  std::string output_text_;
  std::optional<int> status_;
};

// "exit status N", "ended by signal N" or "wait status N".
std::string describeWaitStatus(int status);

// Runs a shell command line to its end, with no input, and gives its standard output.
std::string shellOutput(const std::string& command);

}  // namespace quentale::test_support
