// What the program reads of its environment, read once at start-up and handed down as
// plain values: the variables it looks at and whether the locale's characters are UTF-8.
#pragma once

#include <optional>
#include <string>

namespace quentale {

struct ProcessEnvironment {
  std::optional<std::string> no87;       // NO87, when it is set
  std::string term;                      // TERM; empty when it is not set
  std::string colorTerm;                 // COLORTERM; empty when it is not set
  bool noColor = false;                  // NO_COLOR is set to a non-empty value
  bool utf8 = false;                     // the locale's character set is UTF-8
};

ProcessEnvironment readProcessEnvironment();

}  // namespace quentale
