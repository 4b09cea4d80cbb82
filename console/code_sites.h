// The code positions of the console operations that can fail. Console sites lie in
// 0x2000-0x2FFF of the program's code segment; the dialogue's lie below.
#pragma once

#include "errors/run_time_error.h"

namespace quentale::console_site {

inline constexpr ErrorLocation kSetColors = codeSite(0x2012);
inline constexpr ErrorLocation kEndOfInput = codeSite(0x2046);
// Conversion of an answer: these errors are always taken back by the input statement.
inline constexpr ErrorLocation kAnswerTypeCheck = codeSite(0x2081);
inline constexpr ErrorLocation kAnswerOverflow = codeSite(0x2095);
inline constexpr ErrorLocation kAnswerStore = codeSite(0x20A3);

}  // namespace quentale::console_site
