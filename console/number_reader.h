// The number syntax of answers: decimal numbers with their exact conversion to a Single,
// the "&H", "&O" and "&" radix forms, the type suffixes, and the split of an answer line
// into one item per target.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "arithmetic/extended.h"

namespace quentale {

// Reads the number that starts at `position` (blanks before it already skipped) and leaves
// `position` just after it, suffix included. A decimal number also takes the blanks it
// looked past, so `position` then stands on the first character that is not part of it.
// Raises error 6 (Overflow) or 13 (Type mismatch) through raiseRunTimeError.
Single readNumber(std::string_view line, std::size_t& position);

// The same number read the long way: the full scan, and every decimal number converted by
// its products by powers of ten, with none of readNumber's shortcuts. The reference that
// readNumber is checked against; the input statement does not use it.
Single readNumberByProducts(std::string_view line, std::size_t& position);

namespace number_reader_detail {

// The first characters of a line that a number, a blank before one, or an item separator
// can begin with. After any other the first item reads as 0 and that character stands
// where its terminator should: the line is refused.
inline constexpr auto kBeginsItem = [] {
  std::array<bool, 256> begins{};
  for (char c : std::string_view("0123456789+-.&,EeDd!#% \t\n\r"))
    begins[static_cast<unsigned char>(c)] = true;
  return begins;
}();

bool convertItems(std::string_view line, std::span<Single> values);

}  // namespace number_reader_detail

// Converts an answer line into `values`, one item for each: items separated by commas,
// blanks (space, tab, line feed) skipped around them; after the last item only the end of
// the line may follow. False: the line is refused without a message (bad terminator, too
// many or too few items). Errors 6 and 13 propagate as RunTimeError (the input statement
// catches them). After a refusal or an error `values` holds the items read so far, so a
// caller assigns its targets only once this has returned true.
inline bool convertAnswer(std::string_view line, std::span<Single> values) {
  // A line that starts with a letter, say, is refused here at once, as the full reading
  // would refuse it: a stream of such answers costs no more than the look.
  if (!line.empty() && !number_reader_detail::kBeginsItem[static_cast<unsigned char>(line[0])])
    return false;
  return number_reader_detail::convertItems(line, values);
}

}  // namespace quentale
