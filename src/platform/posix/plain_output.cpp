#include "platform/posix/plain_output.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/posix/system_calls.h"

namespace rangsum {

int writePlainOutput(const char* text, size_t length) {
  const int failure = sys::writeFully(1, reinterpret_cast<const uint8_t*>(text), length);
  if (failure == 0) return 0;
  reportStdoutWriteError(failure);
  return 1;
}

void writePlainError(const char* text, size_t length) {
  sys::writeFully(2, reinterpret_cast<const uint8_t*>(text), length);
}

namespace {

// One line on standard error: the prefix and the reason for the error number.
void reportError(const char* prefix, size_t prefixLength, int error) {
  char line[256];
  size_t used = prefixLength;
  std::memcpy(line, prefix, used);
  const char* reason = std::strerror(error);
  const size_t reasonLength = std::min(std::strlen(reason), sizeof line - used - 1);
  // A line for write(), not a C string: no NUL is wanted behind the reason.
  std::memcpy(line + used, reason, reasonLength);  // NOLINT(bugprone-not-null-terminated-result)
  used += reasonLength;
  line[used++] = '\n';
  const ssize_t ignored = ::write(2, line, used);
  (void)ignored;
}

}  // namespace

void reportStdoutWriteError(int error) {
  if (error == 0 || error == EPIPE) return;
  static constexpr char kPrefix[] = "rangsum: write error on standard output: ";
  reportError(kPrefix, sizeof kPrefix - 1, error);
}

void reportStdinReadError(int error) {
  if (error == 0) return;
  static constexpr char kPrefix[] = "rangsum: read error on standard input: ";
  reportError(kPrefix, sizeof kPrefix - 1, error);
}

}  // namespace rangsum
