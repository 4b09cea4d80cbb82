// The program started with arguments: "--help" and "-h" print the usage, "--version" the
// version, each on standard output with status 0 and the terminal left alone; every other
// argument is ignored and the dialogue runs. (On a terminal: tests/terminal.)
#include <gtest/gtest.h>

#include <string>

#include "support/child_process.h"

namespace quentale {
namespace {

using test_support::shellOutput;

// The project's version, as the build description gives it.
const std::string kVersionLine = "quentale " QUENTALE_VERSION "\n";

// The program with `arguments` (shell words), the example's answers on a pipe: what it
// writes on both streams, then "status N".
std::string run(const std::string& arguments) {
  return shellOutput("printf '220000\\n8.2\\n360\\n12\\n' | env -u NO87 NO87=shown " +
                     std::string(QUENTALE_BINARY) + " " + arguments + " 2>&1; echo \"status $?\"");
}

std::string usage() {
  std::string text = run("--help");
  return text.substr(0, text.rfind("status "));
}

TEST(CommandLine, HelpAndVersionPrintTheirTextOnly) {
  std::string help = usage();
  EXPECT_TRUE(help.starts_with("Usage: quentale [--help | --version]\n")) << help;
  EXPECT_NE(help.find("pipe"), std::string::npos) << help;
  EXPECT_NE(help.find("quentale(1)"), std::string::npos) << help;
  EXPECT_EQ(help.find_first_of("\r\x1b"), std::string::npos) << help;
  EXPECT_EQ(help.find("shown"), std::string::npos) << "NO87 was echoed";

  struct Case {
    const char* arguments;
    std::string output;
  };
  const Case cases[] = {
      {"--help", help},
      {"-h", help},
      {"--version", kVersionLine},
      {"--verbose --version --help", kVersionLine},  // the first option decides
      {"x -h --version", help},
  };
  for (const Case& c : cases) EXPECT_EQ(run(c.arguments), c.output + "status 0\n") << c.arguments;
}

TEST(CommandLine, OtherArgumentsAreIgnored) {
  std::string dialogue = run("");
  ASSERT_NE(dialogue.find("17974.6"), std::string::npos) << dialogue;
  for (const char* arguments : {"x", "--helpme", "-v", "--Version", "-- --help", "- -hv"})
    EXPECT_EQ(run(arguments), dialogue) << arguments;
}

TEST(CommandLine, AFailedWriteIsReported) {
  EXPECT_EQ(shellOutput(std::string(QUENTALE_BINARY) + " --version 2>&1 >/dev/full; echo $?"),
            "quentale: write error: No space left on device\n1\n");
}

}  // namespace
}  // namespace quentale
