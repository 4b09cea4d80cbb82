// A place on the screen.
#pragma once

namespace quentale {

// Row and column from 1, row 1 at the top. The column may be one past the line width:
// the line is full and the next character wraps first.
struct ScreenPosition {
  int row = 1;
  int column = 1;
  friend constexpr bool operator==(ScreenPosition, ScreenPosition) = default;
};

}  // namespace quentale
