// "--help" and "--version" on a terminal: only their text reaches it, and its settings are
// left as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/program_pane.h"

namespace quentale {
namespace {

using namespace test_support;  // the pane and the shell

// The project's version, as the build description gives it.
const std::string kVersionLine = "quentale " QUENTALE_VERSION "\n";

TEST(CommandLine, OnATerminalOnlyTheTextAppears) {
  if (!TmuxSession::available()) GTEST_SKIP() << terminalTestsSkipped();
  std::string help = shellOutput("env -u NO87 " + std::string(QUENTALE_BINARY) + " --help 2>&1");
  for (const std::string& arguments : {std::string("--help"), std::string("--version")}) {
    ProgramPane shell(
        {.environment = "NO87=shown", .command = "\"$BIN\" " + arguments, .recorded = true});
    EXPECT_EQ(shell.status(), 0) << arguments;
    const std::string& text = arguments == "--help" ? help : kVersionLine;
    // The terminal turns each line feed into CR LF; nothing else reaches it.
    std::string expected;
    for (char c : text) expected += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(shell.received(), expected) << arguments;
    std::vector<std::string> rows = shell.rows();
    rows.resize(25);
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) c == '\n' ? (lines.push_back(line), line.clear()) : line.push_back(c);
    lines.resize(25);
    EXPECT_EQ(rows, lines) << arguments;
    EXPECT_EQ(shell.pane().cursor().first,
              static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1);
    EXPECT_FALSE(shell.settingsBefore().empty());
    EXPECT_EQ(shell.settingsAfter(), shell.settingsBefore()) << arguments;
  }
}

}  // namespace
}  // namespace quentale
