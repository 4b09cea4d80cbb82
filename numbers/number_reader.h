// The number syntax of answers: decimal numbers with their exact conversion to a Single,
// the "&H", "&O" and "&" radix forms, the type suffixes, and the split of an answer line
// into one item per target.
#pragma once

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

// The same number by the same scan, with every decimal number converted by its products by
// powers of ten and none of readNumber's short cuts. The reference that readNumber is
// checked against; the input statement does not use it.
Single readNumberByProducts(std::string_view line, std::size_t& position);

// Converts an answer line into `values`, one item for each: items separated by commas,
// blanks (space, tab, line feed) skipped around them; after the last item only the end of
// the line may follow. False: the line is refused without a message (bad terminator, too
// many or too few items). Errors 6 and 13 propagate as RunTimeError (readAnswer takes them
// back). After a refusal or an error `values` holds the items read so far, so a
// caller assigns its targets only once this has returned true.
bool convertAnswer(std::string_view line, std::span<Single> values);

}  // namespace quentale
