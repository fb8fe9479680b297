/*
 * Writes a text to descriptor 1 until nothing is left, and turns a failure into exit status 1
 * with, except for a closed pipe, one line on standard error.
 */
#include "platform/plain_output.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace rangsum {

int writePlainOutput(const char* text, size_t length) {
  while (length > 0) {
    const ssize_t written = ::write(1, text, length);
    if (written > 0) {
      text += written;
      length -= static_cast<size_t>(written);
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd descriptor{1, POLLOUT, 0};
      ::poll(&descriptor, 1, -1);
      continue;
    }
    // A write that returns 0 sets no errno, so EIO stands for it.
    const int failure = written < 0 ? errno : EIO;
    if (failure != EPIPE) {
      static constexpr char kPrefix[] = "rangsum: write error on standard output: ";
      char line[256];
      size_t used = sizeof kPrefix - 1;
      std::memcpy(line, kPrefix, used);
      const char* reason = std::strerror(failure);
      // The prefix takes 41 of the 256 bytes and the newline one, so a longer reason is cut at
      // 214.
      const size_t reasonLength = std::min(std::strlen(reason), sizeof line - used - 1);
      std::memcpy(line + used, reason, reasonLength);
      used += reasonLength;
      line[used++] = '\n';
      const ssize_t ignored = ::write(2, line, used);
      (void)ignored;
    }
    return 1;
  }
  return 0;
}

}  // namespace rangsum
