// The environment of a process started from a shell: its variables, and the character set
// of the locale they choose.
#include "platform/environment.h"

#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

namespace quentale {
namespace {

std::string variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

ProcessEnvironment readProcessEnvironment() {
  ProcessEnvironment environment;
  if (const char* no87 = std::getenv("NO87")) environment.no87 = no87;
  environment.term = variable("TERM");
  environment.colorTerm = variable("COLORTERM");
  environment.noColor = !variable("NO_COLOR").empty();
  // Only the character set is taken from the locale: numbers are the program's own.
  std::setlocale(LC_CTYPE, "");
  environment.utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  return environment;
}

}  // namespace quentale
