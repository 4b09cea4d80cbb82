// Starting a child with its standard streams on pipes and a file, and driving it: pending
// input written as the pipe takes it, output read as it comes, the end noticed.
#include "support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

#include "support/files.h"

extern char** environ;

namespace quentale::test_support {

ChildProcess::ChildProcess(ChildSetUp setUp)
    : ChildProcess(setUp, std::vector<std::string>{QUENTALE_BINARY}) {}

ChildProcess::ChildProcess(ChildSetUp setUp, const std::vector<std::string>& arguments) {
  // Built before the fork: the child only calls what is safe after it.
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> environment;
  for (char** entry = environ; *entry; ++entry)
    if (!setUp.withoutNo87 || std::strncmp(*entry, "NO87=", 5) != 0) environment.push_back(*entry);
  environment.push_back(nullptr);
  start(setUp, [&] { ::execvpe(argv[0], argv.data(), environment.data()); });
}

ChildProcess::ChildProcess(ChildSetUp setUp, const std::function<int()>& body) {
  start(setUp, [&] { ::_exit(body()); });
}

void ChildProcess::start(const ChildSetUp& setUp, const std::function<void()>& become) {
  int errors = -1;
  if (!setUp.errorsInherited) {
    folder_ = newTestFolder();
    errorsPath_ = folder_ + "/stderr";
    errors = ::open(errorsPath_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (errors < 0) return;
  }
  int in[2], out[2];
  if (::pipe2(in, O_CLOEXEC) != 0) return;
  if (::pipe2(out, O_CLOEXEC) != 0) {
    ::close(in[0]);
    ::close(in[1]);
    return;
  }
  if (setUp.nonBlockingInput) ::fcntl(in[0], F_SETFL, ::fcntl(in[0], F_GETFL) | O_NONBLOCK);
  if (setUp.nonBlockingOutput) ::fcntl(out[1], F_SETFL, ::fcntl(out[1], F_GETFL) | O_NONBLOCK);

  pid_ = ::fork();
  if (pid_ == 0) {
    ::dup2(in[0], STDIN_FILENO);
    if (setUp.outputPath)
      ::dup2(::open(setUp.outputPath, O_WRONLY | O_CLOEXEC), STDOUT_FILENO);
    else if (setUp.outputClosed)
      ::close(STDOUT_FILENO);
    else
      ::dup2(out[1], STDOUT_FILENO);
    if (setUp.errorsClosed)
      ::close(STDERR_FILENO);
    else if (errors >= 0)
      ::dup2(errors, STDERR_FILENO);
    // Started as a shell starts it: a closed pipe ends it unless it ignores SIGPIPE.
    struct sigaction fallback {};
    fallback.sa_handler = setUp.sigpipeIgnored ? SIG_IGN : SIG_DFL;
    ::sigaction(SIGPIPE, &fallback, nullptr);
    become();
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  if (errors >= 0) ::close(errors);
  input_ = in[1];
  output_ = out[0];
  ::fcntl(input_, F_SETFL, ::fcntl(input_, F_GETFL) | O_NONBLOCK);
  ::fcntl(output_, F_SETFL, ::fcntl(output_, F_GETFL) | O_NONBLOCK);
  if (setUp.outputPath || setUp.outputClosed) closeOutput();
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0 && !status_) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  closeInput();
  closeOutput();
  if (!folder_.empty()) removeTestFolder(folder_);
  if (guardsSigpipe_) ::sigaction(SIGPIPE, &savedPipeAction_, nullptr);
}

void ChildProcess::send(const std::string& bytes) {
  // A write into a pipe the child has closed must fail here, not end the test. (Only a
  // child that is sent input needs it: several threads may run shell commands at once.)
  if (!guardsSigpipe_ && !bytes.empty()) {
    guardsSigpipe_ = true;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &savedPipeAction_);
  }
  pending_ += bytes;
}

void ChildProcess::idle(std::chrono::milliseconds time, bool readingOutput) {
  auto end = std::chrono::steady_clock::now() + time;
  reading_ = readingOutput;
  runUntil([&] { return std::chrono::steady_clock::now() >= end; });
  reading_ = true;
}

bool ChildProcess::takeOutputAndClose(std::size_t size) {
  bool taken = runUntil([&] { return output_ < 0 || output_text_.size() >= size; });
  closeOutput();
  return taken;
}

std::optional<int> ChildProcess::wait() {
  runUntil([&] { return status_.has_value() && output_ < 0; });
  return status_;
}

std::string ChildProcess::errors() const {
  return errorsPath_.empty() ? "" : readFile(errorsPath_);
}

void ChildProcess::closeInput() {
  if (input_ >= 0) ::close(input_);
  input_ = -1;
}

void ChildProcess::closeOutput() {
  if (output_ >= 0) ::close(output_);
  output_ = -1;
}

bool ChildProcess::runUntil(const std::function<bool()>& done) {
  if (pid_ <= 0) return false;
  auto deadline = std::chrono::steady_clock::now() + kGenerousTimeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    step();
  }
  return true;
}

// One round: write what input is pending, read what output has come, notice the end.
void ChildProcess::step() {
  if (input_ >= 0 && pending_.empty() && endInput_) closeInput();
  pollfd waits[2];
  nfds_t count = 0;
  if (input_ >= 0 && !pending_.empty()) waits[count++] = {input_, POLLOUT, 0};
  if (output_ >= 0 && reading_) waits[count++] = {output_, POLLIN, 0};
  // With nothing to watch but the end, look for it often.
  ::poll(waits, count, count == 0 ? 1 : 20);
  for (nfds_t i = 0; i < count; ++i) {
    if (waits[i].revents == 0) continue;
    if (waits[i].fd == input_) {
      ssize_t put = ::write(input_, pending_.data(), std::min<std::size_t>(pending_.size(), 65536));
      if (put > 0) {
        pending_.erase(0, static_cast<std::size_t>(put));
      } else if (put < 0 && errno == EPIPE) {
        // The child has stopped reading.
        pending_.clear();
        closeInput();
      }
    } else {
      char bytes[65536];
      ssize_t got = ::read(output_, bytes, sizeof bytes);
      if (got > 0)
        output_text_.append(bytes, static_cast<std::size_t>(got));
      else if (got == 0 || errno != EAGAIN)
        closeOutput();
    }
  }
  int status = 0;
  if (!status_ && ::waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
}

std::string describeWaitStatus(int status) {
  if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "ended by signal " + std::to_string(WTERMSIG(status));
  return "wait status " + std::to_string(status);
}

std::string shellOutput(const std::string& command) {
  ChildProcess shell({.errorsInherited = true, .withoutNo87 = false}, {"/bin/sh", "-c", command});
  shell.endInput();
  shell.wait();
  return shell.output();
}

}  // namespace quentale::test_support
