// Printing one item: the fit rule, the item text and the terminator.
#include "console/print.h"

#include <string>

#include "numbers/number_text.h"

namespace quentale {
namespace {

void printItem(Screen& screen, std::string_view item, PrintTerminator terminator) {
  const int column = screen.cursorColumn();
  // An item of 256 characters or more never counts as fitting.
  const bool fits =
      item.size() < 256 && static_cast<int>(item.size()) <= screen.lineWidth() - column;
  if (!fits && column > 0) screen.writeChar(ControlCode::CarriageReturn);
  screen.writeText(item);
  if (terminator == PrintTerminator::EndOfStatement) screen.writeChar(ControlCode::CarriageReturn);
}

}  // namespace

void printString(Screen& screen, std::string_view text, PrintTerminator terminator) {
  printItem(screen, text, terminator);
}

void printSingle(Screen& screen, Single value, PrintTerminator terminator) {
  std::string item = formatSingle(value);
  item += ' ';
  printItem(screen, item, terminator);
}

}  // namespace quentale
