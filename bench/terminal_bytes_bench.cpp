// Terminal output cost: runs the calculator in an 80 x 25 pseudo-terminal, types answers key
// by key (each key only after the program has answered the last one and waits again), and
// counts the bytes the program writes to the terminal. Prints them with the goals beside them.
//
// Two tables. Each edit: the bytes of one key from a fresh run (the keys before it typed
// first), the fewest bytes that make the same change of the screen (worked out per edit, on
// an 80 x 25 terminal that erases in the current background), and the count of the readline
// library's line editor for the same keys (a small program asking the same questions, run
// the same way; "n/a" when it was not built). Then whole dialogues: the example typed
// straight (220000, 8.2, 360, 12), and the example with four refused answers "x" before J,
// so that every line end from then on scrolls.
//
// The minimum of a whole dialogue is the length of a hand-made sequence that leaves the same
// final screen on a fresh terminal, built here from the dialogue's own text (a piped run of
// the same answers, which writes each row as it stands on the screen, answers included):
//   SGR 97;41 once; the text area (rows 1-24) as scrolling region, which also homes the
//   cursor; one ED 2; then row after row the text, trailing blanks left out and a run of
//   blanks inside a row skipped by CUF where that is shorter; each line end a LF, after a CR
//   when the row holds text (on the bottom row that LF is the scroll), or a CUP to the next
//   row's first glyph where no line end on the way scrolls and that is shorter; at the end
//   the region reset, SGR 0 and the cursor placed by CUP where the dialogue left it.
// The region is part of the minimum because the bottom row must stay put while the text area
// scrolls; the hand-back (region, SGR 0, cursor) is what every run owes the shell. To it come
// the cursor's looks the screen shows (kCursorLooks below): the shape of the editing mode
// while a key is awaited, and the terminal's own shape handed back. What the program sends
// beyond that is listed with its reason (kBeyond below). Both byte streams are played on
// the tests' terminal model, and the two final screens are compared, so the minimum is known
// to draw what the program drew.
//
// The children run without COLORTERM, so colours are the 16-colour SGR forms, and with no
// readline start-up file. Numbers are goals, not tests: the exit status is 1 only when the
// program does not run through a dialogue.
//
//   terminal_bytes_bench QUENTALE [READLINE_ANCHOR]
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "child_runs.h"
#include "support/terminal_model.h"

namespace quentale {
namespace {

using namespace test_support;  // the terminal model

constexpr int kRows = 25;
constexpr int kColumns = 80;
// No more output for this long, with the cursor shown, and the program waits for a key; a
// program that leaves its cursor hidden is given longer.
constexpr int kQuietMilliseconds = 25;
constexpr int kQuietHiddenMilliseconds = 1000;
constexpr int kPatienceMilliseconds = 10000;  // the longest wait for any answer
constexpr int kSilentMilliseconds = 300;      // a key that changes nothing on the screen

using bench::fail;

long long millisecondsNow() {
  return static_cast<long long>(bench::secondsNow() * 1000);
}

std::string CSI(std::string_view rest) {
  return "\x1b[" + std::string(rest);
}

// The terminal model (tests/support/terminal_model.h) replays what the program sends,
// keeps the cells, and classes every byte it is given.

// Two cells look alike when their glyphs and backgrounds are; a blank shows no foreground.
bool lookAlike(const TerminalModel::Glyph& a, const TerminalModel::Glyph& b) {
  if (a.text != b.text || a.background != b.background || a.blink != b.blink) return false;
  return a.text == " " || a.foreground == b.foreground;
}

// Where two final screens first differ, or nothing when they look alike (cells, cursor, and
// both terminals handed back with the whole screen as region and the colours reset).
std::optional<std::string> difference(const TerminalModel& ours, const TerminalModel& minimal) {
  for (int r = 1; r <= kRows; ++r)
    for (int c = 1; c <= kColumns; ++c)
      if (!lookAlike(ours.at(r, c), minimal.at(r, c)))
        return "row " + std::to_string(r) + ", column " + std::to_string(c) + ": \"" +
               ours.at(r, c).text + "\" against \"" + minimal.at(r, c).text + "\"";
  if (ours.row != minimal.row || ours.column != minimal.column)
    return "the cursor at " + std::to_string(ours.row) + ";" + std::to_string(ours.column);
  if (ours.top != 1 || ours.bottom != kRows) return "the scrolling region is not reset";
  if (ours.pen.foreground != kDefaultColour || ours.pen.background != kDefaultColour ||
      ours.pen.blink)
    return "the colours are not reset";
  return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// The minimal sequence, from the dialogue's text with CR LF line ends.

std::string CUP(int row, int column) {
  if (row == 1 && column == 1) return CSI("H");
  return CSI(std::to_string(row) + (column == 1 ? "" : ";" + std::to_string(column)) + "H");
}

std::string minimalSequence(std::string_view dialogue, int finalRow, int finalColumn) {
  std::string out = CSI("97;41m") + CSI("1;" + std::to_string(kRows - 1) + "r") + CSI("2J");
  int row = 1, column = 1;  // the cursor
  int lineEnds = 0;         // those not yet sent
  // The line ends that no text follows: those that scroll must be sent; the others are left
  // to the final CUP.
  auto sendLineEnds = [&](bool all) {
    const int scrolling = std::max(0, row + lineEnds - (kRows - 1));
    const int sent = all ? lineEnds : scrolling;
    if (sent == 0) return;
    if (column != 1) out += '\r';
    out += std::string(static_cast<std::size_t>(sent), '\n');
    row = std::min(row + sent, kRows - 1);
    column = 1;
    lineEnds = 0;
  };
  // One row of text per piece between line ends; after the last line end an empty one.
  for (std::size_t start = 0, piece = 0; start <= dialogue.size(); ++piece) {
    std::size_t end = std::min(dialogue.find("\r\n", start), dialogue.size());
    std::string_view text = dialogue.substr(start, end - start);
    text = text.substr(0, text.find_last_not_of(' ') + 1);  // npos + 1 == 0: all blank
    start = end + 2;
    if (piece > 0) ++lineEnds;
    if (text.empty()) continue;
    // To the row's first glyph: the line ends and a skip of the blanks before it, or a CUP
    // when no line end scrolls and that is shorter.
    const std::size_t lead = std::min(text.find_first_not_of(' '), text.size());
    if (lineEnds > 0 && row + lineEnds <= kRows - 1) {
      const std::string skip = CSI(std::to_string(lead) + "C");
      std::string byLineEnds = column != 1 ? "\r" : "";
      byLineEnds.append(static_cast<std::size_t>(lineEnds), '\n');
      if (lead > 0) byLineEnds += skip.size() < lead ? skip : std::string(lead, ' ');
      const std::string byCup = CUP(row + lineEnds, static_cast<int>(lead) + 1);
      out += byCup.size() < byLineEnds.size() ? byCup : byLineEnds;
      row += lineEnds;
      lineEnds = 0;
      column = static_cast<int>(lead) + 1;
      text.remove_prefix(lead);
    }
    sendLineEnds(true);
    for (std::size_t i = 0; i < text.size();) {
      std::size_t run = 0;
      while (i + run < text.size() && text[i + run] == ' ') ++run;
      if (run == 0) {
        out += text[i++];
        ++column;
        continue;
      }
      const std::string skip = CSI(std::to_string(run) + "C");
      const bool onTheRow = column + static_cast<int>(run) <= kColumns;
      out += onTheRow && skip.size() < run ? skip : std::string(run, ' ');
      column += static_cast<int>(run);
      i += run;
    }
  }
  sendLineEnds(false);
  return out + CSI("r") + CSI("0m") + CUP(finalRow, finalColumn);
}

// ---------------------------------------------------------------------------------------------
// Running the program.

// The caller's environment without COLORTERM: the colours in their 16-colour forms. TERM
// names a terminal that places the cursor, whatever the caller's is (a dumb or unnamed one
// would get plain lines).
std::vector<char*> childEnvironment() {
  static char term[] = "TERM=xterm";
  static char inputrc[] = "INPUTRC=/dev/null";  // readline's own key bindings, for the anchor
  std::vector<char*> environment;
  for (char** entry = environ; *entry; ++entry)
    if (std::strncmp(*entry, "COLORTERM=", 10) != 0 && std::strncmp(*entry, "TERM=", 5) != 0 &&
        std::strncmp(*entry, "INPUTRC=", 8) != 0)
      environment.push_back(*entry);
  environment.push_back(term);
  environment.push_back(inputrc);
  environment.push_back(nullptr);
  return environment;
}

// A piped run: the answers, one a line, on standard input; standard output read to its end.
std::optional<std::string> pipedDialogue(const char* program,
                                         const std::vector<std::string>& answers) {
  std::string input;
  for (const std::string& answer : answers) input += answer + "\n";
  int toChild[2];
  int fromChild[2];
  if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0) fail("pipe");
  const std::vector<char*> environment = childEnvironment();
  bench::Child run;
  run.arguments = {program};
  run.environment = environment.data();
  run.input = toChild[0];
  run.output = fromChild[1];
  const pid_t child = bench::startChild(run);
  close(toChild[0]);
  close(fromChild[1]);
  // The answers are a few bytes: they fit in the pipe before the program reads any.
  if (write(toChild[1], input.data(), input.size()) != static_cast<ssize_t>(input.size()))
    fail("write");
  close(toChild[1]);
  std::string output;
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(fromChild[0], buffer, sizeof buffer);
    if (got > 0)
      output.append(buffer, static_cast<std::size_t>(got));
    else if (got == 0 || errno != EINTR)
      break;
  }
  close(fromChild[0]);
  if (bench::waitForChild(child).status != 0) return std::nullopt;
  return output;
}

// A program on a new pseudo-terminal of 80 x 25, as its session's controlling terminal.
class PseudoTerminalRun {
 public:
  explicit PseudoTerminalRun(const std::vector<std::string>& command) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || fcntl(master_, F_SETFD, FD_CLOEXEC) != 0 || grantpt(master_) != 0 ||
        unlockpt(master_) != 0)
      fail("posix_openpt");
    const char* name = ptsname(master_);
    if (!name) fail("ptsname");
    const std::string slaveName = name;
    // This side holds the terminal open until the program has written to it: before the
    // program opens it, a terminal nobody holds would read as hung up.
    slave_ = open(slaveName.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0) fail("open");
    winsize size{};
    size.ws_row = kRows;
    size.ws_col = kColumns;
    if (ioctl(slave_, TIOCSWINSZ, &size) != 0) fail("TIOCSWINSZ");
    const std::vector<char*> environment = childEnvironment();
    bench::Child run;
    for (const std::string& argument : command) run.arguments.push_back(argument.c_str());
    run.environment = environment.data();
    run.terminal = slaveName.c_str();
    child_ = bench::startChild(run);
  }
  ~PseudoTerminalRun() {
    if (child_ > 0 && !reaped_) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
    if (slave_ >= 0) close(slave_);
    close(master_);
  }
  PseudoTerminalRun(const PseudoTerminalRun&) = delete;
  PseudoTerminalRun& operator=(const PseudoTerminalRun&) = delete;

  void send(std::string_view key) {
    if (write(master_, key.data(), key.size()) != static_cast<ssize_t>(key.size())) fail("write");
  }

  // Reads the program's answer into `model`: until it is quiet (it waits for the next key),
  // or, when `toTheEnd`, until it has closed the terminal. Nothing when the program stays
  // silent or ends too early; an empty answer when `silenceAllowed` and nothing comes.
  std::optional<std::string> answer(TerminalModel& model, bool toTheEnd,
                                    bool silenceAllowed = false) {
    std::string got;
    const long long start = millisecondsNow();
    const long long deadline = start + kPatienceMilliseconds;
    for (;;) {
      const long long left = deadline - millisecondsNow();
      if (left <= 0) return std::nullopt;
      if (silenceAllowed && got.empty() && millisecondsNow() - start >= kSilentMilliseconds)
        return got;
      const bool answered = !got.empty() && !toTheEnd;
      const long long quiet = model.cursorVisible ? kQuietMilliseconds : kQuietHiddenMilliseconds;
      pollfd ready{master_, POLLIN, 0};
      const long long wait = answered ? quiet : std::min<long long>(left, 100);
      const int events = poll(&ready, 1, static_cast<int>(wait));
      if (events < 0 && errno == EINTR) continue;
      if (events < 0) fail("poll");
      if (events == 0) {
        if (answered) return got;
        // A program that ended without a word would leave only this side's hold open.
        if (slave_ >= 0 && reap(WNOHANG)) {
          close(slave_);
          slave_ = -1;
        }
        continue;
      }
      char buffer[4096];
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n > 0) {
        if (slave_ >= 0) close(slave_);  // the program has the terminal open
        slave_ = -1;
        got.append(buffer, static_cast<std::size_t>(n));
        model.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      // The last holder of the terminal's other side has closed it (EIO on Linux).
      if (!toTheEnd) return std::nullopt;
      const bool reaped = reaped_ || reap(0);
      return reaped && WIFEXITED(status_) && WEXITSTATUS(status_) == 0
                 ? std::optional<std::string>(got)
                 : std::nullopt;
    }
  }

 private:
  // Collects the program's exit status (`flags` WNOHANG: only when it has already ended).
  bool reap(int flags) {
    pid_t got;
    while ((got = waitpid(child_, &status_, flags)) < 0)
      if (errno != EINTR) return false;
    reaped_ = got == child_;
    return reaped_;
  }

  int master_ = -1;
  int slave_ = -1;
  pid_t child_ = -1;
  bool reaped_ = false;
  int status_ = 0;
};

// ---------------------------------------------------------------------------------------------
// The runs.

constexpr char kLeft[] = "\x1b[D";
constexpr char kRight[] = "\x1b[C";
constexpr char kIns[] = "\x1b[2~";
constexpr char kDel[] = "\x1b[3~";
constexpr char kBackspace[] = "\x7f";
constexpr char kCtrlU[] = "\x15";

struct Run {
  std::string output;  // everything the program wrote
  TerminalModel model;
};

void typeAnswer(std::vector<std::string>& keys, std::string_view answer, bool enter = true) {
  for (char c : answer) keys.emplace_back(1, c);
  if (enter) keys.emplace_back("\r");
}

// Types the keys one by one; nothing when the program does not start or answer every key.
std::optional<Run> play(const char* program, const std::vector<std::string>& keys) {
  Run run;
  PseudoTerminalRun terminal({program});
  // The banner and the first question: keys typed sooner would meet the terminal's own echo.
  std::optional<std::string> start = terminal.answer(run.model, false);
  if (!start) return std::nullopt;
  run.output = *start;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    terminal.send(keys[i]);
    run.model.startAnswer();
    std::optional<std::string> answer = terminal.answer(run.model, i + 1 == keys.size());
    if (!answer) return std::nullopt;
    run.output += *answer;
  }
  return run;
}

// The bytes a program answers the last key with, in a fresh run; the keys before it are
// typed one by one first. Nothing when the run does not get that far.
std::optional<std::size_t> bytesOfLastKey(const std::vector<std::string>& command,
                                          const std::vector<std::string>& keys) {
  TerminalModel model;
  PseudoTerminalRun terminal(command);
  if (!terminal.answer(model, false)) return std::nullopt;
  std::optional<std::string> answer;
  for (const std::string& key : keys) {
    terminal.send(key);
    answer = terminal.answer(model, false, true);
    if (!answer) return std::nullopt;
  }
  return answer ? std::optional<std::size_t>(answer->size()) : std::nullopt;
}

// The minimal count of a run, played on a model and compared with the program's final screen.
struct Minimum {
  std::size_t bytes = 0;
  TerminalModel model;  // the minimal sequence played
  std::optional<std::string> difference;
};

Minimum minimumFor(const Run& run, std::string_view dialogue) {
  const std::string sequence = minimalSequence(dialogue, run.model.row, run.model.column);
  TerminalModel model;
  model.feed(sequence);
  std::optional<std::string> differs = difference(run.model, model);
  return {sequence.size(), std::move(model), std::move(differs)};
}

// Bytes of a dialogue beyond the fresh terminal's sequence of its text, and why.
struct Owed {
  const char* what;
  std::size_t bytes;
  const char* why;
};
// Part of the minimum: the screen shows them.
const Owed kCursorLooks[] = {
    {"CSI 3 SP q", 5, "the thin underline of overwrite mode while a key is awaited"},
    {"CSI 0 SP q", 5, "the terminal's own cursor shape handed back"},
    {"DCS $ q SP q ST, CSI c", 11, "the question of that shape at the start, and DA1 after it"},
};
// Sent by the program beyond the minimum, for a terminal found as other programs left it.
// (ST, SI, ESC ( B, IRM and DECOM off, 15 B, come only after output of the program's own
// before its first frame, a value of NO87 echoed, and with every repaint.)
const Owed kBeyond[] = {
    {"SGR 0 before the colours", 2, "bold, underline or reverse left on would show"},
    {"CSI ? 25 h", 6, "the cursor shows while a key is awaited, and may have been left hidden"},
};

std::size_t cursorLookBytes() {
  std::size_t total = 0;
  for (const Owed& owed : kCursorLooks) total += owed.bytes;
  return total;
}

std::string format(const char* pattern, double value) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

std::string ratioOf(double measured, double minimum) {
  return minimum > 0 ? format("%.2fx", measured / minimum) : "-";
}

// The cheapest move between two cells inside the text area: CUP, or CUU / CUD with CUF / CUB,
// the count 1 left out.
std::size_t cheapestMove(int fromRow, int fromColumn, int toRow, int toColumn) {
  auto relative = [](int count) {
    return count == 0 ? 0 : count == 1 ? 3 : 3 + std::to_string(count).size();
  };
  const std::size_t byCup = CUP(toRow, toColumn).size();
  const std::size_t byRelative =
      relative(std::abs(toRow - fromRow)) + relative(std::abs(toColumn - fromColumn));
  return std::min(byCup, byRelative);
}

// The line of a piped dialogue that ends with "? " and `answer`, up to the "? ".
std::string promptBefore(std::string_view dialogue, std::string_view answer, int* row) {
  int line = 1;
  for (std::size_t start = 0; start < dialogue.size(); ++line) {
    std::size_t end = std::min(dialogue.find("\r\n", start), dialogue.size());
    std::string_view text = dialogue.substr(start, end - start);
    const std::string ending = "? " + std::string(answer);
    if (text.size() >= ending.size() && text.substr(text.size() - ending.size()) == ending) {
      if (row) *row = line;
      return std::string(text.substr(0, text.size() - answer.size()));
    }
    start = end + 2;
  }
  return "";
}

struct Edit {
  std::string what;
  std::vector<std::string> keys;  // the last is the one measured
  std::size_t minimum;
  std::string how;  // the sequence that makes the change in that many bytes
  std::vector<std::string> readlineKeys = {};  // the same keys to readline, when they differ
};

void printEditRow(const std::string& what, const std::string& ours, const std::string& minimum,
                  const std::string& readline, const std::string& ratio, bool met,
                  const std::string& how) {
  std::printf("%-48s %8s %8s %9s %7s %6s  %-3s  %s\n", what.c_str(), ours.c_str(), minimum.c_str(),
              readline.c_str(), ratio.c_str(), "1.00x", met ? "yes" : "no", how.c_str());
}

void printWhole(const char* what, const Run& run, const Minimum& minimum) {
  const std::size_t looks = cursorLookBytes();
  const double bytes = static_cast<double>(run.output.size());
  const double least = static_cast<double>(minimum.bytes + looks);
  std::printf(
      "%-40s %8zu B %8zu B %8s %8s  %-3s  %s\n", what, run.output.size(), minimum.bytes + looks,
      ratioOf(bytes, least).c_str(), "1.01x", bytes <= 1.01 * least ? "yes" : "no",
      ("text " + std::to_string(minimum.bytes) + " B (" +
       ratioOf(bytes, static_cast<double>(minimum.bytes)) + ") + cursor's looks " +
       std::to_string(looks) + " B" + (minimum.difference ? "; final screens differ: " + *minimum.difference : "") +
       (run.model.problems.empty()
            ? ""
            : "; sent what terminals differ on: " + run.model.problems.front()))
          .c_str());
}

}  // namespace
}  // namespace quentale

int main(int argc, char** argv) {
  using namespace quentale;
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: terminal_bytes_bench QUENTALE [READLINE_ANCHOR]\n");
    return 2;
  }
  const char* program = argv[1];
  if (access(program, X_OK) != 0) {
    std::fprintf(stderr, "terminal_bytes_bench: %s: %s\n", program, std::strerror(errno));
    return 1;
  }
  const char* anchor = argc == 3 && access(argv[2], X_OK) == 0 ? argv[2] : nullptr;

  const std::vector<std::string> example = {"220000", "8.2", "360", "12"};
  const std::vector<std::string> refused = {"220000", "8.2", "360", "x", "x", "x", "x", "12"};
  std::vector<std::string> straight, scrolling;
  for (const std::string& answer : example) typeAnswer(straight, answer);
  for (const std::string& answer : refused) typeAnswer(scrolling, answer);

  const std::optional<std::string> plainText = pipedDialogue(program, example);
  const std::optional<std::string> scrolledText = pipedDialogue(program, refused);
  const std::optional<Run> plain = play(program, straight);
  const std::optional<Run> scrolled = play(program, scrolling);
  if (!plain || !scrolled || !plainText || !scrolledText) {
    std::fprintf(stderr, "terminal_bytes_bench: %s did not run through the dialogues\n", program);
    return 1;
  }

  // The questions as the dialogue shows them; the answer to the first starts on its row.
  int firstRow = 0;
  std::vector<std::string> questions;
  for (std::size_t i = 0; i < example.size(); ++i)
    questions.push_back(promptBefore(*plainText, example[i], i == 0 ? &firstRow : nullptr));
  const int firstColumn = static_cast<int>(questions[0].size()) + 1;

  // The answer "12345" (or "123456") typed, the cursor moved back before its last three. In
  // "220000" a character taken out before the last three changes only the answer's last cell.
  std::vector<std::string> threeBehind, fourBehind, inARun;
  typeAnswer(threeBehind, "12345", false);
  typeAnswer(fourBehind, "123456", false);
  typeAnswer(inARun, "220000", false);
  for (int i = 0; i < 3; ++i) {
    threeBehind.emplace_back(kLeft);
    fourBehind.emplace_back(kLeft);
    inARun.emplace_back(kLeft);
  }
  auto with = [](std::vector<std::string> keys, std::initializer_list<std::string> more) {
    keys.insert(keys.end(), more);
    return keys;
  };

  // A 150-character answer over three rows, the cursor after it.
  const int longAnswer = 150;
  std::vector<std::string> longKeys;
  typeAnswer(longKeys, std::string(static_cast<std::size_t>(longAnswer), '7'), false);
  const int endIndex = firstColumn - 1 + longAnswer;
  const int endRow = firstRow + endIndex / kColumns, endColumn = endIndex % kColumns + 1;

  // The refusal on the bottom row: the example's first answers, one refusal, then "x" again.
  std::vector<std::string> refusedKeys;
  for (const char* answer : {"220000", "8.2", "360", "x"}) typeAnswer(refusedKeys, answer);
  typeAnswer(refusedKeys, "x");
  const std::string redo = "Redo from start";

  const std::vector<Edit> edits = {
      {"character typed at the end", {"2"}, 1, "the character"},
      {"Left inside the answer", with(threeBehind, {}), 1, "BS"},
      {"Ins, 3 characters behind the cursor", with(threeBehind, {kIns}), 5,
       "CSI 1 SP q: insert mode's block cursor"},
      {"insert, 3 characters behind the cursor", with(threeBehind, {kIns, "9"}), 4,
       "ICH, the character", with(threeBehind, {"9"})},
      {"Backspace, 3 characters behind the cursor", with(fourBehind, {kBackspace}), 4, "BS, DCH"},
      {"Del, 3 characters behind the cursor", with(threeBehind, {kDel}), 3, "DCH"},
      {"Backspace in 220000, 3 characters behind", with(inARun, {kBackspace}), 4, "BS, DCH"},
      {"Del in 220000, 3 characters behind", with(inARun, {kDel}), 3, "DCH"},
      {"Right at the end of the answer", {"1", "2", kRight}, 1, "a blank: the cell is one already"},
      {"Esc (its Ctrl-U) on " + std::to_string(longAnswer) + " characters over 3 rows",
       with(longKeys, {kCtrlU}), cheapestMove(endRow, endColumn, firstRow, firstColumn) + 3,
       "the move to the answer's start, ED"},
      {"Enter: the next question and its blank",
       {"2", "\r"},
       2 + questions[1].size(),
       "CR LF, the text, a blank"},
      {"Enter on a refusal on the bottom row", refusedKeys, 2 + 1 + redo.size() + 2 + 2,
       "CR LF (a scroll), LF, the text, CR LF, \"? \""},
  };

  std::vector<std::string> anchorCommand;
  if (anchor) {
    anchorCommand.push_back(anchor);
    anchorCommand.insert(anchorCommand.end(), questions.begin(), questions.end());
  }

  std::printf("\nTerminal output: one key at a time in an 80 x 25 pseudo-terminal\n");
  std::printf("(bytes of the key's answer; the minimum for the same change of the screen)\n");
  std::printf("%-48s %8s %8s %9s %7s %6s  %-3s  %s\n", "edit", "quentale", "minimum", "readline",
              "ratio", "goal", "met", "the minimum");
  for (const Edit& edit : edits) {
    const std::optional<std::size_t> ours = bytesOfLastKey({program}, edit.keys);
    std::string readline = "n/a";
    if (anchor) {
      const std::optional<std::size_t> theirs =
          bytesOfLastKey(anchorCommand, edit.readlineKeys.empty() ? edit.keys : edit.readlineKeys);
      readline = theirs ? std::to_string(*theirs) + " B" : "failed";
    }
    if (!ours) {
      std::fprintf(stderr, "terminal_bytes_bench: %s did not answer: %s\n", program,
                   edit.what.c_str());
      return 1;
    }
    printEditRow(edit.what, std::to_string(*ours) + " B", std::to_string(edit.minimum) + " B",
                 readline, ratioOf(static_cast<double>(*ours), static_cast<double>(edit.minimum)),
                 *ours <= edit.minimum, edit.how);
  }

  const std::vector<ScrollSpan>& spans = scrolled->model.scrolls();
  long long spanBytes = 0;
  long long spanGoal = 0;
  for (const ScrollSpan& span : spans) {
    spanBytes += span.bytes;
    spanGoal += span.goal;
  }
  printEditRow("line end on the bottom row (" + std::to_string(spans.size()) + ", mean)",
               format("%.2f B", spans.empty() ? 0 : double(spanBytes) / double(spans.size())),
               format("%.2f B", spans.empty() ? 0 : double(spanGoal) / double(spans.size())), "-",
               ratioOf(double(spanBytes), double(spanGoal)),
               !spans.empty() && spanBytes <= spanGoal, "a LF, after a CR on a row with text");
  std::printf(
      "(readline's Ins toggles its overwrite mode, and it inserts without one; Esc is\n"
      "sent as Ctrl-U, which both editors take for erasing the line. The cursor, hidden\n"
      "while the editor redraws, costs no byte: each answer to a key is one write, which\n"
      "the terminal shows at once, so only the look it leaves is sent)\n");

  std::printf("\nWhole dialogues, typed key by key\n");
  std::printf("%-40s %10s %10s %8s %8s  %-3s  %s\n", "", "quentale", "minimum", "ratio", "goal",
              "met", "");
  const Minimum plainMinimum = minimumFor(*plain, *plainText);
  const Minimum scrolledMinimum = minimumFor(*scrolled, *scrolledText);
  printWhole("whole example dialogue", *plain, plainMinimum);
  printWhole("example with four refused answers", *scrolled, scrolledMinimum);

  std::printf("\nThe cursor's looks, in the minimum beside the text's sequence\n");
  for (const Owed& owed : kCursorLooks)
    std::printf("  %-38s %3zu B  %s\n", owed.what, owed.bytes, owed.why);
  std::printf("What the program sends beyond the minimum, and why\n");
  for (const Owed& owed : kBeyond)
    std::printf("  %-38s %3zu B  %s\n", owed.what, owed.bytes, owed.why);

  std::printf("\nThe example's bytes by kind\n%-22s", "");
  for (const char* name : kByteClassNames) std::printf(" %11s", name);
  const std::pair<const char*, const TerminalModel*> rows[] = {{"quentale", &plain->model},
                                                               {"minimal", &plainMinimum.model}};
  for (const auto& [name, model] : rows) {
    std::printf("\n%-22s", name);
    for (int kind = 0; kind < static_cast<int>(ByteClass::Count); ++kind)
      std::printf(" %11lld", model->bytesOf(static_cast<ByteClass>(kind)));
  }
  std::printf("\n");
  return 0;
}
