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

namespace control_code_detail {

// A high bit where a code below 32 stands, for every code of the word at once (codes 128
// and above never count).
template <typename Word>
bool holdsControlCode(const char* codes) {
  constexpr Word kOnes = static_cast<Word>(0x0101010101010101);
  Word word;
  std::memcpy(&word, codes, sizeof word);
  return ((word - 32 * kOnes) & ~word & (kOnes << 7)) != 0;
}

inline bool below32(char code) {
  return static_cast<std::uint8_t>(code) < 32;
}

inline std::size_t runFrom(std::string_view text, std::size_t start) {
  while (start < text.size() && !below32(text[start])) ++start;
  return start;
}

}  // namespace control_code_detail

// The length of the run of codes 32 and above that `text` starts with: text that no control
// code interrupts, written as one block. Most texts hold none below 32, so the whole text is
// looked at first, several codes at a time, and only one that holds some code by code.
[[gnu::always_inline]] inline std::size_t plainRunLength(std::string_view text) {
  using namespace control_code_detail;
  const std::size_t size = text.size();
  const char* codes = text.data();
  // Overlapping words cover the whole text.
  if (size >= 8) {
    std::size_t start = 0;
    for (; start + 8 < size; start += 8)
      if (holdsControlCode<std::uint64_t>(codes + start)) return runFrom(text, start);
    return holdsControlCode<std::uint64_t>(codes + size - 8) ? runFrom(text, start) : size;
  }
  if (size >= 4) {
    const bool plain = !holdsControlCode<std::uint32_t>(codes) &&
                       !holdsControlCode<std::uint32_t>(codes + size - 4);
    return plain ? size : runFrom(text, 0);
  }
  if (size == 0) return 0;
  const bool plain = !below32(codes[0]) && !below32(codes[size / 2]) && !below32(codes[size - 1]);
  return plain ? size : runFrom(text, 0);
}

}  // namespace quentale
