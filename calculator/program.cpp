// The console's parts built from the process's streams: the terminal when there is one,
// its display and keys, or the streams read and written as they are.
#include "calculator/program.h"

#include <algorithm>
#include <memory>

#include "arithmetic/arithmetic_start.h"
#include "console/redirected_keys.h"
#include "errors/start_up.h"
#include "platform/plain_terminal.h"
#include "platform/terminal.h"
#include "platform/terminal_display.h"
#include "platform/terminal_keys.h"

namespace quentale {
namespace {

// Everything the console is made of, owned in one place and torn down in reverse.
struct ConsoleParts {
  std::unique_ptr<Terminal> terminal;
  std::unique_ptr<TerminalDisplay> display;
  std::unique_ptr<TerminalLines> lines;
  std::unique_ptr<KeySource> promptKey;
  std::unique_ptr<KeySource> keys;
  std::unique_ptr<Console> console;
};

// A terminal that cannot place its cursor is written to as redirected output is, and its
// keyboard is read line by line as redirected input is, with an interrupt as the break.
// When both streams are that terminal, it shows the answers on the output itself, and the
// key prompt is shown as on any console.
ConsoleParts setUpPlainConsole(const ProcessStreams& process) {
  ConsoleParts parts;
  ByteInput* input = &process.input;
  if (!process.inputRedirected) {
    parts.terminal = Terminal::openForLines(process.output);
    parts.lines = std::make_unique<TerminalLines>();
    input = parts.lines.get();
  }
  parts.keys = std::make_unique<RedirectedKeys>(*input);
  if (parts.terminal && !process.outputRedirected) {
    parts.promptKey = std::make_unique<UnechoedKey>(*parts.terminal);
    parts.console = std::make_unique<Console>(process.output, *parts.keys,
                                              Console::PlainLines{*parts.promptKey});
  } else {
    parts.console = std::make_unique<Console>(process.output, *parts.keys, true, true);
  }
  return parts;
}

ConsoleParts setUpConsole(const ProcessStreams& process) {
  const bool onTerminal = !process.inputRedirected || !process.outputRedirected;
  if (onTerminal && !terminalPlacesCursor()) return setUpPlainConsole(process);
  ConsoleParts parts;
  if (onTerminal)
    parts.terminal =
        Terminal::open(!process.inputRedirected, !process.outputRedirected, process.output);
  ScreenGeometry geometry;
  if (parts.terminal) {
    // The value of NO87 is echoed on standard output before the first frame.
    const bool echoShown = !process.outputRedirected && no87Echo(process.no87).has_value();
    parts.display = std::make_unique<TerminalDisplay>(*parts.terminal, echoShown);
    // Rows as the terminal has them; at most 80 columns.
    geometry.height = parts.terminal->size().rows;
    geometry.width = std::min(parts.terminal->size().columns, 80);
  }
  TerminalKeys* keyboard = nullptr;
  if (parts.terminal && parts.terminal->hasKeyboard()) {
    auto keys = std::make_unique<TerminalKeys>(*parts.terminal);
    keyboard = keys.get();
    parts.keys = std::move(keys);
  } else {
    parts.keys = std::make_unique<RedirectedKeys>(process.input);
  }
  parts.console = std::make_unique<Console>(process.output, *parts.keys, process.inputRedirected,
                                            process.outputRedirected, geometry);
  Screen& screen = parts.console->screen();
  if (parts.display) screen.attachDisplay(parts.display.get());
  if (keyboard) keyboard->onRepaint([&screen] { screen.repaint(); });
  return parts;
}

}  // namespace

int runProgram(const ProcessStreams& process, const std::function<void(Console&)>& dialogue) {
  ConsoleParts parts;
  return runProgram(
      process.output, process.no87,
      [&]() -> Console& {
        parts = setUpConsole(process);
        return *parts.console;
      },
      dialogue);
}

}  // namespace quentale
