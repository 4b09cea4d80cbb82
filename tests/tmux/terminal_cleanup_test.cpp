// A terminal test leaves no tmux server and no process of its panes behind, not even one
// that ignores the hang-up, whether it ends as it should or is killed (a crash, a timeout).
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "support/tmux_session.h"

namespace quentale {
namespace {

using namespace test_support;  // the pane and the tests' folders

// Set in the copy of this program that the test starts and kills.
constexpr const char* kReportTo = "QUENTALE_TEST_DIES_REPORTING_TO";

// Sleeps with the hang-up ignored, as a program started under nohup does.
constexpr const char* kDeafSleep = "trap '' HUP; exec sleep 600";

// Ended and reaped, or ended and waiting to be reaped by whichever parent it has now.
bool ended(const std::string& pid) {
  std::string stat = readFile("/proc/" + pid + "/stat");
  std::size_t nameEnd = stat.rfind(')');
  return nameEnd == std::string::npos || stat.compare(nameEnd + 2, 1, "Z") == 0;
}

TEST(TerminalTestCleanUp, AProgramKilledMidTestLeavesNoServerOrPaneBehind) {
  if (std::string skipped = terminalTestsSkipped(); !skipped.empty()) GTEST_SKIP() << skipped;
  if (const char* report = std::getenv(kReportTo)) {
    // The copy: a pane running a long sleep, then death by a signal no handler sees.
    TmuxSession pane(20, 5, kDeafSleep);
    std::ofstream(report) << pane.tmux("display -p -t 0 '#{pid} #{pane_pid} #{socket_path}'");
    ::kill(::getpid(), SIGKILL);
  }

  std::string dir = newTestFolder();
  ASSERT_FALSE(dir.empty());
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string command =
      std::string("env ") + kReportTo + "=" + dir + "/report /proc/" + std::to_string(::getpid()) +
      "/exe --gtest_filter=" + test->test_suite_name() + "." + test->name() + " >/dev/null 2>&1";
  [[maybe_unused]] int copyStatus = std::system(command.c_str());  // it kills itself
  std::ifstream report(dir + "/report");
  std::string server, paneProcess, socket;
  ASSERT_TRUE(report >> server >> paneProcess >> socket) << "the copy made no pane";

  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  auto gone = [&] {
    return ended(server) && ended(paneProcess) && ::access(socket.c_str(), F_OK) != 0;
  };
  while (!gone() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(ended(server)) << "the tmux server " << server << " outlived its test program";
  EXPECT_TRUE(ended(paneProcess)) << "the pane's process " << paneProcess << " is still there";
  EXPECT_NE(::access(socket.c_str(), F_OK), 0) << socket << " is still there";
  removeTestFolder(dir);
}

TEST(TerminalTestCleanUp, ASessionEndsTheProcessesOfItsPanes) {
  if (std::string skipped = terminalTestsSkipped(); !skipped.empty()) GTEST_SKIP() << skipped;
  std::string paneProcess;
  {
    TmuxSession pane(20, 5, kDeafSleep);
    paneProcess = pane.tmux("display -p -t 0 '#{pane_pid}'");
    paneProcess.erase(paneProcess.find_last_not_of('\n') + 1);
    ASSERT_FALSE(ended(paneProcess));
  }
  EXPECT_TRUE(ended(paneProcess)) << "the pane's process " << paneProcess << " is still there";
}

}  // namespace
}  // namespace quentale
