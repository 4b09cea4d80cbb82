// The boundary between the calculator's own logic and the services that carry it out.
// The dialogue and the formulas call nothing else: the console statements below, and the
// arithmetic services of the loan formulas (Extended arithmetic, power, storeSingle and
// compareReals).
#pragma once

#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>

#include "console/console.h"
#include "console/print.h"
#include "loan/arithmetic_services.h"

namespace quentale {

class StatementServices {
 public:
  virtual ~StatementServices() = default;
  virtual void setColors(std::initializer_list<std::optional<int>> arguments) = 0;
  virtual void clearScreen() = 0;
  virtual void printString(std::string_view text, PrintTerminator terminator) = 0;
  virtual void printSingle(Single value, PrintTerminator terminator) = 0;
  virtual void inputValues(std::string_view prompt, bool suppressQuestionMark, bool stayOnLine,
                           std::span<Single* const> targets) = 0;
  [[noreturn]] virtual void endProgram() = 0;
};

// The services on the console.
class ConsoleServices : public StatementServices {
 public:
  explicit ConsoleServices(Console& console) : console_(console) {}
  void setColors(std::initializer_list<std::optional<int>> arguments) override;
  void clearScreen() override;
  void printString(std::string_view text, PrintTerminator terminator) override;
  void printSingle(Single value, PrintTerminator terminator) override;
  void inputValues(std::string_view prompt, bool suppressQuestionMark, bool stayOnLine,
                   std::span<Single* const> targets) override;
  [[noreturn]] void endProgram() override;

 private:
  Console& console_;
};

}  // namespace quentale
