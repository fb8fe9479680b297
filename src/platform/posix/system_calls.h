// The one seam between the platform and the system calls it makes on
// descriptors: every read, write, poll, pause and terminal query of the
// platform goes through the table below, so that a test can replace an entry
// and make a call fail (EINTR, EAGAIN, a short write) where the real system
// would need a stalled device or a well-timed signal.
//
// The helpers retry a call that a signal interrupted (EINTR) and leave every
// other result to the caller, except writeFully, which also finishes short
// writes and waits (poll) on a descriptor that reports EAGAIN.
#pragma once

#include <poll.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

namespace rangsum::sys {

struct Calls {
  ssize_t (*read)(int descriptor, void* bytes, size_t length);
  ssize_t (*write)(int descriptor, const void* bytes, size_t length);
  int (*poll)(pollfd* descriptors, nfds_t count, int timeoutMs);
  int (*nanosleep)(const timespec* delay, timespec* left);
  // FIONREAD: the bytes waiting to be read on the descriptor.
  int (*bytesQueued)(int descriptor, int* count);
  int (*fstat)(int descriptor, struct stat* status);
};

// The calls in use; the real system's unless a test has replaced some.
extern Calls calls;
// The real system's calls, to put back.
extern const Calls kRealCalls;

// Runs call until it returns something other than -1 with errno EINTR.
template <class Call>
auto retryInterrupted(Call call) {
  for (;;) {
    const auto result = call();
    if (!(result == -1 && errno == EINTR)) return result;
  }
}

inline ssize_t read(int descriptor, void* bytes, size_t length) {
  return retryInterrupted([&] { return calls.read(descriptor, bytes, length); });
}
inline ssize_t write(int descriptor, const void* bytes, size_t length) {
  return retryInterrupted([&] { return calls.write(descriptor, bytes, length); });
}
// Not retried: a signal ending the wait is news for the caller (a resize,
// a continue), which then decides whether to wait again.
inline int poll(pollfd* descriptors, nfds_t count, int timeoutMs) { return calls.poll(descriptors, count, timeoutMs); }
inline int bytesQueued(int descriptor) {
  int count = 0;
  return calls.bytesQueued(descriptor, &count) == 0 ? count : 0;
}

// What kind of file the descriptor is (S_IFREG, S_IFIFO ...); 0 when it
// cannot be told (a closed descriptor).
inline mode_t fileType(int descriptor) {
  struct stat status {};
  return calls.fstat(descriptor, &status) == 0 ? status.st_mode & S_IFMT : 0;
}

// Waits the whole delay, also when signals interrupt it.
void sleepMilliseconds(unsigned milliseconds);

// Waits until the descriptor has input (POLLIN), without a time limit;
// returns when it has, or when it reports an error or a hang-up.
void waitReadable(int descriptor);

// Writes all bytes: short writes are continued, EINTR is retried, EAGAIN
// (a non-blocking descriptor that is full) waits until it takes more. 0 when
// everything was written, else the error number of the failure (EIO for a
// write that took nothing); what came before the failure is written.
int writeFully(int descriptor, const uint8_t* bytes, size_t length);

}  // namespace rangsum::sys
