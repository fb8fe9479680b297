#include "platform/posix/plain_output.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/posix/system_calls.h"

namespace rangsum {
namespace {

// Appends text to line (of capacity room) from used on; the new length.
size_t append(char* line, size_t used, size_t room, const char* text) {
  const size_t length = std::min(std::strlen(text), room - used);
  std::memcpy(line + used, text, length);  // NOLINT(bugprone-not-null-terminated-result): a line, not a C string
  return used + length;
}

}  // namespace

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

void reportStdinReadError(int error) {
  if (error != 0) reportError("read error on standard input", error);
}

void reportError(const char* what, int error) {
  char line[256];
  constexpr size_t kRoom = sizeof line - 1;  // the line feed always fits
  size_t used = append(line, 0, kRoom, "rangsum: ");
  used = append(line, used, kRoom, what);
  if (error != 0) {
    used = append(line, used, kRoom, ": ");
    used = append(line, used, kRoom, std::strerror(error));
  }
  line[used++] = '\n';
  sys::writeErrorLine(line, used);
}

}  // namespace rangsum
