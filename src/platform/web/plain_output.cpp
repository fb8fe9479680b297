/*
 * Sends answers and errors alike to the browser's console, where the answers report exit status 0.
 */
#include "platform/web/plain_output.h"

#include "platform/web/system_calls.h"

namespace rangsum {

int writePlainOutput(const char* text, size_t length) {
  web::writeConsole(text, length);
  return 0;
}

void writePlainError(const char* text, size_t length) { web::writeConsole(text, length); }

}  // namespace rangsum
