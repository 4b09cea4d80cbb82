// The pause on the page: the browser runs meanwhile, so the keys typed reach the page's
// queue (a wait that held the browser would deliver them only after it, as fresh keys).
#include "platform/pause.h"

#include "platform/web/page.h"

namespace quentale {

void pauseFor(std::chrono::milliseconds duration) {
  page::sleep(static_cast<int>(duration.count()));
}

}  // namespace quentale
