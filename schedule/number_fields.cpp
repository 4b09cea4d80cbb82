// The number text taken apart for the formats: its sign position is a blank for every
// value but a negative one, and it holds no other blank.
#include "schedule/number_fields.h"

#include <charconv>

#include "numbers/number_text.h"

namespace quentale {
namespace {

// The number text from its first character that is not the blank sign position.
std::string_view withoutBlanks(const std::string& text) {
  std::string_view digits(text);
  if (!digits.empty() && digits.front() == ' ') digits.remove_prefix(1);
  return digits;
}

// Infinities and NaNs are written "1.#INF", "-1.#IND", "1.#NAN": the only texts with a "#".
bool isNumeral(std::string_view digits) {
  return digits.find('#') == std::string_view::npos;
}

}  // namespace

void appendWhole(std::string& out, std::uint32_t value) {
  char digits[10];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

void appendDigits(std::string& out, Single value) {
  out += withoutBlanks(formatSingle(value));
}

void appendColumn(std::string& out, Single value) {
  appendRightAligned(out, formatSingle(value), kNumberWidth);
}

void appendRightAligned(std::string& out, std::string_view text, std::size_t width) {
  if (text.size() < width) out.append(width - text.size(), ' ');
  out += text;
}

void appendJsonNumber(std::string& out, Single value) {
  const std::string text = formatSingle(value);
  std::string_view digits = withoutBlanks(text);
  if (!isNumeral(digits)) {
    // Neither a quotation mark nor a backslash is in such a text: it needs no escapes.
    out += '"';
    out += digits;
    out += '"';
    return;
  }
  if (digits.front() == '-') {
    out += '-';
    digits.remove_prefix(1);
  }
  if (digits.front() == '.') out += '0';
  out += digits;
}

}  // namespace quentale
