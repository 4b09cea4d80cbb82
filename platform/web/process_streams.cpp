// The page's standard streams are there from the start and never refuse a write.
#include "platform/process_streams.h"

#include <cstring>
#include <string>

#include "platform/web/page.h"

namespace quentale {

void prepareStandardStreams() {}

// Only a failure of the program itself can get here; the page's console is told.
void reportOutputFailure(const OutputFailure& failure) {
  std::string message = "quentale: write error: ";
  message += std::strerror(failure.error());
  page::error(message);
}

}  // namespace quentale
