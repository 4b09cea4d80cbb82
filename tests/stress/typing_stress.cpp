// Types the example's answers (220000, 8.2, 360, 0) into the program in tmux panes, many
// runs side by side with the keys at varied moments: before the program starts, while it
// takes the terminal, before and after each question shows, whole or key by key. A run
// whose program still waits for a key after the last Enter is a stall; one that ends on
// another screen lost or reordered a key. Each is reported with what the terminal held.
//
//   typing_stress [--runs N] [--jobs J] [--seconds S] [--seed X]
//
// Ends with status 0 when every run ended as it should, 1 otherwise, 77 when the terminal
// tests are skipped.
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/example_screen.h"
#include "support/program_pane.h"

namespace quentale {
namespace {

using namespace test_support;  // the pane and the example's questions

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

const char* const kAnswers[] = {"220000", "8.2", "360", "0"};
const char* const kQuestions[] = {kQuestion1, kQuestion2, kQuestion3, kQuestionJ};

// How long a healthy run may take, under load, from its last Enter to its end.
constexpr auto kEndWithin = std::chrono::seconds(8);

enum class Start {
  Shown,     // the first answer waits for the first question like the others
  Racing,    // the first answer is typed as soon as the pane exists, while the program starts
  HeldBack,  // the first answer is typed before the program starts, in the shell's modes
  Direct     // the program is the pane's own command, started as the pane is made; racing
};

struct Answer {
  bool waitForQuestion = true;
  int delayMs = 0;         // after the question showed (or after the answer before)
  bool keyByKey = false;   // each character sent on its own, with small gaps
  bool enterApart = true;  // Enter sent on its own rather than with the text
};

struct Plan {
  Start start = Start::Shown;
  Answer answers[4];
  bool resizeSignals = false;  // SIGWINCH sent to the program now and then while keys go in
  bool utf8 = false;           // the program started in a UTF-8 locale
};

std::string describe(const Plan& plan) {
  static const char* const kStarts[] = {"shown", "racing", "held back", "direct"};
  std::ostringstream text;
  text << "start " << kStarts[static_cast<int>(plan.start)];
  for (const Answer& answer : plan.answers)
    text << "; " << (answer.waitForQuestion ? "wait" : "ahead") << " +" << answer.delayMs << "ms"
         << (answer.keyByKey ? " key by key" : "") << (answer.enterApart ? "" : " with Enter");
  if (plan.resizeSignals) text << "; resize signals";
  if (plan.utf8) text << "; UTF-8";
  return text.str();
}

Plan randomPlan(std::mt19937& random) {
  auto chance = [&](int percent) { return static_cast<int>(random() % 100) < percent; };
  auto delay = [&]() -> int {
    switch (random() % 5) {
      case 0:
        return 0;
      case 1:
        return static_cast<int>(random() % 3);
      case 2:
        return static_cast<int>(random() % 25);
      case 3:
        return 40 + static_cast<int>(random() % 20);  // about the lone-Esc timeout
      default:
        return static_cast<int>(random() % 120);
    }
  };
  Plan plan;
  int start = static_cast<int>(random() % 10);
  plan.start = start < 5   ? Start::Shown
               : start < 7 ? Start::Racing
               : start < 8 ? Start::HeldBack
                           : Start::Direct;
  for (Answer& answer : plan.answers) {
    answer.waitForQuestion = chance(75);
    answer.delayMs = delay();
    answer.keyByKey = chance(30);
    answer.enterApart = chance(70);
  }
  if (plan.start != Start::Shown) plan.answers[0].waitForQuestion = false;
  plan.resizeSignals = chance(25);
  plan.utf8 = chance(50);
  return plan;
}

struct Outcome {
  bool stalled = false;
  bool wrong = false;
  std::string report;
  double endSeconds = 0;  // from the last key sent to the end seen
};

std::string firstLine(std::string text) {
  return text.substr(0, text.find('\n'));
}

// The exit status of a process that has ended and not been reaped yet, from the last field
// of its /proc stat line (tmux sometimes marks a pane dead and is slow to reap it).
std::string zombieStatus(const std::string& pid) {
  std::string stat = firstLine(readFile("/proc/" + pid + "/stat"));
  std::size_t nameEnd = stat.rfind(')');
  if (pid.empty() || nameEnd == std::string::npos || stat.compare(nameEnd + 2, 1, "Z") != 0)
    return "";
  int wait = std::atoi(stat.substr(stat.find_last_of(' ') + 1).c_str());
  return WIFEXITED(wait) ? std::to_string(WEXITSTATUS(wait))
                         : "signal " + std::to_string(WTERMSIG(wait));
}

// What the terminal and the program looked like when the run went wrong.
std::string evidence(TmuxSession& pane, const std::string& pid) {
  std::ostringstream text;
  if (!pid.empty()) {
    std::string call = readFile("/proc/" + pid + "/syscall");
    call.erase(call.find_last_not_of('\n') + 1);
    std::string stat = readFile("/proc/" + pid + "/stat");
    std::size_t nameEnd = stat.rfind(')');
    text << "  program " << pid << " state "
         << (nameEnd != std::string::npos ? stat.substr(nameEnd + 2, 1) : "gone")
         << ", in system call: " << call << " (wchan " << readFile("/proc/" + pid + "/wchan")
         << ")\n";
  }
  int fd = ::open(pane.paneTty().c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  int unread = -1;
  if (fd >= 0) {
    ::ioctl(fd, FIONREAD, &unread);
    ::close(fd);
  }
  text << "  pane: "
       << firstLine(
              pane.tmux("display -p -t 0 '#{pane_dead} #{pane_dead_status} #{pane_dead_signal}'"))
       << "\n";
  text << "  bytes unread on the terminal: " << unread
       << "; its settings: " << pane.terminalSettings() << "\n  screen:\n";
  for (const std::string& row : pane.rows())
    if (row.find_first_not_of(' ') != std::string::npos) text << "    |" << row << "\n";
  return text.str();
}

void send(TmuxSession& pane, const std::string& text, const Answer& answer, std::mt19937& random) {
  if (!answer.keyByKey) {
    pane.type(text);
  } else {
    for (char c : text) {
      pane.type(std::string(1, c));
      std::this_thread::sleep_for(milliseconds(random() % 6));
    }
  }
}

Outcome runOnce(const Plan& plan, std::mt19937& random) {
  Outcome outcome;
  {
    bool direct = plan.start == Start::Direct;
    std::string locale = plan.utf8 ? "LC_ALL=C.UTF-8 " : "LC_ALL=C ";
    // A pane whose program is its own command stays, dead, once the program has ended.
    std::unique_ptr<TmuxSession> directPane;
    std::unique_ptr<ProgramPane> script;
    if (direct)
      directPane = std::make_unique<TmuxSession>(
          80, 25, "env TERM=screen-256color " + locale + QUENTALE_BINARY,
          "set -g remain-on-exit on");
    else
      script =
          std::make_unique<ProgramPane>(PaneLaunch{.environment = "TERM=screen-256color " + locale,
                                                   .heldBack = plan.start == Start::HeldBack});
    TmuxSession& pane = direct ? *directPane : script->pane();
    const std::string dir = direct ? "" : script->folder();
    auto programPid = [&] {
      return firstLine(direct ? pane.tmux("display -p -t 0 '#{pane_pid}'")
                              : readFile(dir + "/pid"));
    };
    // The exit status, or empty while the program runs.
    auto exitStatus = [&]() -> std::string {
      if (!direct) return firstLine(readFile(dir + "/status"));
      if (firstLine(pane.tmux("display -p -t 0 '#{pane_dead}'")) != "1") return "";
      std::string status = firstLine(pane.tmux("display -p -t 0 '#{pane_dead_status}'"));
      return status.empty() ? zombieStatus(programPid()) : status;
    };
    // The window keeps its size: each signal only asks for a repaint.
    std::atomic<bool> typing{true};
    std::thread resizer;
    if (plan.resizeSignals) {
      resizer = std::thread([&, seed = random()] {
        std::mt19937 gaps(static_cast<std::mt19937::result_type>(seed));
        while (typing) {
          std::string pid = programPid();
          if (!pid.empty()) ::kill(static_cast<pid_t>(std::atol(pid.c_str())), SIGWINCH);
          std::this_thread::sleep_for(milliseconds(gaps() % 30));
        }
      });
    }
    for (int i = 0; i < 4; ++i) {
      const Answer& answer = plan.answers[i];
      if (answer.waitForQuestion && !pane.waitForText(kQuestions[i])) {
        outcome.wrong = true;
        outcome.report =
            "no question " + std::to_string(i + 1) + "\n" + evidence(pane, programPid());
        break;
      }
      std::this_thread::sleep_for(milliseconds(answer.delayMs));
      std::string text = kAnswers[i];
      if (answer.enterApart) {
        send(pane, text, answer, random);
        pane.press("Enter");
      } else {
        send(pane, text + "\r", answer, random);
      }
      if (i == 0 && plan.start == Start::HeldBack) script->go();
    }
    typing = false;
    if (resizer.joinable()) resizer.join();
    if (!outcome.wrong) {
      auto lastKey = Clock::now();
      bool ended = pane.waitUntil([&] { return !exitStatus().empty(); },
                                  std::chrono::duration_cast<milliseconds>(kEndWithin));
      outcome.endSeconds = std::chrono::duration<double>(Clock::now() - lastKey).count();
      if (!ended) {
        outcome.stalled = true;
        outcome.report = "no end " + std::to_string(kEndWithin.count()) +
                         " s after the last Enter\n" + evidence(pane, programPid());
      } else {
        std::vector<std::string> rows = pane.rows();
        auto shows = [&](const std::string& text) {
          return std::any_of(rows.begin(), rows.end(),
                             [&](const std::string& row) { return row.find(text) == 0; });
        };
        std::string status = exitStatus();
        if (status != "0" || !shows(std::string(kQuestion3) + "360") ||
            !shows("Each monthly payment will be 1645.06") ||
            !shows(std::string(kQuestionJ) + "0")) {
          outcome.wrong = true;
          outcome.report =
              "ended with status " + status + " on another screen\n" + evidence(pane, "");
        }
      }
    }
  }
  return outcome;
}

int run(int argc, char** argv) {
  long runs = 200, jobs = 8, seconds = 100;
  unsigned long seed = static_cast<unsigned long>(Clock::now().time_since_epoch().count());
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string option = argv[i];
    long value = std::atol(argv[i + 1]);
    if (option == "--runs")
      runs = value;
    else if (option == "--jobs")
      jobs = value;
    else if (option == "--seconds")
      seconds = value;
    else if (option == "--seed")
      seed = std::strtoul(argv[i + 1], nullptr, 10);
  }
  if (std::string skipped = terminalTestsSkipped(); !skipped.empty()) {
    std::printf("typing stress: %s\n", skipped.c_str());
    return 77;
  }

  std::atomic<long> next{0};
  std::atomic<long> done{0}, stalls{0}, wrong{0};
  std::mutex reporting;
  std::vector<double> endTimes;
  auto began = Clock::now();
  auto deadline = began + std::chrono::seconds(seconds);
  std::vector<std::thread> workers;
  for (long job = 0; job < jobs; ++job) {
    workers.emplace_back([&, job] {
      std::mt19937 random(
          static_cast<std::mt19937::result_type>(seed + static_cast<unsigned long>(job)));
      for (long index; (index = next++) < runs && Clock::now() < deadline;) {
        Plan plan = randomPlan(random);
        Outcome outcome = runOnce(plan, random);
        ++done;
        std::lock_guard<std::mutex> lock(reporting);
        if (!outcome.stalled && outcome.endSeconds > 0) endTimes.push_back(outcome.endSeconds);
        if (!outcome.stalled && !outcome.wrong) continue;
        ++(outcome.stalled ? stalls : wrong);
        std::printf("run %ld (%s): %s", index, describe(plan).c_str(), outcome.report.c_str());
        std::fflush(stdout);
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  double elapsed = std::chrono::duration<double>(Clock::now() - began).count();
  // How long the healthy runs took from their last key to their end, as seen from here.
  std::sort(endTimes.begin(), endTimes.end());
  auto share = [&](double fraction) {
    return endTimes.empty() ? 0.0
                            : endTimes[static_cast<std::size_t>(
                                  fraction * static_cast<double>(endTimes.size() - 1))];
  };
  std::printf(
      "typing stress: %ld runs in %.0f s (%.1f a second, %ld side by side, seed %lu): "
      "%ld stalled, %ld ended wrong; end after the last key: median %.3f s, 99%% %.3f s, "
      "slowest %.3f s\n",
      done.load(), elapsed, static_cast<double>(done.load()) / elapsed, jobs, seed, stalls.load(),
      wrong.load(), share(0.5), share(0.99), share(1.0));
  return stalls == 0 && wrong == 0 ? 0 : 1;
}

}  // namespace
}  // namespace quentale

int main(int argc, char** argv) {
  return quentale::run(argc, argv);
}
