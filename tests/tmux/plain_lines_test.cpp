// The program on a terminal that cannot place its cursor (TERM dumb, empty or unset), in a
// tmux pane: the dialogue in plain lines exactly as a pipe receives it, the answers typed
// with the terminal's own line editing, the report, Ctrl-C and Ctrl-D followed by the key
// prompt, one stream redirected, and the terminal's settings handed back as found.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/example_screen.h"
#include "support/terminal_test.h"

namespace quentale {
namespace {

using namespace test_support;  // the pane, its fixture, the shell and the example's questions

constexpr int kRows = 40;
const char* const kKeyPrompt = "Hit any key to return to system";

// What a pipe receives from the program for these answers.
std::string pipedTranscript(const std::string& answers) {
  return shellOutput("printf '" + answers + "' | env -u NO87 " + QUENTALE_BINARY);
}

// A transcript's lines as a pane of kRows rows shows them.
std::vector<std::string> paneLines(const std::string& transcript) {
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < transcript.size(); ++i) {
    if (transcript.compare(i, 2, "\r\n") == 0) {
      lines.emplace_back();
      ++i;
    } else {
      lines.back() += transcript[i];
    }
  }
  for (std::string& line : lines) line.erase(line.find_last_not_of(' ') + 1);
  lines.resize(kRows);
  return lines;
}

std::vector<std::string> paneRows(ProgramPane& shell) {
  std::vector<std::string> rows = shell.rows();
  rows.resize(kRows);
  return rows;
}

// The terminal was sent text only: no escape or other control sequence, no colour. (The
// terminal's own echo of an erased character is a backspace.)
void expectPlainText(ProgramPane& shell) {
  std::string received = shell.received();
  for (char c : received) {
    unsigned char byte = static_cast<unsigned char>(c);
    ASSERT_TRUE((byte >= 32 && byte != 127) || c == '\r' || c == '\n' || c == '\b')
        << "byte " << int(byte) << " in " << received;
  }
  for (const auto& row : shell.pane().cells())
    for (const auto& cell : row) ASSERT_TRUE(cell.foreground.empty() && cell.background.empty());
}

class PlainTerminal : public TerminalTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void start(const std::string& command = "\"$BIN\"") {
    TerminalTest::start({.height = kRows,
                         .environment = std::string("-u NO87 ") + GetParam(),
                         .command = command,
                         .recorded = true});
  }
  ProgramPane& shell() { return run(); }
  // Presses a key at the key prompt, past its pause; the program then ends.
  void pressAKey() {
    ASSERT_TRUE(pane().waitForText(kKeyPrompt));
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    pane().type("x");
    EXPECT_EQ(status(), 0);
  }
};

TEST_P(PlainTerminal, TheExampleShowsWhatAPipeReceives) {
  start();
  answer(kQuestion1, "220000");
  // The terminal's own line editing, left as the terminal keeps it while a line is typed.
  ASSERT_TRUE(pane().waitForText(kQuestion2));
  EXPECT_EQ(shell().settingsNow(), shell().settingsBefore());
  pane().type("8.25");
  pane().press("BSpace");
  pane().press("Enter");
  answer(kQuestion3, "360");
  answer(kQuestionJ, "12");
  EXPECT_EQ(status(), 0);
  EXPECT_EQ(paneRows(shell()), paneLines(pipedTranscript("220000\\n8.2\\n360\\n12\\n")));
  expectPlainText(shell());
  expectSettingsRestored();
}

TEST_P(PlainTerminal, ARateOfZeroShowsTheReportAndTheKeyPrompt) {
  start();
  answer(kQuestion1, "220000");
  answer(kQuestion2, "0");
  answer(kQuestion3, "360");
  ASSERT_TRUE(pane().waitForText(kKeyPrompt));
  std::vector<std::string> expected = paneLines(pipedTranscript("220000\\n0\\n360\\n"));
  expected[17] = "";
  expected[18] = kKeyPrompt;
  EXPECT_EQ(paneRows(shell()), expected);
  pressAKey();
  expected.erase(expected.begin() + 19);  // the line end after the key; the key not shown
  expected.push_back("");
  EXPECT_EQ(paneRows(shell()), expected);
  EXPECT_EQ(pane().cursor(), (std::pair{20, 1}));
  expectPlainText(shell());
  expectSettingsRestored();
}

TEST_P(PlainTerminal, ASignalAtTheKeyPromptHandsTheSettingsBack) {
  start();
  answer(kQuestion1, "220000");
  answer(kQuestion2, "0");
  answer(kQuestion3, "360");
  ASSERT_TRUE(pane().waitForText(kKeyPrompt));
  // The one time the program changes the terminal's settings: for the prompt's key.
  ASSERT_TRUE(pane().waitUntil([&] { return shell().settingsNow() != shell().settingsBefore(); }));
  pid_t program = pane().processNamed("quentale");
  ASSERT_GT(program, 0);
  ::kill(program, SIGTERM);
  EXPECT_EQ(status(), 128 + SIGTERM);
  expectSettingsRestored();
}

TEST_P(PlainTerminal, CtrlCBreaksOffTheAnswer) {
  start();
  answer(kQuestion1, "220000");
  answer(kQuestion2, "8.2");
  ASSERT_TRUE(pane().waitForText(kQuestion3));
  pane().type("123");
  pane().press("C-c");
  ASSERT_TRUE(pane().waitForText(kKeyPrompt));
  std::vector<std::string> rows = paneRows(shell());
  // The terminal shows what was typed, and the Ctrl-C as it echoes it.
  EXPECT_TRUE(rows[14].starts_with(std::string(kQuestion3) + "123")) << rows[14];
  EXPECT_EQ(rows[15], "*Break*");
  EXPECT_EQ(rows[16], kKeyPrompt);
  pressAKey();
  expectPlainText(shell());
  expectSettingsRestored();
}

TEST_P(PlainTerminal, CtrlDIsTheEndOfTheInput) {
  start();
  answer(kQuestion1, "220000");
  ASSERT_TRUE(pane().waitForText(kQuestion2));
  pane().type("8.");
  pane().press("C-d");  // hands over "8." without a line end
  pane().press("C-d");  // on an empty line: the end of the input
  ASSERT_TRUE(pane().waitForText(kKeyPrompt));
  std::vector<std::string> expected = paneLines(pipedTranscript("220000\\n8."));
  expected[15] = "";
  expected[16] = kKeyPrompt;
  EXPECT_EQ(paneRows(shell()), expected);
  pressAKey();
  expectPlainText(shell());
  expectSettingsRestored();
}

TEST_P(PlainTerminal, WithTheOutputRedirectedItGetsThePipedTranscript) {
  start("\"$BIN\" > \"$DIR/out\"");
  // Nothing is shown but the answers as the terminal echoes them: type them all ahead.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  pane().type("220000\r8.2\r360\r12\r");
  EXPECT_EQ(status(), 0);
  EXPECT_EQ(shell().file("out"), pipedTranscript("220000\\n8.2\\n360\\n12\\n"));
  EXPECT_EQ(paneRows(shell()), paneLines("220000\r\n8.2\r\n360\r\n12\r\n"));
  expectSettingsRestored();
}

TEST_P(PlainTerminal, WithTheInputRedirectedItShowsThePipedTranscript) {
  start("printf '220000\\n0\\n360\\n' | \"$BIN\"");
  EXPECT_EQ(status(), 0);
  EXPECT_EQ(paneRows(shell()), paneLines(pipedTranscript("220000\\n0\\n360\\n")));
  expectPlainText(shell());
  expectSettingsRestored();
}

INSTANTIATE_TEST_SUITE_P(Terminals, PlainTerminal,
                         ::testing::Values("TERM=dumb", "TERM=", "-u TERM"),
                         [](const auto& instance) -> std::string {
                           switch (instance.index) {
                             case 0:
                               return "Dumb";
                             case 1:
                               return "Empty";
                             default:
                               return "Unset";
                           }
                         });

}  // namespace
}  // namespace quentale
