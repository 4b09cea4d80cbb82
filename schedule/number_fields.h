// The numbers of the schedule as the formats write them: each from the program's own number
// text (7 digits, the dialogue's), laid out for a column, a CSV field or a JSON value, and
// the payment number J as a whole number in decimal digits.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "arithmetic/extended.h"

namespace quentale {

// The widest number text there is ("-1.234567E-05") and the widest J ("16777216").
inline constexpr std::size_t kNumberWidth = 13;
inline constexpr std::size_t kPaymentNumberWidth = 8;

// J in decimal digits: the number text would show 10000000 to 10000004 all as 1E+07.
void appendWhole(std::string& out, std::uint32_t value);
// The number text without its blanks: "1645.06", ".8027795", "-2.5", "1.#INF".
void appendDigits(std::string& out, Single value);
// The number text right-aligned in a column of kNumberWidth.
void appendColumn(std::string& out, Single value);
// The text right-aligned in `width` characters (or as it is, when it is wider).
void appendRightAligned(std::string& out, std::string_view text, std::size_t width);
// In JSON's syntax: the digits, with a 0 before a bare point ("0.8027795", "-0.5"); a value
// JSON has no number for (an infinity) as a string of its text ("1.#INF").
void appendJsonNumber(std::string& out, Single value);

}  // namespace quentale
