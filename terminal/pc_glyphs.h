// The PC character set as Unicode: the glyph the screen shows for each 8-bit code, and
// the code that shows a given glyph (for characters typed on a UTF-8 terminal).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quentale {

// The UTF-8 of the glyph of `code`; codes 32 to 126 are themselves, codes 0 and 255 a space.
std::string_view pcGlyphUtf8(std::uint8_t code);

// The code whose glyph is `codePoint`, if any: U+0020 is 32, U+00A0 (no-break space) is 255.
std::optional<std::uint8_t> pcCodeForCodePoint(char32_t codePoint);

}  // namespace quentale
