// Terminal output cost: runs the calculator in an 80 x 25 pseudo-terminal, types answers key
// by key (each key only after the program has answered the last one and waits again), and
// counts the bytes the program writes to the terminal. Prints them with the goals beside them.
//
// Three runs: the example typed straight (220000, 8.2, 360, 12); the first answer typed as
// "22000", Left Left Left, Ins, "5" (225000), for the cost of an insert; and the example with
// four refused answers "x" before J, so that every line end from then on scrolls.
//
// The minimal count of a run is the length of a hand-made sequence that leaves the same
// final screen on a fresh terminal, built here from the dialogue's own text (a piped run of
// the same answers, which writes each row as it stands on the screen, answers included):
//   SGR 97;41 once; the text area (rows 1-24) as scrolling region, which also homes the
//   cursor; one ED 2; then row after row the text, trailing blanks left out and a run of
//   blanks inside a row skipped by CUF where that is shorter; each line end a LF, after a CR
//   when the row holds text (on the bottom row that LF is the scroll); at the end the region
//   reset, SGR 0 and the cursor placed by CUP where the dialogue left it.
// The region is part of the minimum because the bottom row must stay put while the text area
// scrolls; the hand-back (region, SGR 0, cursor) is what every run owes the shell. Showing,
// hiding and shaping the cursor while answers are typed is not: the minimal sequence never
// touches the cursor's look, so those bytes stand in the program's count alone (the table
// shows how many). Both byte streams are played on the tests' terminal model, and the two
// final screens are compared, so the minimum is known to draw what the program drew.
//
// The child runs without COLORTERM, so colours are the 16-colour SGR forms. Numbers are goals,
// not tests: the exit status is 1 only when the program does not run through a dialogue.
//
//   terminal_bytes_bench QUENTALE
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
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

#include "support/terminal_model.h"

extern char** environ;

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

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "terminal_bytes_bench: %s: %s\n", what, std::strerror(errno));
  std::exit(1);
}

long long millisecondsNow() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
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
  int column = 1;
  // One row of text per piece between line ends; after the last line end an empty one.
  for (std::size_t start = 0, row = 0; start <= dialogue.size(); ++row) {
    std::size_t end = std::min(dialogue.find("\r\n", start), dialogue.size());
    std::string_view text = dialogue.substr(start, end - start);
    text = text.substr(0, text.find_last_not_of(' ') + 1);  // npos + 1 == 0: all blank
    start = end + 2;
    if (row > 0) {
      if (column != 1) out += '\r';
      out += '\n';
      column = 1;
    }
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
  return out + CSI("r") + CSI("0m") + CUP(finalRow, finalColumn);
}

// ---------------------------------------------------------------------------------------------
// Running the program.

// The caller's environment without COLORTERM: the colours in their 16-colour forms. TERM
// names a terminal that places the cursor, whatever the caller's is (a dumb or unnamed one
// would get plain lines).
std::vector<char*> childEnvironment() {
  static char term[] = "TERM=xterm";
  std::vector<char*> environment;
  for (char** entry = environ; *entry; ++entry)
    if (std::strncmp(*entry, "COLORTERM=", 10) != 0 && std::strncmp(*entry, "TERM=", 5) != 0)
      environment.push_back(*entry);
  environment.push_back(term);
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
  if (pipe(toChild) != 0 || pipe(fromChild) != 0) fail("pipe");
  std::vector<char*> environment = childEnvironment();
  const pid_t child = fork();
  if (child < 0) fail("fork");
  if (child == 0) {
    dup2(toChild[0], 0);
    dup2(fromChild[1], 1);
    close(toChild[0]);
    close(toChild[1]);
    close(fromChild[0]);
    close(fromChild[1]);
    char* const arguments[] = {const_cast<char*>(program), nullptr};
    execve(program, arguments, environment.data());
    _exit(127);
  }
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
  int status = 0;
  while (waitpid(child, &status, 0) < 0)
    if (errno != EINTR) fail("waitpid");
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return output;
}

// The program on a new pseudo-terminal of 80 x 25, as its session's controlling terminal.
class PseudoTerminalRun {
 public:
  explicit PseudoTerminalRun(const char* program) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) fail("posix_openpt");
    const char* name = ptsname(master_);
    if (!name) fail("ptsname");
    const std::string slaveName = name;
    // This side holds the terminal open until the program has written to it: before the
    // program opens it, a terminal nobody holds would read as hung up.
    slave_ = open(slaveName.c_str(), O_RDWR | O_NOCTTY);
    if (slave_ < 0) fail("open");
    winsize size{};
    size.ws_row = kRows;
    size.ws_col = kColumns;
    if (ioctl(slave_, TIOCSWINSZ, &size) != 0) fail("TIOCSWINSZ");
    std::vector<char*> environment = childEnvironment();
    child_ = fork();
    if (child_ < 0) fail("fork");
    if (child_ == 0) {
      // A new session; the first terminal it opens becomes its controlling terminal.
      setsid();
      const int terminal = open(slaveName.c_str(), O_RDWR);
      if (terminal < 0) _exit(126);
#ifdef TIOCSCTTY
      ioctl(terminal, TIOCSCTTY, 0);
#endif
      dup2(terminal, 0);
      dup2(terminal, 1);
      dup2(terminal, 2);
      if (terminal > 2) close(terminal);
      close(slave_);
      close(master_);
      char* const arguments[] = {const_cast<char*>(program), nullptr};
      execve(program, arguments, environment.data());
      _exit(127);
    }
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
  // silent or ends too early.
  std::optional<std::string> answer(TerminalModel& model, bool toTheEnd) {
    std::string got;
    const long long deadline = millisecondsNow() + kPatienceMilliseconds;
    for (;;) {
      const long long left = deadline - millisecondsNow();
      if (left <= 0) return std::nullopt;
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

enum class KeyRole { Appended, Left, Insert, Inserted, Enter };

struct Key {
  std::string bytes;
  KeyRole role;
};

struct KeyCost {
  KeyRole role;
  std::size_t bytes;
};

struct Run {
  std::vector<KeyCost> keys;
  std::string output;  // everything the program wrote
  TerminalModel model;
};

constexpr std::string_view kLeft = "\x1b[D";
constexpr std::string_view kIns = "\x1b[2~";

void typeAnswer(std::vector<Key>& keys, std::string_view answer) {
  for (char c : answer) keys.push_back({std::string(1, c), KeyRole::Appended});
  keys.push_back({"\r", KeyRole::Enter});
}

// Types the keys one by one; nothing when the program does not start or answer every key.
std::optional<Run> play(const char* program, const std::vector<Key>& keys) {
  Run run;
  PseudoTerminalRun terminal(program);
  // The banner and the first question: keys typed sooner would meet the terminal's own echo.
  std::optional<std::string> start = terminal.answer(run.model, false);
  if (!start) return std::nullopt;
  run.output = *start;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    terminal.send(keys[i].bytes);
    run.model.startAnswer();
    std::optional<std::string> answer = terminal.answer(run.model, i + 1 == keys.size());
    if (!answer) return std::nullopt;
    run.keys.push_back({keys[i].role, answer->size()});
    run.output += *answer;
  }
  return run;
}

struct Mean {
  double value = 0;
  std::size_t count = 0;
  std::size_t largest = 0;
};

Mean bytesPerKey(const Run& run, KeyRole role) {
  Mean mean;
  std::size_t total = 0;
  for (const KeyCost& key : run.keys)
    if (key.role == role) {
      total += key.bytes;
      mean.largest = std::max(mean.largest, key.bytes);
      ++mean.count;
    }
  if (mean.count > 0) mean.value = static_cast<double>(total) / static_cast<double>(mean.count);
  return mean;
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

void printRow(const std::string& what, const std::string& measured, const std::string& goal,
              bool met, const std::string& note = "") {
  std::printf("%-40s %12s %12s  %-3s  %s\n", what.c_str(), measured.c_str(), goal.c_str(),
              met ? "yes" : "no", note.c_str());
}

std::string format(const char* pattern, double value) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

void printWhole(const char* what, const Run& run, const Minimum& minimum) {
  const double ratio = static_cast<double>(run.output.size()) / static_cast<double>(minimum.bytes);
  printRow(what, std::to_string(run.output.size()) + " B", "<= 1.25x", ratio <= 1.25,
           format("%.2fx", ratio) + " of " + std::to_string(minimum.bytes) + " B" +
               (minimum.difference ? "; final screens differ: " + *minimum.difference : ""));
}

}  // namespace
}  // namespace quentale

int main(int argc, char** argv) {
  using namespace quentale;
  if (argc != 2) {
    std::fprintf(stderr, "usage: terminal_bytes_bench QUENTALE\n");
    return 2;
  }
  const char* program = argv[1];
  if (access(program, X_OK) != 0) {
    std::fprintf(stderr, "terminal_bytes_bench: %s: %s\n", program, std::strerror(errno));
    return 1;
  }

  const std::vector<std::string> example = {"220000", "8.2", "360", "12"};
  std::vector<Key> straight;
  for (const std::string& answer : example) typeAnswer(straight, answer);

  std::vector<Key> edited;
  // "22000", the cursor moved back before its third character, "5" put in: "5000" from the
  // cursor on is drawn again, and the cursor goes back over "000".
  const std::string typedFirst = "22000";
  const std::size_t lefts = 3;
  for (char c : typedFirst) edited.push_back({std::string(1, c), KeyRole::Appended});
  for (std::size_t i = 0; i < lefts; ++i) edited.push_back({std::string(kLeft), KeyRole::Left});
  edited.push_back({std::string(kIns), KeyRole::Insert});
  edited.push_back({"5", KeyRole::Inserted});
  edited.push_back({"\r", KeyRole::Enter});
  for (std::size_t i = 1; i < example.size(); ++i) typeAnswer(edited, example[i]);
  const std::size_t insertedAt = typedFirst.size() - lefts;
  const std::string editedAnswer = std::string(typedFirst).insert(insertedAt, "5");
  const int behindCursor = static_cast<int>(editedAnswer.size() - insertedAt);
  const int back = behindCursor - 1;
  const int movesBack =
      std::min<int>(back, static_cast<int>(CSI(std::to_string(back) + "D").size()));

  const std::vector<std::string> refused = {"220000", "8.2", "360", "x", "x", "x", "x", "12"};
  std::vector<Key> scrolling;
  for (const std::string& answer : refused) typeAnswer(scrolling, answer);

  const std::optional<Run> plain = play(program, straight);
  const std::optional<Run> insert = play(program, edited);
  const std::optional<Run> scrolled = play(program, scrolling);
  const std::optional<std::string> plainText = pipedDialogue(program, example);
  const std::optional<std::string> scrolledText = pipedDialogue(program, refused);
  if (!plain || !insert || !scrolled || !plainText || !scrolledText) {
    std::fprintf(stderr, "terminal_bytes_bench: %s did not run through the dialogues\n", program);
    return 1;
  }
  const Minimum plainMinimum = minimumFor(*plain, *plainText);
  const Minimum scrolledMinimum = minimumFor(*scrolled, *scrolledText);

  std::printf("\nTerminal output: answers typed key by key in an 80 x 25 pseudo-terminal\n");
  std::printf("(bytes written to the terminal; each key sent once the last one is answered)\n");
  std::printf("%-40s %12s %12s  %s\n", "", "measured", "goal", "met");

  const Mean appended = bytesPerKey(*plain, KeyRole::Appended);
  printRow("character appended (" + std::to_string(appended.count) + " keys)",
           format("%.2f B", appended.value), "1 B", appended.value <= 1.0,
           "largest " + std::to_string(appended.largest) + " B");

  const Mean left = bytesPerKey(*insert, KeyRole::Left);
  printRow("Left inside an answer (" + std::to_string(left.count) + " keys)",
           format("%.2f B", left.value), "1 B", left.value <= 1.0, "a BS each");
  const Mean ins = bytesPerKey(*insert, KeyRole::Insert);
  const std::size_t shapeChange = CSI("1 q").size();
  printRow("Ins (overwrite to insert)", format("%.0f B", ins.value),
           std::to_string(shapeChange) + " B", ins.value <= static_cast<double>(shapeChange),
           "the block cursor, CSI 1 SP q");
  const Mean inserted = bytesPerKey(*insert, KeyRole::Inserted);
  const int insertGoal = behindCursor + movesBack;
  printRow("\"5\" inserted: " + typedFirst + " -> " + editedAnswer,
           format("%.0f B", inserted.value), "<= " + std::to_string(insertGoal) + " B",
           inserted.value <= insertGoal,
           std::to_string(behindCursor) + " characters from the cursor on, " +
               std::to_string(movesBack) + " B of moves back");

  const std::vector<ScrollSpan>& spans = scrolled->model.scrolls();
  long long spanBytes = 0;
  long long spanGoal = 0;
  for (const ScrollSpan& span : spans) {
    spanBytes += span.bytes;
    spanGoal += span.goal;
  }
  const double perScroll =
      spans.empty() ? 0 : static_cast<double>(spanBytes) / static_cast<double>(spans.size());
  const double goalPerScroll =
      spans.empty() ? 0 : static_cast<double>(spanGoal) / static_cast<double>(spans.size());
  printRow("line end on the bottom row (" + std::to_string(spans.size()) + ")",
           format("%.2f B", perScroll), format("%.2f B", goalPerScroll),
           !spans.empty() && spanBytes <= spanGoal,
           spans.empty() ? "no scrolling line feed seen"
                         : "refusals and results; a LF, after a CR on a row with text");

  printWhole("whole example dialogue", *plain, plainMinimum);
  printWhole("example with four refused answers", *scrolled, scrolledMinimum);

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
