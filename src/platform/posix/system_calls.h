// The one seam between the platform and the operating system's calls on
// descriptors and the terminal: every read, write, poll, open, close, seek,
// status query and terminal setting or query of the platform goes through
// the table below, so that a test can replace an entry and make a call fail
// (EINTR, EAGAIN, EIO, a short write) where the real system would need a
// stalled device, a well-timed signal or a terminal that has gone away.
// (Signal management, the clocks and the process's own calls, such as
// sigaction, raise and _Exit, are made directly.)
//
// The helpers retry a call that a signal interrupted (EINTR) and leave every
// other result to the caller, except writeFully, which also finishes short
// writes and waits (poll) on a descriptor that reports EAGAIN. Every entry is
// a plain system call and every helper is async-signal-safe: the signal
// handlers use them too.
#pragma once

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <termios.h>
#include <time.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

namespace rangsum::sys {

struct Calls {
  ssize_t (*read)(int descriptor, void* bytes, size_t length);
  ssize_t (*write)(int descriptor, const void* bytes, size_t length);
  int (*poll)(pollfd* descriptors, nfds_t count, int timeoutMs);
  // clock_nanosleep on CLOCK_MONOTONIC to an absolute deadline
  // (TIMER_ABSTIME): 0 once it has passed, else the error number (EINTR).
  int (*sleepUntil)(const timespec* deadline);
  // FIONREAD: the bytes waiting to be read on the descriptor.
  int (*bytesQueued)(int descriptor, int* count);
  int (*open)(const char* path, int flags);
  int (*close)(int descriptor);
  int (*fstat)(int descriptor, struct stat* status);
  off_t (*lseek)(int descriptor, off_t offset, int whence);
  // F_GETFL and F_SETFL.
  int (*getStatusFlags)(int descriptor);
  int (*setStatusFlags)(int descriptor, int flags);
  int (*isatty)(int descriptor);
  pid_t (*tcgetpgrp)(int descriptor);
  int (*tcgetattr)(int descriptor, termios* settings);
  int (*tcsetattr)(int descriptor, int when, const termios* settings);
  int (*tcflush)(int descriptor, int queue);
  // TIOCGWINSZ: the terminal's size.
  int (*windowSize)(int descriptor, winsize* size);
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
  return retryInterrupted([&] { return calls.bytesQueued(descriptor, &count); }) == 0 ? count : 0;
}
inline int open(const char* path, int flags) {
  return retryInterrupted([&] { return calls.open(path, flags); });
}
// Not retried: on Linux the descriptor is closed even when close reports EINTR.
inline int close(int descriptor) { return calls.close(descriptor); }
inline int fstat(int descriptor, struct stat* status) {
  return retryInterrupted([&] { return calls.fstat(descriptor, status); });
}
inline off_t lseek(int descriptor, off_t offset, int whence) {
  return retryInterrupted([&] { return calls.lseek(descriptor, offset, whence); });
}
inline int getStatusFlags(int descriptor) {
  return retryInterrupted([&] { return calls.getStatusFlags(descriptor); });
}
inline int setStatusFlags(int descriptor, int flags) {
  return retryInterrupted([&] { return calls.setStatusFlags(descriptor, flags); });
}
inline bool isatty(int descriptor) { return calls.isatty(descriptor) == 1; }
inline pid_t tcgetpgrp(int descriptor) {
  return retryInterrupted([&] { return calls.tcgetpgrp(descriptor); });
}
inline int tcgetattr(int descriptor, termios* settings) {
  return retryInterrupted([&] { return calls.tcgetattr(descriptor, settings); });
}
inline int tcsetattr(int descriptor, int when, const termios* settings) {
  return retryInterrupted([&] { return calls.tcsetattr(descriptor, when, settings); });
}
inline int tcflush(int descriptor, int queue) {
  return retryInterrupted([&] { return calls.tcflush(descriptor, queue); });
}
inline int windowSize(int descriptor, winsize* size) {
  return retryInterrupted([&] { return calls.windowSize(descriptor, size); });
}

// What kind of file the descriptor is (S_IFREG, S_IFIFO ...); 0 when it
// cannot be told (a closed descriptor).
inline mode_t fileType(int descriptor) {
  struct stat status {};
  return sys::fstat(descriptor, &status) == 0 ? status.st_mode & S_IFMT : 0;
}

// Waits the whole delay, also when signals interrupt it: to a deadline on
// the monotonic clock, so that a storm of signals neither stretches the
// wait (a relative sleep restarted with the time left gains the timer's
// slack at every signal) nor shortens it.
void sleepMilliseconds(unsigned milliseconds);

// Waits until the descriptor has input (POLLIN), without a time limit;
// returns when it has, or when it reports an error or a hang-up.
void waitReadable(int descriptor);

// Writes all bytes: short writes are continued, EINTR is retried, EAGAIN
// (a non-blocking descriptor that is full) waits until it takes more. 0 when
// everything was written, else the error number of the failure (EIO for a
// write that took nothing); what came before the failure is written.
int writeFully(int descriptor, const uint8_t* bytes, size_t length);

// A line for standard error, written whole (EINTR retried); a failure is
// dropped, since there is nowhere left to report it.
void writeErrorLine(const char* text, size_t length);

}  // namespace rangsum::sys
