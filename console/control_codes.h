// The control codes that the character writer acts on on the screen. Every other code,
// those from 0 to 31 included, is shown as its symbol.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace quentale {

enum class ControlCode : std::uint8_t {
  Bell = 7,             // the console bell; the cursor stays
  Tab = 9,              // blanks up to the next column 9, 17, 25, ...; at least one
  LineFeed = 10,        // a line end
  Home = 11,            // row 1, column 1
  FormFeed = 12,        // the screen cleared, as by clearScreen
  CarriageReturn = 13,  // a line end
  CursorRight = 28,     // one cell on; from the last column to the next row's first
  CursorLeft = 29,      // one cell back; from column 1 to the row above's last column
  CursorUp = 30,
  CursorDown = 31,
};

// The length of the run of codes 32 and above that `text` starts with: text that no control
// code interrupts, written as one block. Eight codes are looked at a time, since most text
// holds none below 32.
inline std::size_t plainRunLength(std::string_view text) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHighs = 0x8080808080808080;
  std::size_t run = 0;
  for (; run + 8 <= text.size(); run += 8) {
    std::uint64_t codes;
    std::memcpy(&codes, text.data() + run, 8);
    // A high bit where a code below 32 stands (codes 128 and above never count).
    if (((codes - 32 * kOnes) & ~codes & kHighs) != 0) break;
  }
  while (run < text.size() && static_cast<std::uint8_t>(text[run]) >= 32) ++run;
  return run;
}

}  // namespace quentale
