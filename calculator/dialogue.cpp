// The dialogue script: colours, banner, three questions, the monthly payment, the
// question for J, and the three facts about payment J. It tests nothing but J = 0 and
// handles no failure: a failing operation ends the program through its error.
#include "calculator/dialogue.h"

#include <array>

#include "loan/loan_formulas.h"

namespace quentale {
namespace {

constexpr PrintTerminator kSemicolon = PrintTerminator::Semicolon;
constexpr PrintTerminator kEndOfStatement = PrintTerminator::EndOfStatement;
const Single kZero(0.0f);

constexpr std::array<std::string_view, 12> kBanner = {
    "               Q U E N T A L E   C A L C U L A T I O N S",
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
};

void ask(StatementServices& services, Single& target) {
  Single* const targets[] = {&target};
  services.inputValues("", false, false, targets);
}

}  // namespace

void runDialogue(StatementServices& services) {
  LoanVariables loan;
  services.setColors({15, 4});
  services.clearScreen();
  for (std::string_view line : kBanner) services.printString(line, kEndOfStatement);

  services.printString("How much capital do you want to borrow (enter a number; e.g., 220000)",
                       kSemicolon);
  ask(services, loan.capital);
  services.printString("What is the interest rate (enter 8.2 if you mean 8.2%)", kSemicolon);
  ask(services, loan.rate);
  services.printString("How many monthly payments will you make", kSemicolon);
  ask(services, loan.paymentCount);

  computeMonthlyRate(loan);
  computeMonthlyPayment(loan);
  services.printString("", kEndOfStatement);
  services.printString("Each monthly payment will be", kSemicolon);
  services.printSingle(loan.monthlyPayment, kEndOfStatement);
  services.printString("", kEndOfStatement);

  services.printString(
      "Do you want to know how much capital you've repaid by the time of payment J?", kEndOfStatement);
  services.printString("If so, input J, otherwise, input 0. Input", kSemicolon);
  ask(services, loan.paymentNumber);
  if (compareReals(loan.paymentNumber, kZero) == Comparison::Equal) services.endProgram();

  // Each result is computed just before the line that shows it, so a fault in a later
  // formula leaves the earlier lines on the screen.
  computeCapitalShare(loan);
  services.printString("The fraction of payment ", kSemicolon);
  services.printSingle(loan.paymentNumber, kSemicolon);
  services.printString(" that is capital is ", kSemicolon);
  services.printSingle(capitalPercentage(loan), kSemicolon);
  services.printString(" percent.", kEndOfStatement);

  computeRepaidShare(loan);
  services.printString("The fraction of the capital that is repaid by the time of payment",
                       kSemicolon);
  services.printSingle(loan.paymentNumber, kSemicolon);
  services.printString(" is ", kSemicolon);
  services.printSingle(repaidPercentage(loan), kSemicolon);
  services.printString(" percent.", kEndOfStatement);

  computeInterestPaid(loan);
  services.printString("The total interest paid by the time of payment ", kSemicolon);
  services.printSingle(loan.paymentNumber, kSemicolon);
  services.printString(" is ", kSemicolon);
  services.printSingle(loan.interestPaid, kEndOfStatement);
  services.endProgram();
}

}  // namespace quentale
