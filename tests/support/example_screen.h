// What the example dialogue (220000, 8.2, 360, 12) shows in an 80 x 25 terminal: the
// answers, the questions as they stand before their answers, and the final screen; and a
// way to match a report whose code address may change.
#pragma once

#include <string>
#include <vector>

namespace quentale::test_support {

inline const char* const kExampleAnswers = "220000\n8.2\n360\n12\n";

inline const char* const kQuestion1 =
    "How much capital do you want to borrow (enter a number; e.g., 220000)? ";
inline const char* const kQuestion2 = "What is the interest rate (enter 8.2 if you mean 8.2%)? ";
inline const char* const kQuestion3 = "How many monthly payments will you make? ";
inline const char* const kQuestionJ = "If so, input J, otherwise, input 0. Input? ";

// The screen after the last line end has scrolled the title away; trailing blanks dropped.
inline const std::vector<std::string> kExampleScreen = {
    "               -----------------------------------------",
    "",
    "If you like and use this program, please send $5 to",
    "",
    "                     Marguerite Quentin",
    "                     418 Larkspur Street",
    "                     Millbrook Hollow, VT 05999",
    "",
    "Copyright (C) 1988 by Marguerite Quentin.",
    "",
    "",
    "How much capital do you want to borrow (enter a number; e.g., 220000)? 220000",
    "What is the interest rate (enter 8.2 if you mean 8.2%)? 8.2",
    "How many monthly payments will you make? 360",
    "",
    "Each monthly payment will be 1645.06",
    "",
    "Do you want to know how much capital you've repaid by the time of payment J?",
    "If so, input J, otherwise, input 0. Input? 12",
    "The fraction of payment  12  that is capital is  9.285445  percent.",
    "The fraction of the capital that is repaid by the time of payment 12  is",
    " .8027795  percent.",
    "The total interest paid by the time of payment  12  is  17974.6",
    "",
    "",
};

// A row as expected, where each '#' stands for one upper-case hexadecimal digit.
inline bool rowMatches(const std::string& row, const std::string& expected) {
  if (row.size() != expected.size()) return false;
  for (std::size_t i = 0; i < row.size(); ++i) {
    bool hexDigit = (row[i] >= '0' && row[i] <= '9') || (row[i] >= 'A' && row[i] <= 'F');
    if (expected[i] == '#' ? !hexDigit : row[i] != expected[i]) return false;
  }
  return true;
}

}  // namespace quentale::test_support
