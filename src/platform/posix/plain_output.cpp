/*
 * Sends finished text straight to descriptors 1 and 2 through the retrying helpers, and turns an
 * error number into one line on standard error.
 */
#include "platform/posix/plain_output.h"

#include <cstring>

#include "common/line_text.h"
#include "platform/posix/system_calls.h"

namespace rangsum {

int writePlainOutput(const char* text, size_t length) {
  const int failure = sys::writeFully(1, reinterpret_cast<const uint8_t*>(text), length);
  if (failure == 0) return 0;
  reportStdoutWriteError(failure);
  return 1;
}

void writePlainError(const char* text, size_t length) { sys::writeErrorLine(text, length); }

void reportStdoutWriteError(int error) {
  if (error != 0) reportError("write error on standard output", error);
}

void reportError(const char* what, int error) {
  char line[256];
  // The text strerror returns may be overwritten by its next call, so it is copied into the line
  // at once.
  const char* reason = error != 0 ? std::strerror(error) : nullptr;
  const size_t length = errorLineText(line, sizeof line - 1, what, reason, reason != nullptr ? std::strlen(reason) : 0);
  sys::writeErrorLine(line, length);
}

}  // namespace rangsum
