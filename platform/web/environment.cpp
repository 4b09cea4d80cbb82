// The page's environment: its terminal emulator is an xterm with the exact palette and
// UTF-8, and nothing sets NO87 or NO_COLOR there.
#include "platform/environment.h"

namespace quentale {

ProcessEnvironment readProcessEnvironment() {
  ProcessEnvironment environment;
  environment.term = "xterm";
  environment.colorTerm = "truecolor";
  environment.utf8 = true;
  return environment;
}

}  // namespace quentale
