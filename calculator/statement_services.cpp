// The statement services, carried out by the console and the ways out of the program.
#include "calculator/statement_services.h"

#include "console/input.h"
#include "errors/program_end.h"

namespace quentale {

void ConsoleServices::setColors(std::initializer_list<std::optional<int>> arguments) {
  console_.screen().setColors(arguments);
}

void ConsoleServices::clearScreen() {
  console_.screen().clearScreen();
}

void ConsoleServices::printString(std::string_view text, PrintTerminator terminator) {
  // The qualifier is needed because inside the class the plain name finds this two-argument
  // member, which hides the free function taking the screen.
  quentale::printString(console_.screen(), text, terminator);
}

void ConsoleServices::printSingle(Single value, PrintTerminator terminator) {
  quentale::printSingle(console_.screen(), value, terminator);
}

void ConsoleServices::inputValues(std::string_view prompt, bool suppressQuestionMark,
                                  bool stayOnLine, std::span<Single* const> targets) {
  quentale::inputValues(console_, prompt, suppressQuestionMark, stayOnLine, targets);
}

void ConsoleServices::endProgram() {
  // Unqualified, this call would find the member itself and recurse without end. Control must not
  // come back from here: runDialogue relies on that to stop at J = 0, before computeCapitalShare.
  quentale::endProgram();
}

}  // namespace quentale
