// Reading one line by line entry, echoed where the streams say.
#include "console/console.h"

#include "console/line_entry.h"
#include "errors/run_time_error.h"

namespace quentale {

std::string_view Console::editLine() {
  if (plainLines_) return readPlainLine();
  if (inputRedirected_ && outputRedirected()) {
    SilentLineView silent;
    LineEditor editor(keys_, silent);
    editor.setTranscript([this](std::string_view text) { screen_.writeText(text); });
    line_ = editor.readLine();
    return line_;
  }
  LineEditor editor(keys_, screen_);
  line_ = editor.readLine();
  // The dialogue's text goes to the output, the echo to the keyboard's screen: without a
  // row of its own, each answer would stand right after the one before.
  if (!inputRedirected_ && outputRedirected()) screen_.endEchoedLine();
  return line_;
}

std::string_view Console::readPlainLine() {
  SilentLineView silent;
  LineEditor editor(keys_, silent);
  try {
    line_ = editor.readLine();
    screen_.noteLineEndEchoed();
    return line_;
  } catch (const BreakRequest&) {
    // The terminal dropped the line being typed; what follows stands on a line of its own.
    screen_.writeDirectly("\r\n");
    throw;
  }
}

}  // namespace quentale
