// Reading the screen back as text in tests: one row's character codes, trailing blanks
// dropped.
#pragma once

#include <string>

#include "console/screen.h"

namespace quentale::test_support {

inline std::string screenRow(const Screen& screen, int row) {
  std::string text;
  for (int column = 1; column <= 80; ++column)
    text += static_cast<char>(screen.cell(row, column).code);
  return text.erase(text.find_last_not_of(' ') + 1);
}

}  // namespace quentale::test_support
