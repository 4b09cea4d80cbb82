// The run-time error report, the key prompt, the start-up failure and the fatal message,
// all written to standard output directly.
#pragma once

#include <cstdint>

#include "console/console.h"
#include "errors/run_time_error.h"
#include "terminal/byte_streams.h"

namespace quentale {

// The module the program's code belongs to, blank-padded to 8 characters.
inline constexpr std::string_view kModuleName = "QUENTAL ";

// CR LF, the text, and for codes below 0x9800 " in module QUENTAL  at address SSSS:OOOO"
// (without " in " from 0x9400 on), CR LF.
std::string errorReportText(std::uint16_t code, ErrorLocation location);

void writeErrorReport(Screen& screen, std::uint16_t code, ErrorLocation location);

// "Hit any key to return to system", a short pause, the keys typed ahead dropped, then one
// key, consumed and not echoed.
void awaitKeyAtExit(Console& console);

// A start-up failure (codes from 0x9800): CR LF, the text, CR LF; no key is awaited. The
// exit status after it is kEndStatus.
void reportStartUpFailure(ByteOutput& output, std::uint16_t code);

// The fatal form: CR LF "run-time error " and the message, which carries its own line
// ends. The exit status after it is kFatalStatus.
void reportFatalError(ByteOutput& output, std::uint16_t number);

}  // namespace quentale
