// The code positions of the conversion of an answer. They lie among the console's sites
// (0x2000-0x2FFF), since the input statement converts its answers; an error raised at one
// of them is always taken back as a refusal of the answer.
#pragma once

#include "errors/run_time_error.h"

namespace quentale::answer_site {

inline constexpr ErrorLocation kTypeCheck = codeSite(0x2081);
inline constexpr ErrorLocation kOverflow = codeSite(0x2095);
inline constexpr ErrorLocation kStore = codeSite(0x20A3);

}  // namespace quentale::answer_site
