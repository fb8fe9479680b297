// The system-call seam: the real calls, and the retrying helpers.
#include "platform/posix/system_calls.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace rangsum::sys {
namespace {

// ioctl, open and fcntl take variable arguments; these wrappers give them the fixed parameter
// lists a function table needs.
int realBytesQueued(int descriptor, int* count) { return ::ioctl(descriptor, FIONREAD, count); }
int realOpen(const char* path, int flags) { return ::open(path, flags); }
int realGetStatusFlags(int descriptor) { return ::fcntl(descriptor, F_GETFL); }
int realSetStatusFlags(int descriptor, int flags) { return ::fcntl(descriptor, F_SETFL, flags); }
int realWindowSize(int descriptor, winsize* size) { return ::ioctl(descriptor, TIOCGWINSZ, size); }
int realSleepUntil(const timespec* deadline) {
#ifdef __APPLE__
  // No clock_nanosleep there: what is left of the wait, read anew each time.
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  timespec left{deadline->tv_sec - now.tv_sec, deadline->tv_nsec - now.tv_nsec};
  // Borrows a second: from 3.9 s to a deadline of 5.1 s is 2 s and -800000000 ns, which becomes 1
  // s and 200000000 ns.
  if (left.tv_nsec < 0) {
    left.tv_nsec += 1000000000L;
    --left.tv_sec;
  }
  if (left.tv_sec < 0) return 0;
  // nanosleep reports through errno, clock_nanosleep by its result; both branches return the error
  // number, so the caller can test for EINTR.
  return ::nanosleep(&left, nullptr) == 0 ? 0 : errno;
#else
  return ::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, deadline, nullptr);
#endif
}

}  // namespace

const Calls kRealCalls{::read,      ::write,     ::poll,      realSleepUntil,     realBytesQueued,    realOpen,
                       ::close,     ::fstat,     ::lseek,     realGetStatusFlags, realSetStatusFlags, ::isatty,
                       ::tcgetpgrp, ::tcgetattr, ::tcsetattr, ::tcflush,          realWindowSize};
Calls calls = kRealCalls;

void sleepMilliseconds(unsigned milliseconds) {
  timespec deadline{};
  ::clock_gettime(CLOCK_MONOTONIC, &deadline);
  deadline.tv_sec += static_cast<time_t>(milliseconds / 1000);
  deadline.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
  // One carry is enough, since both parts are below a second: 0.7 s plus 1500 ms gives 1 s and
  // 1200000000 ns, hence 2.2 s.
  if (deadline.tv_nsec >= 1000000000L) {
    deadline.tv_nsec -= 1000000000L;
    ++deadline.tv_sec;
  }
  // The deadline is absolute, so a wait resumed after a signal does not start over.
  while (calls.sleepUntil(&deadline) == EINTR) {
  }
}

void waitReadable(int descriptor) {
  pollfd wanted{descriptor, POLLIN, 0};
  retryInterrupted([&] { return calls.poll(&wanted, 1, -1); });
}

// Returns 0 once every byte is written, else the error number; bytes written before a failure stay
// written.
int writeFully(int descriptor, const uint8_t* bytes, size_t length) {
  while (length > 0) {
    const ssize_t written = write(descriptor, bytes, length);
    if (written > 0) {
      bytes += written;
      length -= static_cast<size_t>(written);
    } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd wanted{descriptor, POLLOUT, 0};
      retryInterrupted([&] { return calls.poll(&wanted, 1, -1); });
    } else {
      // A write of 0 bytes sets no errno; EIO ends the loop, which would otherwise spin.
      return written < 0 ? errno : EIO;
    }
  }
  return 0;
}

void writeErrorLine(const char* text, size_t length) {
  // Keeps the caller's errno intact; the write's own result is dropped.
  const int savedErrno = errno;
  writeFully(2, reinterpret_cast<const uint8_t*>(text), length);
  errno = savedErrno;
}

}  // namespace rangsum::sys
