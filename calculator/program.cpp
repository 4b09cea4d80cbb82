// The start-up, in its order: the arithmetic layer (and the echo of NO87), the console's
// parts set up on the terminal or the streams (a failure there is a start-up failure), then
// the dialogue, run to its end, and the terminal restored.
#include "calculator/program.h"

#include <algorithm>
#include <memory>
#include <new>

#include "arithmetic/arithmetic_start.h"
#include "calculator/dialogue.h"
#include "calculator/statement_services.h"
#include "console/console.h"
#include "console/redirected_keys.h"
#include "errors/error_report.h"
#include "errors/program_end.h"
#include "platform/plain_lines.h"
#include "terminal/renderer.h"
#include "platform/terminal.h"
#include "platform/terminal_keys.h"

namespace quentale {
namespace {

// Everything the console is made of, owned in one place and torn down in reverse.
struct ConsoleParts {
  std::unique_ptr<Terminal> terminal;
  std::unique_ptr<Renderer> renderer;
  std::unique_ptr<ByteInput> plainLines;
  std::unique_ptr<KeySource> promptKey;
  std::unique_ptr<TerminalKeys> terminalKeys;
  std::unique_ptr<RedirectedKeys> redirectedKeys;
  std::unique_ptr<Console> console;
};

// Writes the value of NO87 as the arithmetic layer starts; true when something was written.
bool echoNo87(ByteOutput& output, const ProcessEnvironment& environment) {
  std::optional<std::string> echo = no87Echo(environment.no87 ? environment.no87->c_str() : nullptr);
  if (!echo) return false;
  // On a terminal it shows until the dialogue's first clear: it must be there before.
  output.write(*echo);
  output.write("\r\n");
  output.flush();
  return true;
}

// A terminal that cannot place its cursor gets plain lines: it is written to as redirected
// output is, and its keyboard is read line by line as redirected input is, with an
// interrupt as the break. When both streams are that terminal, it shows the answers on the
// output itself, and the key prompt is shown as on any console.
ConsoleParts setUpPlainLines(const ProcessStreams& streams) {
  ConsoleParts parts;
  ByteInput* input = &streams.input;
  if (!streams.inputRedirected) {
    parts.terminal = Terminal::openForPlainLines(streams.output);
    parts.plainLines = openPlainLinesInput();
    input = parts.plainLines.get();
  }
  parts.redirectedKeys = std::make_unique<RedirectedKeys>(*input);
  if (parts.terminal && !streams.outputRedirected) {
    parts.promptKey = openUnechoedKey(*parts.terminal);
    parts.console = std::make_unique<Console>(streams.output, *parts.redirectedKeys,
                                              Console::PlainLines{*parts.promptKey});
  } else {
    parts.console = std::make_unique<Console>(
        streams.output, *parts.redirectedKeys,
        ConsoleOptions{.inputRedirected = true,
                       .outputRedirected = true,
                       .storedLines = parts.redirectedKeys.get()});
  }
  return parts;
}

RendererOptions rendererOptions(const ProcessEnvironment& environment, TerminalSize size,
                                bool writtenBefore) {
  return {.trueColor = environment.colorTerm == "truecolor" || environment.colorTerm == "24bit",
          .utf8 = environment.utf8,
          .terminalColumns = size.columns,
          .terminalRows = size.rows,
          .writtenBefore = writtenBefore,
          .colours = !environment.noColor};
}

// Rows as the terminal has them, at most 80 columns. A terminal of one or two rows shows a
// window onto a screen of 25: a text area of a row or none could not hold a question and
// its answer.
ScreenGeometry screenGeometryFor(TerminalSize size) {
  return {std::min(size.columns, 80), size.rows >= 3 ? size.rows : 25};
}

// The screen on the terminal (when a stream is one), its keys from the keyboard or from
// redirected input. `writtenBefore`: the terminal shows output of the program's already.
ConsoleParts setUpScreen(const ProcessStreams& streams, const ProcessEnvironment& environment,
                         bool writtenBefore) {
  ConsoleParts parts;
  ConsoleOptions options{.inputRedirected = streams.inputRedirected,
                         .outputRedirected = streams.outputRedirected};
  if (!streams.inputRedirected || !streams.outputRedirected) {
    parts.terminal = Terminal::open({.inputIsTerminal = !streams.inputRedirected,
                                     .outputIsTerminal = !streams.outputRedirected},
                                    streams.output);
    Terminal& terminal = *parts.terminal;
    options.geometry = screenGeometryFor(terminal.size());
    parts.renderer = std::make_unique<Renderer>(
        terminal.output(), rendererOptions(environment, terminal.size(), writtenBefore),
        [&terminal](std::string_view bytes) { terminal.keepRestoreBytes(bytes); });
  }
  KeySource* keys = nullptr;
  if (parts.terminal && parts.terminal->hasKeyboard()) {
    parts.terminalKeys = std::make_unique<TerminalKeys>(*parts.terminal, environment.utf8);
    keys = parts.terminalKeys.get();
    // The shape the cursor had is given back at the end.
    parts.terminalKeys->askCursorShape(
        environment.term,
        [&renderer = *parts.renderer](std::uint8_t shape) { renderer.setCursorShapeFound(shape); });
  } else {
    parts.redirectedKeys = std::make_unique<RedirectedKeys>(streams.input);
    keys = parts.redirectedKeys.get();
    if (streams.inputRedirected && streams.outputRedirected)
      options.storedLines = parts.redirectedKeys.get();
  }
  parts.console = std::make_unique<Console>(streams.output, *keys, options);
  Screen& screen = parts.console->screen();
  if (parts.renderer) screen.attachDisplay(parts.renderer.get());
  if (parts.terminalKeys) {
    // After a resume or a resize: the screen keeps its size, and the renderer shows a window
    // onto it when the terminal has become smaller.
    parts.terminalKeys->onRepaint(
        [&screen, &renderer = *parts.renderer, &terminal = *parts.terminal] {
          const TerminalSize size = terminal.currentSize();
          renderer.setTerminalSize(size.rows, size.columns);
          screen.repaint();
        });
  }
  return parts;
}

ConsoleParts setUpConsole(const ProcessStreams& streams, const ProcessEnvironment& environment,
                          bool no87Echoed) {
  const bool onTerminal = !streams.inputRedirected || !streams.outputRedirected;
  if (onTerminal && !placesCursor(environment.term)) return setUpPlainLines(streams);
  return setUpScreen(streams, environment, no87Echoed && !streams.outputRedirected);
}

}  // namespace

int runProgram(const ProcessStreams& streams, const ProcessEnvironment& environment) {
  if (!startArithmetic()) {
    reportFatalError(streams.output, error_code::kFloatingPointNotLoaded);
    return kFatalStatus;
  }
  const bool no87Echoed = echoNo87(streams.output, environment);

  // The start-up checks: the console services set up, and memory for them.
  ConsoleParts parts;
  try {
    parts = setUpConsole(streams, environment, no87Echoed);
  } catch (const std::bad_alloc&) {
    reportStartUpFailure(streams.output, error_code::kOutOfMemoryAtStart);
    return kEndStatus;
  } catch (const TerminalSetUpFailure&) {
    reportStartUpFailure(streams.output, error_code::kRunTimeInitialization);
    return kEndStatus;
  }

  Console& console = *parts.console;
  const int status = runToEnd(console, [&console] {
    ConsoleServices services(console);
    runDialogue(services);
  });
  if (parts.terminal) parts.terminal->restore();
  return status;
}

}  // namespace quentale
