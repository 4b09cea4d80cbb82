// The usage and version texts, and which argument asks for them.
#include "calculator/command_line.h"

#include <string_view>

namespace quentale {
namespace {

// The doubled backslashes keep \n as two visible characters in the printf example, so the shown
// command can be copied as it stands.
constexpr std::string_view kUsage =
    "Usage: quentale [--help | --version]\n"
    "\n"
    "A loan-repayment calculator for the terminal. It asks for the capital to\n"
    "borrow, the annual interest rate in percent and the number of monthly\n"
    "payments, shows the fixed monthly payment, and explains one payment J of\n"
    "your choice (0 skips it).\n"
    "\n"
    "Standard input and output may also be a pipe or a file: the answers are\n"
    "then read one per line, and the dialogue is written as plain text:\n"
    "    printf '220000\\n8.2\\n360\\n12\\n' | quentale\n"
    "\n"
    "  -h, --help     print this text and exit\n"
    "      --version  print the version and exit\n"
    "\n"
    "The editing keys, the answers it takes and the exit status are described\n"
    "in the manual page quentale(1).\n";

}  // namespace

std::optional<std::string> commandLineReply(std::span<const char* const> arguments) {
  for (const char* argument : arguments) {
    // The view makes == compare characters, where two char pointers would compare addresses; it
    // needs a non-null, NUL-terminated argument.
    std::string_view text(argument);
    // Options before this still count: "--help --" returns the usage text, "-- --help" returns
    // none.
    if (text == "--") break;
    if (text == "--help" || text == "-h") return std::string(kUsage);
    // QUENTALE_VERSION must expand to a string literal, because the three adjacent pieces are
    // joined at compile time.
    if (text == "--version") return "quentale " QUENTALE_VERSION "\n";
  }
  return std::nullopt;
}

}  // namespace quentale
