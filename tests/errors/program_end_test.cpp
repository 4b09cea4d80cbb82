// The ways out of the program: what each writes, whether the key is awaited, the status.
#include "errors/program_end.h"

#include <gtest/gtest.h>

#include "errors/error_report.h"
#include "errors/run_time_error.h"
#include "support/screen_rows.h"
#include "support/scripted_keys.h"

namespace quentale {
namespace {

using test_support::screenRow;
using test_support::ScriptedKeys;

// Runs a short program body on an in-memory console and gathers what its ending left behind. The
// body leaves by a plain end, an error or a break, and runToEnd turns that into a status after
// writing any report and key prompt. The tests then compare text, key reads and cursor, on the
// console and with redirected streams.
struct Outcome {
  int status;
  std::string output;  // the stream, or the screen's rows when it is the console
  int keyReads;
  ScreenPosition cursor;
};

// The screen's text, one line per row up to the cursor's row, trailing blanks dropped.
std::string screenText(const Screen& screen) {
  // The cursor's own row is included even when empty, so a text whose last line was ended closes
  // with one more "\n".
  std::string text;
  for (int row = 1; row <= screen.cursorPosition().row; ++row) text += screenRow(screen, row) + "\n";
  return text;
}

Outcome run(const std::function<void(Console&)>& body, bool redirected) {
  MemoryOutput output;
  // One key is enough for the prompt; the count of reads shows whether it was asked for.
  ScriptedKeys keys("x");
  Console console(output, keys, {.inputRedirected = redirected, .outputRedirected = redirected});
  console.screen().setColors({15, 4});
  console.screen().clearScreen();
  int status = runToEnd(console, [&] { body(console); });
  // Everything is read after runToEnd returns, so the report and the prompt are part of the
  // result.
  return {status, redirected ? output.text() : screenText(console.screen()), keys.reads,
          console.screen().cursorPosition()};
}

// Segment and offset are each padded to four upper-case hex digits. A number without a text, such
// as 12, still gets the module and address.
TEST(ErrorReport, NamesTheModuleAndTheAddress) {
  EXPECT_EQ(errorReportText(6, {0x1B6E, 0x0101}),
            "\r\nOverflow in module QUENTAL  at address 1B6E:0101\r\n");
  EXPECT_EQ(errorReportText(12, {0x0001, 0xABCD}),
            "\r\nUnprintable error in module QUENTAL  at address 0001:ABCD\r\n");
  EXPECT_EQ(errorReportText(0x9400, {0, 0}),
            "\r\nNo line number in module QUENTAL  at address 0000:0000\r\n");
  // This message stands without module and address, although an address is passed in.
  EXPECT_EQ(errorReportText(0x9801, {0x1B6E, 0x0101}),
            "\r\nError during run-time initialization\r\n");
}

TEST(ProgramEnd, EndWritesNothingAndAwaitsNoKey) {
  Outcome result = run([](Console&) { endProgram(); }, false);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, "\n");  // the cleared first row, nothing on it
  EXPECT_EQ(result.keyReads, 0);
}

// Report and prompt each begin and end with a line end: row 1 stays empty, the report is on row 2,
// the prompt on row 4, and the cursor stops on row 5.
TEST(ProgramEnd, AnErrorOnTheConsoleIsReportedAndAwaitsAKey) {
  Outcome result = run([](Console&) { raiseRunTimeError(11, codeSite(0x0101)); }, false);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output,
            "\nDivision by zero in module QUENTAL  at address 1B6E:0101\n"
            "\nHit any key to return to system\n\n");
  EXPECT_EQ(result.keyReads, 1);
  EXPECT_EQ(result.cursor, (ScreenPosition{5, 1}));  // below the prompt
}

// The line end that opens the report finishes the partial line, so no empty line comes between
// them.
TEST(ProgramEnd, RedirectedStreamsGetTheReportButNoKeyPrompt) {
  Outcome result = run(
      [](Console& console) {
        console.screen().writeText("part of a line");
        raiseRunTimeError(6, codeSite(0x00F4));
      },
      true);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output,
            "part of a line\r\nOverflow in module QUENTAL  at address 1B6E:00F4\r\n");
  EXPECT_EQ(result.keyReads, 0);
}

// "*Break*" has no line end of its own; the one that opens the prompt supplies it, so with
// redirected streams, where no prompt follows, the output stops right after the word.
TEST(ProgramEnd, ABreakWritesBreakAndThePrompt) {
  Outcome onConsole = run([](Console&) { breakProgram(); }, false);
  EXPECT_EQ(onConsole.output, "*Break*\nHit any key to return to system\n\n");
  EXPECT_EQ(onConsole.status, 0);
  Outcome redirected = run([](Console&) { breakProgram(); }, true);
  EXPECT_EQ(redirected.output, "*Break*");
  EXPECT_EQ(redirected.status, 0);
}

TEST(ProgramEnd, OnPlainLinesTheKeyPromptReadsItsOwnKey) {
  MemoryOutput output;
  // Two separate sources show which one the prompt uses: the typed "12" must remain unread.
  ScriptedKeys lineKeys("12"), promptKeys("x");
  Console console(output, lineKeys, Console::PlainLines{promptKeys});
  EXPECT_EQ(runToEnd(console, [] { raiseRunTimeError(6, codeSite(0x0101)); }), 0);
  EXPECT_EQ(output.text(),
            "\r\nOverflow in module QUENTAL  at address 1B6E:0101\r\n"
            "\r\nHit any key to return to system\r\n");
  EXPECT_EQ(promptKeys.reads, 1);
  EXPECT_EQ(lineKeys.reads, 0);
}

// The text is entry 0x9AFF of the message table followed directly by entry 0x9A02, written
// straight to the output without a console.
TEST(ProgramEnd, AFatalMessageCarriesItsOwnLineEnds) {
  MemoryOutput output;
  reportFatalError(output, 0x9A02);
  EXPECT_EQ(output.text(), "\r\nrun-time error R6002\r\n- floating point not loaded\r\n");
}

}  // namespace
}  // namespace quentale
