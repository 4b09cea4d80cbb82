// The pause on a terminal: the keys typed meanwhile wait in the terminal's input queue.
#include "platform/pause.h"

#include <thread>

namespace quentale {

void pauseFor(std::chrono::milliseconds duration) {
  std::this_thread::sleep_for(duration);
}

}  // namespace quentale
