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
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "calculator/example_screen.h"
#include "calculator/tmux_session.h"

namespace quentale::testing {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

const char* const kAnswers[] = {"220000", "8.2", "360", "0"};
const char* const kQuestions[] = {kQuestion1, kQuestion2, kQuestion3, kQuestionJ};

// How long a healthy run may take, under load, from its last Enter to its end.
constexpr auto kEndWithin = std::chrono::seconds(8);

enum class Start {
  Shown,    // the first answer waits for the first question like the others
  Racing,   // the first answer is typed as soon as the pane exists, while the program starts
  HeldBack  // the first answer is typed before the program starts, in the shell's modes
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
};

std::string describe(const Plan& plan) {
  static const char* const kStarts[] = {"shown", "racing", "held back"};
  std::ostringstream text;
  text << "start " << kStarts[static_cast<int>(plan.start)];
  for (const Answer& answer : plan.answers)
    text << "; " << (answer.waitForQuestion ? "wait" : "ahead") << " +" << answer.delayMs << "ms"
         << (answer.keyByKey ? " key by key" : "") << (answer.enterApart ? "" : " with Enter");
  if (plan.resizeSignals) text << "; resize signals";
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
  plan.start = start < 6 ? Start::Shown : start < 8 ? Start::Racing : Start::HeldBack;
  for (Answer& answer : plan.answers) {
    answer.waitForQuestion = chance(75);
    answer.delayMs = delay();
    answer.keyByKey = chance(30);
    answer.enterApart = chance(70);
  }
  if (plan.start != Start::Shown) plan.answers[0].waitForQuestion = false;
  plan.resizeSignals = chance(25);
  return plan;
}

std::string readFile(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

bool exists(const std::string& path) {
  return ::access(path.c_str(), F_OK) == 0;
}

struct Outcome {
  bool stalled = false;
  bool wrong = false;
  std::string report;
};

// What the terminal and the program looked like when the run went wrong.
std::string evidence(TmuxSession& pane, const std::string& dir) {
  std::ostringstream text;
  std::string pid = readFile(dir + "/pid");
  pid.erase(pid.find_last_not_of('\n') + 1);
  if (!pid.empty()) {
    std::string call = readFile("/proc/" + pid + "/syscall");
    call.erase(call.find_last_not_of('\n') + 1);
    text << "  program " << pid << " in system call: " << call << " (wchan "
         << readFile("/proc/" + pid + "/wchan") << ")\n";
  }
  int fd = ::open(pane.paneTty().c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  int unread = -1;
  if (fd >= 0) {
    ::ioctl(fd, FIONREAD, &unread);
    ::close(fd);
  }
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
  std::string dir = newTestFolder();
  std::ofstream(dir + "/run") << "cd \"$DIR\" || exit 1\n"
                              << (plan.start == Start::HeldBack
                                      ? "while [ ! -e go ]; do sleep 0.01; done\n"
                                      : "")
                              << "sh -c 'echo $$ > pid; exec \"$BIN\"'\n"
                                 "echo $? > status.new\n"
                                 "mv status.new status\n"
                                 "exec sleep 600\n";
  {
    TmuxSession pane(
        80, 25,
        "env DIR=" + dir + " BIN=" + QUENTALE_BINARY + " TERM=screen-256color sh " + dir + "/run");
    // The window keeps its size: each signal only asks for a repaint.
    std::atomic<bool> typing{true};
    std::thread resizer;
    if (plan.resizeSignals) {
      resizer = std::thread([&, seed = random()] {
        std::mt19937 gaps(static_cast<std::mt19937::result_type>(seed));
        while (typing) {
          std::string pid = readFile(dir + "/pid");
          if (!pid.empty()) ::kill(static_cast<pid_t>(std::atol(pid.c_str())), SIGWINCH);
          std::this_thread::sleep_for(milliseconds(gaps() % 30));
        }
      });
    }
    for (int i = 0; i < 4; ++i) {
      const Answer& answer = plan.answers[i];
      if (answer.waitForQuestion && !pane.waitForText(kQuestions[i])) {
        outcome.wrong = true;
        outcome.report = "no question " + std::to_string(i + 1) + "\n" + evidence(pane, dir);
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
      if (i == 0 && plan.start == Start::HeldBack) std::ofstream(dir + "/go");
    }
    typing = false;
    if (resizer.joinable()) resizer.join();
    if (!outcome.wrong) {
      bool ended = pane.waitUntil([&] { return exists(dir + "/status"); },
                                  std::chrono::duration_cast<milliseconds>(kEndWithin));
      if (!ended) {
        outcome.stalled = true;
        outcome.report = "no end " + std::to_string(kEndWithin.count()) +
                         " s after the last Enter\n" + evidence(pane, dir);
      } else {
        std::vector<std::string> rows = pane.rows();
        auto shows = [&](const std::string& text) {
          return std::any_of(rows.begin(), rows.end(),
                             [&](const std::string& row) { return row.find(text) == 0; });
        };
        std::string status = readFile(dir + "/status");
        if (status != "0\n" || !shows(std::string(kQuestion3) + "360") ||
            !shows("Each monthly payment will be 1645.06") ||
            !shows(std::string(kQuestionJ) + "0")) {
          outcome.wrong = true;
          outcome.report =
              "ended with status " + status + " on another screen\n" + evidence(pane, dir);
        }
      }
    }
  }
  std::system(("rm -rf " + dir).c_str());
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
  auto began = Clock::now();
  auto deadline = began + std::chrono::seconds(seconds);
  std::vector<std::thread> workers;
  for (long job = 0; job < jobs; ++job) {
    workers.emplace_back([&, job] {
      std::mt19937 random(static_cast<std::mt19937::result_type>(seed + job));
      for (long index; (index = next++) < runs && Clock::now() < deadline;) {
        Plan plan = randomPlan(random);
        Outcome outcome = runOnce(plan, random);
        ++done;
        if (!outcome.stalled && !outcome.wrong) continue;
        ++(outcome.stalled ? stalls : wrong);
        std::lock_guard<std::mutex> lock(reporting);
        std::printf("run %ld (%s): %s", index, describe(plan).c_str(), outcome.report.c_str());
        std::fflush(stdout);
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  double elapsed = std::chrono::duration<double>(Clock::now() - began).count();
  std::printf(
      "typing stress: %ld runs in %.0f s (%.1f a second, %ld side by side, seed %lu): "
      "%ld stalled, %ld ended wrong\n",
      done.load(), elapsed, done / elapsed, jobs, seed, stalls.load(), wrong.load());
  return stalls == 0 && wrong == 0 ? 0 : 1;
}

}  // namespace
}  // namespace quentale::testing

int main(int argc, char** argv) {
  return quentale::testing::run(argc, argv);
}
