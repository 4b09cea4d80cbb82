// The dialogue: the program's whole control flow, run once from start to end.
#pragma once

#include "calculator/statement_services.h"

namespace quentale {

void runDialogue(StatementServices& services);

}  // namespace quentale
