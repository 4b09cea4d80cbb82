// The code positions of the console operations that can fail. Console sites lie in
// 0x2000-0x2FFF of the program's code segment; the dialogue's lie below.
#pragma once

#include "errors/run_time_error.h"

namespace quentale::console_site {

inline constexpr ErrorLocation kSetColors = codeSite(0x2012);
inline constexpr ErrorLocation kEndOfInput = codeSite(0x2046);
// The conversion of an answer has its sites in numbers/code_sites.h.

}  // namespace quentale::console_site
