// The whole program under rough handling. In a real terminal (a tmux pane of 80 x 25): every
// way out hands the terminal's settings back, a stop and a resize repaint the screen, a paste
// loses nothing. Through pipes: a megabyte of random input ends it quietly, a reader that
// goes away ends it as it ends a filter, output that fails ends it with status 1, and pipes
// handed over non-blocking lose nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "calculator/example_screen.h"
#include "calculator/tmux_session.h"

extern char** environ;

namespace quentale {
namespace {

using testing::ScreenCell;
using testing::TmuxSession;
using namespace testing;  // the example's questions and screen

constexpr int kWidth = 80;
constexpr int kHeight = 25;

std::string readFile(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

const char* const kKeyPrompt = "Hit any key to return to system";
const char* const kExampleAnswers = "220000\n8.2\n360\n12\n";

// The console's 25 rows of 80 columns, without trailing blanks (a larger pane shows more).
std::vector<std::string> consoleRows(std::vector<std::string> rows) {
  rows.resize(kHeight);
  for (std::string& row : rows) {
    if (row.size() > static_cast<std::size_t>(kWidth)) row.resize(kWidth);
    row.erase(row.find_last_not_of(' ') + 1);
  }
  return rows;
}

std::vector<std::vector<ScreenCell>> consoleCells(std::vector<std::vector<ScreenCell>> cells) {
  cells.resize(kHeight);
  for (auto& row : cells)
    if (row.size() > static_cast<std::size_t>(kWidth)) row.resize(kWidth);
  return cells;
}

// The first cell that looks different, described; empty when the screens look the same. A
// blank shows no foreground, so only its background counts.
std::string cellDifference(const std::vector<std::vector<ScreenCell>>& expected,
                           const std::vector<std::vector<ScreenCell>>& actual) {
  for (std::size_t row = 0; row < expected.size() && row < actual.size(); ++row) {
    std::size_t width = std::max(expected[row].size(), actual[row].size());
    for (std::size_t column = 0; column < width; ++column) {
      auto describe = [&](const std::vector<ScreenCell>& cells) -> std::string {
        if (column >= cells.size()) return "erased";
        const ScreenCell& cell = cells[column];
        std::string background = " on background \"" + cell.background + "\"";
        if (cell.glyph == U' ') return "blank" + background;
        return "U+" + std::to_string(static_cast<unsigned long>(cell.glyph)) + " in \"" +
               cell.foreground + "\"" + background;
      };
      std::string was = describe(expected[row]), now = describe(actual[row]);
      if (was != now)
        return "row " + std::to_string(row + 1) + " column " + std::to_string(column + 1) + ": " +
               now + ", expected " + was;
    }
  }
  return expected.size() == actual.size() ? "" : "a different number of rows";
}

// A row as expected, where each '#' stands for one upper-case hexadecimal digit.
bool rowMatches(const std::string& row, const std::string& expected) {
  if (row.size() != expected.size()) return false;
  for (std::size_t i = 0; i < row.size(); ++i) {
    bool hexDigit = (row[i] >= '0' && row[i] <= '9') || (row[i] >= 'A' && row[i] <= 'F');
    if (expected[i] == '#' ? !hexDigit : row[i] != expected[i]) return false;
  }
  return true;
}

// Fills the console's whole area with '#', as another program writing on the terminal would.
std::string garbage() {
  std::string bytes = "\x1b[0m";
  for (int row = 1; row <= kHeight; ++row)
    bytes += "\x1b[" + std::to_string(row) + ";1H" + std::string(kWidth, '#');
  return bytes;
}
bool showsGarbage(const std::vector<std::string>& rows) {
  std::vector<std::string> shown = consoleRows(rows);
  for (const std::string& row : shown)
    if (row != std::string(kWidth, '#')) return false;
  return true;
}

// The program's command name as the process table shows it.
std::string programName() {
  std::string path = QUENTALE_BINARY;
  return path.substr(path.find_last_of('/') + 1).substr(0, 15);
}

// One run of the program in a pane, in a folder of its own where the terminal's settings
// from before and after the run and the exit status as the shell saw it are kept.
class PaneRun : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string skipped = testing::terminalTestsSkipped(); !skipped.empty())
      GTEST_SKIP() << skipped;
    dir_ = testing::newTestFolder();
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override {
    session_.reset();
    if (!dir_.empty()) testing::removeTestFolder(dir_);
  }

  // The screen comes back as it was: its rows, its cells' colours and the cursor.
  void expectRepainted(const std::vector<std::string>& shown,
                       const std::vector<std::vector<ScreenCell>>& shownCells,
                       std::pair<int, int> cursor) {
    EXPECT_TRUE(pane().waitUntil([&] {
      return consoleRows(pane().rows()) == shown && pane().cursor() == cursor;
    })) << "the screen was not repainted";
    EXPECT_EQ(consoleRows(pane().rows()), shown);
    EXPECT_EQ(cellDifference(shownCells, consoleCells(pane().cells())), "");
    EXPECT_EQ(pane().cursor(), cursor);
  }

  std::string environment() const { return "env DIR=" + dir_ + " BIN=" + QUENTALE_BINARY + " "; }

  // The program started by a script of `sh`. With `holdBack`, the script waits for the file
  // "go" before it starts the program, so that keys can be typed ahead of it.
  void startScript(bool holdBack = false) {
    std::ofstream(dir_ + "/run") << "cd \"$DIR\" || exit 1\n"
                                    "ulimit -c 0\n"  // a quit signal leaves no core behind
                                    "stty -g > before\n"
                                 << (holdBack ? "while [ ! -e go ]; do sleep 0.01; done\n" : "")
                                 << "\"$BIN\"\n"
                                    "echo $? > status.new\n"
                                    "stty -g > after\n"
                                    "mv status.new status\n"
                                    "exec sleep 600\n";
    session_ =
        std::make_unique<TmuxSession>(kWidth, kHeight, environment() + "sh " + dir_ + "/run");
  }

  // An interactive shell with job control (`shell` is its command line), in which a stopped
  // program stays stopped. The program is started by `runInShell`, and `finishInShell`
  // records how it ended.
  void startShell(const std::string& shell) {
    session_ = std::make_unique<TmuxSession>(
        kWidth, kHeight, environment() + "PS1='$ ' HISTFILE=" + dir_ + "/history " + shell);
  }
  void shellLine(const std::string& line) {
    pane().type(line);
    pane().press("Enter");
  }
  void runInShell() {
    shellLine("stty -g > \"$DIR/before\"");
    ASSERT_TRUE(pane().waitUntil([&] { return !readFile(dir_ + "/before").empty(); }));
    shellLine("\"$BIN\"");
  }
  void finishInShell() {
    shellLine(
        "s=$?; stty -g > \"$DIR/after\"; echo $s > \"$DIR/status.new\"; "
        "mv \"$DIR/status.new\" \"$DIR/status\"");
  }

  TmuxSession& pane() { return *session_; }

  // Waits for the program to end; its exit status as the shell saw it.
  int status() {
    EXPECT_TRUE(pane().waitUntil([&] { return ::access((dir_ + "/status").c_str(), F_OK) == 0; }))
        << "the program did not end";
    return std::atoi(readFile(dir_ + "/status").c_str());
  }
  std::string settingsBefore() { return readFile(dir_ + "/before"); }
  void expectSettingsRestored() {
    std::string before = settingsBefore(), after = readFile(dir_ + "/after");
    EXPECT_FALSE(before.empty());
    EXPECT_EQ(before, after) << "the terminal's settings changed";
  }
  // Raw mode is taken while the program runs: otherwise a restored setting proves nothing.
  void expectRawModeTaken() {
    std::string before = settingsBefore();
    before.erase(before.find_last_not_of('\n') + 1);
    EXPECT_NE(pane().terminalSettings(), before) << "the program runs in the shell's modes";
  }
  pid_t programPid() {
    pid_t pid = 0;
    EXPECT_TRUE(pane().waitUntil([&] { return (pid = pane().processNamed(programName())) != 0; }))
        << "the program is not on the pane's terminal";
    return pid;
  }
  void answer(const std::string& question, const std::string& text) {
    ASSERT_TRUE(pane().waitForText(question)) << "no question: " << question;
    pane().type(text);
    pane().press("Enter");
  }

  std::string dir_;
  std::unique_ptr<TmuxSession> session_;
};

// ---------------------------------------------------------------------------------------
// Every way out of a run started from the keyboard.

struct WayOut {
  const char* name;
  std::vector<std::string> answers;  // typed, each ended with Enter
  std::string typed;                 // then typed at the next question, without Enter
  std::string keys;                  // then these keys pressed (tmux key names), if any
  int signal;                        // or this signal sent to the program, if not 0
  // The rows just above "Hit any key to return to system"; none when no key is awaited.
  std::vector<std::string> abovePrompt;
  int status;
};

std::ostream& operator<<(std::ostream& out, const WayOut& way) {
  return out << way.name;
}

const char* const kQuestions[] = {kQuestion1, kQuestion2, kQuestion3, kQuestionJ};

const WayOut kWaysOut[] = {
    {"NormalEndAfterTheLastAnswer", {"220000", "8.2", "360", "12"}, "", "", 0, {}, 0},
    {"NormalEndAtJZero", {"220000", "8.2", "360", "0"}, "", "", 0, {}, 0},
    {"OverflowAtRateZero",
     {"220000", "0", "360"},
     "",
     "",
     0,
     {"Overflow in module QUENTAL  at address ####:####", ""},
     0},
    {"DivisionByZeroAtNoPayments",
     {"220000", "8.2", "0"},
     "",
     "",
     0,
     {"Division by zero in module QUENTAL  at address ####:####", ""},
     0},
    {"IllegalFunctionCallAtRateMinus1200",
     {"220000", "-1200", "360"},
     "",
     "",
     0,
     {"Illegal function call in module QUENTAL  at address ####:####", ""},
     0},
    {"BreakByCtrlC",
     {"220000", "8.2"},
     "123",
     "C-c",
     0,
     {"How many monthly payments will you make? 123*Break*"},
     0},
    {"BreakBySigint",
     {"220000", "8.2"},
     "123",
     "",
     SIGINT,
     {"How many monthly payments will you make? 123*Break*"},
     0},
    {"SigtermDuringLineEntry", {"220000"}, "8.", "", SIGTERM, {}, 128 + SIGTERM},
    {"SighupDuringLineEntry", {"220000"}, "8.", "", SIGHUP, {}, 128 + SIGHUP},
    {"SigquitDuringLineEntry", {"220000"}, "8.", "", SIGQUIT, {}, 128 + SIGQUIT},
};

class WaysOut : public PaneRun, public ::testing::WithParamInterface<WayOut> {};

TEST_P(WaysOut, HandTheTerminalsSettingsBackUnchanged) {
  const WayOut& way = GetParam();
  startScript();
  ASSERT_TRUE(pane().waitForText(kQuestion1));
  pid_t pid = programPid();
  expectRawModeTaken();
  for (std::size_t i = 0; i < way.answers.size(); ++i) answer(kQuestions[i], way.answers[i]);
  if (!way.typed.empty()) {
    std::string question = kQuestions[way.answers.size()];
    ASSERT_TRUE(pane().waitForText(question));
    pane().type(way.typed);
    ASSERT_TRUE(pane().waitForText(question + way.typed));
  }
  if (!way.keys.empty()) pane().press(way.keys);
  if (way.signal != 0) ::kill(pid, way.signal);

  if (!way.abovePrompt.empty()) {
    ASSERT_TRUE(pane().waitForText(kKeyPrompt));
    std::vector<std::string> rows = consoleRows(pane().rows());
    std::size_t prompt = 0;
    while (prompt < rows.size() && rows[prompt] != kKeyPrompt) ++prompt;
    ASSERT_LT(prompt, rows.size()) << "the key prompt has scrolled";
    ASSERT_GE(prompt, way.abovePrompt.size());
    for (std::size_t i = 0; i < way.abovePrompt.size(); ++i) {
      const std::string& row = rows[prompt - way.abovePrompt.size() + i];
      EXPECT_TRUE(rowMatches(row, way.abovePrompt[i]))
          << "row " << prompt - way.abovePrompt.size() + i + 1 << ": \"" << row << "\", expected \""
          << way.abovePrompt[i] << "\"";
    }
    // Keys typed before the program waits for its key are thrown away; one key after that
    // ends it.
    ASSERT_TRUE(pane().waitUntil([&] { return testing::waitsForInputWithoutTimeLimit(pid); }))
        << "the program does not wait for a key";
    pane().type("x");
    EXPECT_EQ(status(), way.status);
    EXPECT_EQ(pane().cursor(), (std::pair{static_cast<int>(prompt) + 2, 1}))
        << "no line end after the key";
  } else {
    EXPECT_EQ(status(), way.status);
  }
  expectSettingsRestored();
}

INSTANTIATE_TEST_SUITE_P(Robustness, WaysOut, ::testing::ValuesIn(kWaysOut),
                         [](const auto& instance) { return std::string(instance.param.name); });

// ---------------------------------------------------------------------------------------
// A stop, a resize and a paste.

struct Shell {
  const char* name;
  const char* command;
  // The shell leaves the terminal's modes as it finds them (it edits no line itself and
  // restores nothing after a job), so while the program is stopped, and after it has been
  // continued and has ended, the modes are the ones the program handed back. A shell that
  // keeps modes of its own (bash) hides them; there only the screen tells.
  bool leavesModes;
};

std::ostream& operator<<(std::ostream& out, const Shell& shell) {
  return out << shell.name;
}

const Shell kShells[] = {
    {"Bash", "bash --norc --noprofile -i", false},
    {"Dash", "dash -i", true},
};

class StoppedInShell : public PaneRun, public ::testing::WithParamInterface<Shell> {};

TEST_P(StoppedInShell, TheScreenIsRepaintedWhenContinuedAndTheRunGoesOnToItsEnd) {
  const Shell& shell = GetParam();
  startShell(shell.command);
  runInShell();
  answer(kQuestion1, "220000");
  answer(kQuestion2, "8.2");
  ASSERT_TRUE(pane().waitForText(kQuestion3));
  pane().type("36");
  ASSERT_TRUE(pane().waitForText(std::string(kQuestion3) + "36"));
  pid_t pid = programPid();
  std::vector<std::string> shown = consoleRows(pane().rows());
  std::vector<std::vector<ScreenCell>> shownCells = consoleCells(pane().cells());
  std::pair<int, int> cursor = pane().cursor();

  ::kill(pid, SIGTSTP);
  ASSERT_TRUE(pane().waitUntil([&] { return testing::processStopped(pid); }))
      << "the program did not stop";
  // The shell's prompt below the dialogue, in the terminal's own colours: the screen was
  // handed back.
  std::size_t promptRow = 0, promptColumn = 0;
  ASSERT_TRUE(pane().waitUntil([&] {
    std::vector<std::string> rows = consoleRows(pane().rows());
    for (promptRow = 13; promptRow < rows.size(); ++promptRow) {
      if (rows[promptRow].empty() || rows[promptRow].back() != '$') continue;
      promptColumn = rows[promptRow].size() - 1;
      return true;
    }
    return false;
  })) << "no prompt from the shell";
  std::vector<std::vector<ScreenCell>> stoppedCells = pane().cells();
  ASSERT_GT(stoppedCells.size(), promptRow);
  ASSERT_GT(stoppedCells[promptRow].size(), promptColumn);
  const ScreenCell& promptCell = stoppedCells[promptRow][promptColumn];
  EXPECT_TRUE(promptCell.foreground.empty() && promptCell.background.empty())
      << "the shell writes in the program's colours: \"" << promptCell.foreground << "\" on \""
      << promptCell.background << "\"";
  EXPECT_EQ(promptColumn, 0u) << "the shell's line ends do not return the cursor";
  if (shell.leavesModes) {
    std::string before = settingsBefore();
    before.erase(before.find_last_not_of('\n') + 1);
    // Without them the shell cannot even read the line that continues the program.
    ASSERT_EQ(pane().terminalSettings(), before) << "the program stopped in its own modes";
  }

  // Something else writes on the terminal while the program is stopped.
  pane().writeToTerminal(garbage());
  ASSERT_TRUE(pane().waitUntil([&] { return showsGarbage(pane().rows()); }));
  shellLine("fg");
  expectRepainted(shown, shownCells, cursor);

  pane().type("0");
  pane().press("Enter");
  answer(kQuestionJ, "12");
  ASSERT_TRUE(pane().waitUntil([&] { return testing::processGone(pid); }));
  std::vector<std::string> expected = kExampleScreen;
  expected[23] = "$";  // the shell's prompt, where the program left the cursor
  EXPECT_EQ(consoleRows(pane().rows()), expected);
  finishInShell();
  EXPECT_EQ(status(), 0);
  expectSettingsRestored();
}

INSTANTIATE_TEST_SUITE_P(Robustness, StoppedInShell, ::testing::ValuesIn(kShells),
                         [](const auto& instance) { return std::string(instance.param.name); });

struct Resize {
  const char* name;
  std::vector<std::pair<int, int>> sizes;  // width and height, in turn
};

std::ostream& operator<<(std::ostream& out, const Resize& resize) {
  return out << resize.name;
}

const Resize kResizes[] = {
    {"Grown", {{100, 30}}},
    {"ShrunkThenGrownBack", {{60, 15}, {80, 25}}},
    {"NarrowedAndHeightened", {{64, 40}, {90, 40}}},
};

class Resized : public PaneRun, public ::testing::WithParamInterface<Resize> {};

TEST_P(Resized, TheScreenIsRepaintedAndTheConsoleKeepsItsSize) {
  startScript();
  answer(kQuestion1, "220000");
  ASSERT_TRUE(pane().waitForText(kQuestion2));
  pane().type("8.");
  ASSERT_TRUE(pane().waitForText(std::string(kQuestion2) + "8."));
  std::vector<std::string> shown = consoleRows(pane().rows());
  std::vector<std::vector<ScreenCell>> shownCells = consoleCells(pane().cells());
  std::pair<int, int> cursor = pane().cursor();

  pane().writeToTerminal(garbage());
  ASSERT_TRUE(pane().waitUntil([&] { return showsGarbage(pane().rows()); }));
  for (auto [width, height] : GetParam().sizes) pane().resize(width, height);
  expectRepainted(shown, shownCells, cursor);

  // Still 25 rows: the last line end scrolls the title away as on the first size.
  pane().type("2");
  pane().press("Enter");
  answer(kQuestion3, "360");
  answer(kQuestionJ, "12");
  EXPECT_EQ(status(), 0);
  std::vector<std::string> rows = pane().rows();
  EXPECT_EQ(consoleRows(rows), kExampleScreen);
  for (std::size_t row = kHeight; row < rows.size(); ++row)
    EXPECT_EQ(rows[row].find_first_not_of(' '), std::string::npos)
        << "row " << row + 1 << " is outside the console: \"" << rows[row] << "\"";
  EXPECT_EQ(pane().cursor(), (std::pair{24, 1}));
  expectSettingsRestored();
}

INSTANTIATE_TEST_SUITE_P(Robustness, Resized, ::testing::ValuesIn(kResizes),
                         [](const auto& instance) { return std::string(instance.param.name); });

struct Paste {
  const char* name;
  std::string typedFirst;  // typed at the first question before the paste
  std::string pasted;
  bool beforeStart;  // pasted while the shell still holds the terminal in its own modes
};

std::ostream& operator<<(std::ostream& out, const Paste& paste) {
  return out << paste.name;
}

const Paste kPastes[] = {
    {"AllFourAnswersAtTheFirstQuestion", "", kExampleAnswers, false},
    {"TheRestOfAHalfTypedFirstAnswerAndTheOthers", "22", "0000\n8.2\n360\n12\n", false},
    {"AllFourAnswersBeforeTheProgramStarts", "", kExampleAnswers, true},
};

class Pasted : public PaneRun, public ::testing::WithParamInterface<Paste> {};

TEST_P(Pasted, AnswersAreTakenInOrderWithNothingLost) {
  const Paste& paste = GetParam();
  startScript(paste.beforeStart);
  if (paste.beforeStart) {
    ASSERT_TRUE(pane().waitUntil([&] { return !settingsBefore().empty(); }));
    pane().paste(paste.pasted);
    // The terminal echoes what it has queued; once the last answer shows, all of it waits.
    ASSERT_TRUE(pane().waitUntil([&] { return consoleRows(pane().rows())[3] == "12"; }));
    std::ofstream(dir_ + "/go");
  } else {
    ASSERT_TRUE(pane().waitForText(kQuestion1));
    if (!paste.typedFirst.empty()) {
      pane().type(paste.typedFirst);
      ASSERT_TRUE(pane().waitForText(kQuestion1 + paste.typedFirst));
    }
    pane().paste(paste.pasted);
  }
  EXPECT_EQ(status(), 0);
  EXPECT_EQ(consoleRows(pane().rows()), kExampleScreen);
  EXPECT_EQ(pane().cursor(), (std::pair{24, 1}));
  expectSettingsRestored();
}

INSTANTIATE_TEST_SUITE_P(Robustness, Pasted, ::testing::ValuesIn(kPastes),
                         [](const auto& instance) { return std::string(instance.param.name); });

// ---------------------------------------------------------------------------------------
// Through pipes: standard input and output on pipes, standard error in a file.

// Long enough for a sanitizer build on a slow machine; a healthy run takes a fraction of it.
constexpr auto kGenerousTimeout = std::chrono::seconds(120);

// How the program's ends of its pipes are handed over.
struct PipeSetUp {
  // With O_NONBLOCK set, as some parents leave them.
  bool nonBlockingInput = false;
  bool nonBlockingOutput = false;
  bool sigpipeIgnored = false;  // started with SIGPIPE ignored, as some daemons start programs
  // Standard output not on the pipe: on this file, opened for writing, or closed. Standard
  // error closed.
  const char* outputPath = nullptr;
  bool outputClosed = false;
  bool errorsClosed = false;
};

class PipedProgram {
 public:
  explicit PipedProgram(PipeSetUp setUp = {}) {
    // A write into a pipe the program has closed must fail here, not end the test.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &savedPipeAction_);

    folder_ = testing::newTestFolder();
    errorsPath_ = folder_ + "/stderr";
    int errors = ::open(errorsPath_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    int in[2], out[2];
    if (errors < 0 || ::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
    if (setUp.nonBlockingInput) ::fcntl(in[0], F_SETFL, ::fcntl(in[0], F_GETFL) | O_NONBLOCK);
    if (setUp.nonBlockingOutput) ::fcntl(out[1], F_SETFL, ::fcntl(out[1], F_GETFL) | O_NONBLOCK);
    // The environment without NO87, which would add a line to the output.
    std::vector<char*> environment;
    for (char** entry = environ; *entry; ++entry)
      if (std::strncmp(*entry, "NO87=", 5) != 0) environment.push_back(*entry);
    environment.push_back(nullptr);
    char* arguments[] = {const_cast<char*>(QUENTALE_BINARY), nullptr};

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
      else
        ::dup2(errors, STDERR_FILENO);
      // Started as a shell starts it: a closed pipe ends it unless it ignores SIGPIPE.
      struct sigaction fallback {};
      fallback.sa_handler = setUp.sigpipeIgnored ? SIG_IGN : SIG_DFL;
      ::sigaction(SIGPIPE, &fallback, nullptr);
      ::execve(QUENTALE_BINARY, arguments, environment.data());
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(errors);
    input_ = in[1];
    output_ = out[0];
    ::fcntl(input_, F_SETFL, ::fcntl(input_, F_GETFL) | O_NONBLOCK);
    ::fcntl(output_, F_SETFL, ::fcntl(output_, F_GETFL) | O_NONBLOCK);
    if (setUp.outputPath || setUp.outputClosed) closeOutput();
  }
  ~PipedProgram() {
    if (pid_ > 0 && !status_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    closeInput();
    closeOutput();
    std::remove(errorsPath_.c_str());
    ::rmdir(folder_.c_str());
    ::sigaction(SIGPIPE, &savedPipeAction_, nullptr);
  }
  PipedProgram(const PipedProgram&) = delete;
  PipedProgram& operator=(const PipedProgram&) = delete;

  bool started() const { return pid_ > 0; }

  // Queues bytes for standard input, which is closed once they are written.
  void send(const std::string& bytes) { pending_ += bytes; }
  // Lets the program run for a while before anything more is sent; with `readingOutput`
  // false, its output is left in the pipe meanwhile, which fills.
  void idle(std::chrono::milliseconds time, bool readingOutput) {
    auto end = std::chrono::steady_clock::now() + time;
    reading_ = readingOutput;
    runUntil([&] { return std::chrono::steady_clock::now() >= end; });
    reading_ = true;
  }
  void endInput() { endInput_ = true; }

  // The reader takes `size` bytes (or what comes before the output ends) and goes away.
  bool takeOutputAndClose(std::size_t size) {
    bool taken = runUntil([&] { return output_ < 0 || output_text_.size() >= size; });
    closeOutput();
    return taken;
  }

  // Runs until the program has ended and its output is read; the wait status, or nothing
  // when it is still running after the timeout.
  std::optional<int> wait() {
    runUntil([&] { return status_.has_value() && output_ < 0; });
    return status_;
  }

  const std::string& output() const { return output_text_; }
  std::string errors() const { return readFile(errorsPath_); }

 private:
  void closeInput() {
    if (input_ >= 0) ::close(input_);
    input_ = -1;
  }
  void closeOutput() {
    if (output_ >= 0) ::close(output_);
    output_ = -1;
  }

  bool runUntil(const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + kGenerousTimeout;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      step();
    }
    return true;
  }

  // One round: write what input is pending, read what output has come, notice the end.
  void step() {
    if (input_ >= 0 && pending_.empty() && endInput_) closeInput();
    pollfd waits[2];
    nfds_t count = 0;
    if (input_ >= 0 && !pending_.empty()) waits[count++] = {input_, POLLOUT, 0};
    if (output_ >= 0 && reading_) waits[count++] = {output_, POLLIN, 0};
    ::poll(waits, count, 20);
    for (nfds_t i = 0; i < count; ++i) {
      if (waits[i].revents == 0) continue;
      if (waits[i].fd == input_) {
        ssize_t put =
            ::write(input_, pending_.data(), std::min<std::size_t>(pending_.size(), 65536));
        if (put > 0) {
          pending_.erase(0, static_cast<std::size_t>(put));
        } else if (put < 0 && errno == EPIPE) {
          // The program has stopped reading.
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

std::string describeWaitStatus(int status) {
  if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "ended by signal " + std::to_string(WTERMSIG(status));
  return "wait status " + std::to_string(status);
}

constexpr std::size_t kMegabyte = 1 << 20;

// Seeded random bytes, the same on every run. Any of them may be a control code: the first
// Ctrl-C breaks the run off, so only the bytes before it are read.
std::string randomBytes(unsigned seed) {
  std::mt19937 engine(seed);
  std::string bytes(kMegabyte, '\0');
  for (char& byte : bytes) byte = static_cast<char>(engine() & 0xFF);
  return bytes;
}
std::string randomBytesFrom(unsigned seed, const std::string& alphabet) {
  std::mt19937 engine(seed);
  std::string bytes(kMegabyte, '\0');
  for (char& byte : bytes) byte = alphabet[engine() % alphabet.size()];
  return bytes;
}
// Random printable bytes (no control code, so no key edits or ends the answer), in lines
// that start with a letter and so are never a number; with no line ends, one long answer.
// Every byte is read before the input ends.
std::string refusedAnswers(unsigned seed, bool lineEnds) {
  std::mt19937 engine(seed);
  std::string bytes;
  while (bytes.size() < kMegabyte) {
    bytes += 'x';
    for (auto length = engine() % 100; length > 0; --length) {
      auto byte = 32 + engine() % 224;
      bytes += static_cast<char>(byte == 127 ? 'y' : byte);  // 127 is the erase key
    }
    if (lineEnds) bytes += '\r';
  }
  bytes.resize(kMegabyte - 1);
  return bytes + (lineEnds ? "\r" : "y");
}

constexpr std::size_t kReadToTheEnd = std::string::npos;

struct PipeRun {
  const char* name;
  std::string (*input)();
  std::size_t outputTaken;  // bytes the reader takes before it closes its end
  const char* lastLine;     // the output's last line ('#' a hexadecimal digit), or null
  // How the program ended. A reader that goes away ends it by SIGPIPE, as it ends a filter.
  const char* end = "exit status 0";
  bool sigpipeIgnored = false;  // started with SIGPIPE ignored: then status 1
};

std::ostream& operator<<(std::ostream& out, const PipeRun& run) {
  return out << run.name;
}

const char* const kPastEndOfFile = "Input past end of file in module QUENTAL  at address ####:####";
const char* const kEndedBySigpipe = "ended by signal 13";

const PipeRun kPipeRuns[] = {
    {"AMegabyteOfRandomBytes", [] { return randomBytes(1); }, kReadToTheEnd, nullptr},
    {"AMegabyteOfNumberCharactersAndLineEnds",
     [] { return randomBytesFrom(2, "0123456789.+-eEdD,& \t\r\n"); }, kReadToTheEnd, nullptr},
    {"AMegabyteOfRefusedAnswers", [] { return refusedAnswers(3, true); }, kReadToTheEnd,
     kPastEndOfFile},
    {"AMegabyteLongAnswerWithoutALineEnd", [] { return refusedAnswers(4, false); }, kReadToTheEnd,
     kPastEndOfFile},
    {"TheExampleWithAReaderThatTakesTenBytes", [] { return std::string(kExampleAnswers); }, 10,
     nullptr, kEndedBySigpipe},
    {"TheExampleWithAReaderThatClosesAtOnce", [] { return std::string(kExampleAnswers); }, 0,
     nullptr, kEndedBySigpipe},
    {"InputEndingEarlyWithAReaderThatClosesAtOnce", [] { return std::string("220000\n8.2\n"); }, 0,
     nullptr, kEndedBySigpipe},
    {"RateZeroWithAReaderThatClosesAtOnce", [] { return std::string("220000\n0\n360\n"); }, 0,
     nullptr, kEndedBySigpipe},
    {"AMegabyteOfRefusedAnswersWithAReaderThatClosesAtOnce", [] { return refusedAnswers(3, true); },
     0, nullptr, kEndedBySigpipe},
    {"TheExampleWithAReaderThatTakesTenBytesAndSigpipeIgnored",
     [] { return std::string(kExampleAnswers); }, 10, nullptr, "exit status 1", true},
    {"RateZeroWithAReaderThatClosesAtOnceAndSigpipeIgnored",
     [] { return std::string("220000\n0\n360\n"); }, 0, nullptr, "exit status 1", true},
};

// The text between the last two line ends.
std::string lastLine(const std::string& output) {
  std::size_t end = output.rfind("\r\n");
  if (end == std::string::npos) return output;
  std::size_t start = output.rfind("\r\n", end == 0 ? 0 : end - 1);
  start = start == std::string::npos || start == end ? 0 : start + 2;
  return output.substr(start, end - start);
}

class ThroughPipes : public ::testing::TestWithParam<PipeRun> {};

TEST_P(ThroughPipes, EndsQuietly) {
  const PipeRun& run = GetParam();
  PipedProgram program({.sigpipeIgnored = run.sigpipeIgnored});
  ASSERT_TRUE(program.started());
  // The reader goes away before any answer is sent, so that everything the program writes
  // after its first output meets a closed pipe.
  if (run.outputTaken != kReadToTheEnd) {
    EXPECT_TRUE(program.takeOutputAndClose(run.outputTaken)) << "no output came";
  }
  program.send(run.input());
  program.endInput();
  std::optional<int> status = program.wait();
  ASSERT_TRUE(status.has_value()) << "the program did not end";
  EXPECT_EQ(describeWaitStatus(*status), run.end);
  EXPECT_EQ(program.errors(), "");
  if (run.outputTaken == kReadToTheEnd) {
    EXPECT_EQ(program.output().rfind("               Q U E N T A L E", 0), 0u)
        << "the output does not start with the banner";
  }
  if (run.lastLine) {
    EXPECT_TRUE(rowMatches(lastLine(program.output()), run.lastLine))
        << "the last line is \"" << lastLine(program.output()) << "\"";
  }
}

INSTANTIATE_TEST_SUITE_P(Robustness, ThroughPipes, ::testing::ValuesIn(kPipeRuns),
                         [](const auto& instance) { return std::string(instance.param.name); });

// Output that fails for good ends the run at once with status 1 and one line on standard
// error (or none, when that fails too).
struct FailingOutputRun {
  const char* name;
  PipeSetUp setUp;
  const char* errors;
};

std::ostream& operator<<(std::ostream& out, const FailingOutputRun& run) {
  return out << run.name;
}

const FailingOutputRun kFailingOutputRuns[] = {
    {"OnAFullDisk", {.outputPath = "/dev/full"}, "quentale: write error: No space left on device\n"},
    {"Closed", {.outputClosed = true}, "quentale: write error: Bad file descriptor\n"},
    {"OnAFullDiskWithStandardErrorClosed", {.outputPath = "/dev/full", .errorsClosed = true}, ""},
};

class WithFailingOutput : public ::testing::TestWithParam<FailingOutputRun> {};

TEST_P(WithFailingOutput, TheRunEndsAtOnceWithStatusOne) {
  PipedProgram program(GetParam().setUp);
  ASSERT_TRUE(program.started());
  // More answers than the first flush needs: the program must not go on reading them.
  program.send(kExampleAnswers);
  std::optional<int> status = program.wait();
  ASSERT_TRUE(status.has_value()) << "the program did not end";
  EXPECT_EQ(describeWaitStatus(*status), "exit status 1");
  EXPECT_EQ(program.errors(), GetParam().errors);
}

INSTANTIATE_TEST_SUITE_P(Robustness, WithFailingOutput, ::testing::ValuesIn(kFailingOutputRuns),
                         [](const auto& instance) { return std::string(instance.param.name); });

// Pipes handed over with O_NONBLOCK set: answers that come late are waited for, and a
// reader that comes late gets every byte. The output is that of the same run on ordinary
// pipes.
struct NonBlockingRun {
  const char* name;
  PipeSetUp setUp;
  std::string (*input)();
  std::chrono::milliseconds answersLate;  // the answers are sent after this time
  std::chrono::milliseconds readerLate;   // the output is first read after this time
  const char* lastLine;
};

std::ostream& operator<<(std::ostream& out, const NonBlockingRun& run) {
  return out << run.name;
}

const NonBlockingRun kNonBlockingRuns[] = {
    {"AnswersThatComeLate", {.nonBlockingInput = true}, [] { return std::string(kExampleAnswers); },
     std::chrono::milliseconds(300), std::chrono::milliseconds(0),
     "The total interest paid by the time of payment  12  is  17974.6 "},
    {"AReaderThatComesLate", {.nonBlockingOutput = true}, [] { return refusedAnswers(3, true); },
     std::chrono::milliseconds(0), std::chrono::milliseconds(300), kPastEndOfFile},
    {"BothLate", {true, true}, [] { return refusedAnswers(3, true); },
     std::chrono::milliseconds(300), std::chrono::milliseconds(300), kPastEndOfFile},
};

class ThroughNonBlockingPipes : public ::testing::TestWithParam<NonBlockingRun> {};

TEST_P(ThroughNonBlockingPipes, NothingIsLostOrCutShort) {
  const NonBlockingRun& run = GetParam();
  auto output = [&](PipeSetUp setUp) -> std::optional<std::string> {
    PipedProgram program(setUp);
    if (!program.started()) return std::nullopt;
    program.idle(run.answersLate, true);
    program.send(run.input());
    program.endInput();
    program.idle(run.readerLate, false);
    std::optional<int> status = program.wait();
    if (!status) return std::nullopt;
    EXPECT_EQ(describeWaitStatus(*status), "exit status 0");
    EXPECT_EQ(program.errors(), "");
    return program.output();
  };
  std::optional<std::string> expected = output({});
  ASSERT_TRUE(expected) << "the run on ordinary pipes did not end";
  ASSERT_TRUE(rowMatches(lastLine(*expected), run.lastLine)) << lastLine(*expected);
  std::optional<std::string> got = output(run.setUp);
  ASSERT_TRUE(got) << "the run on non-blocking pipes did not end";
  EXPECT_EQ(got->size(), expected->size());
  EXPECT_TRUE(*got == *expected) << "last line: \"" << lastLine(*got) << "\"";
}

INSTANTIATE_TEST_SUITE_P(Robustness, ThroughNonBlockingPipes, ::testing::ValuesIn(kNonBlockingRuns),
                         [](const auto& instance) { return std::string(instance.param.name); });

}  // namespace
}  // namespace quentale
