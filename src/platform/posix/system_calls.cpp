// The system-call seam: the real calls, and the retrying helpers.
#include "platform/posix/system_calls.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace rangsum::sys {
namespace {

// ioctl, open and fcntl take variable arguments, so the table's fixed-signature pointers need
// these wrappers.
int realBytesQueued(int descriptor, int* count) { return ::ioctl(descriptor, FIONREAD, count); }
int realOpen(const char* path, int flags) { return ::open(path, flags); }
int realGetStatusFlags(int descriptor) { return ::fcntl(descriptor, F_GETFL); }
int realSetStatusFlags(int descriptor, int flags) { return ::fcntl(descriptor, F_SETFL, flags); }
int realWindowSize(int descriptor, winsize* size) { return ::ioctl(descriptor, TIOCGWINSZ, size); }

}  // namespace

// Entries follow the field order of Calls; close, getStatusFlags and isatty share one type, so
// swapping them would still compile.
const Calls kRealCalls{::read,      ::write,     ::poll,      ::nanosleep,        realBytesQueued,    realOpen,
                       ::close,     ::fstat,     ::lseek,     realGetStatusFlags, realSetStatusFlags, ::isatty,
                       ::tcgetpgrp, ::tcgetattr, ::tcsetattr, ::tcflush,          realWindowSize};
Calls calls = kRealCalls;

void sleepMilliseconds(unsigned milliseconds) {
  // 1500 ms becomes 1 s and 500000000 ns, as the nanosecond field must stay below one second.
  timespec delay{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
  // An interrupted nanosleep stores the time left in delay, so the next round sleeps only the
  // remainder.
  while (calls.nanosleep(&delay, &delay) != 0 && errno == EINTR) {
  }
}

void waitReadable(int descriptor) {
  pollfd wanted{descriptor, POLLIN, 0};
  retryInterrupted([&] { return calls.poll(&wanted, 1, -1); });
}

int writeFully(int descriptor, const uint8_t* bytes, size_t length) {
  while (length > 0) {
    const ssize_t written = write(descriptor, bytes, length);
    if (written > 0) {
      bytes += written;
      length -= static_cast<size_t>(written);
    } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // Waiting for room keeps a full non-blocking descriptor from turning this loop into a busy
      // spin.
      pollfd wanted{descriptor, POLLOUT, 0};
      retryInterrupted([&] { return calls.poll(&wanted, 1, -1); });
    } else {
      return written < 0 ? errno : EIO;
    }
  }
  return 0;
}

void writeErrorLine(const char* text, size_t length) {
  // A signal handler may run this between a failed call and its errno check, so errno is put back
  // afterwards.
  const int savedErrno = errno;
  writeFully(2, reinterpret_cast<const uint8_t*>(text), length);
  errno = savedErrno;
}

}  // namespace rangsum::sys
