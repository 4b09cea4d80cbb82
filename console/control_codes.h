// The control codes that the character writer acts on on the screen. Every other code,
// those from 0 to 31 included, is shown as its symbol.
#pragma once

#include <cstdint>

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

}  // namespace quentale
