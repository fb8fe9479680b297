// The system platform without a controlling terminal (as under cron or CI),
// each case in a child process of its own session: the first failed write of
// standard output ends the run with exit status 1, the invisible page stands
// in for the display, and the faults that the system-call seam injects
// (EINTR, EAGAIN, short writes) cost no byte.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "main/command_line.h"
#include "platform/posix/plain_output.h"
#include "platform/posix/system_calls.h"
#include "platform/posix/system_platform.h"
#include "testing/process_runner.h"
#include "testing/scratch_directory.h"

namespace rangsum {
namespace {

using testing::ChildRun;
using testing::runInChild;

// Runs body on the system platform in a child without a controlling
// terminal, with standard output on the given descriptor.
ChildRun onSystemPlatform(int stdoutFd, int (*body)(Platform&)) {
  return runInChild([body] { return body(systemPlatform()); }, {.stdoutFd = stdoutFd});
}

void write(Platform& platform, const char* text) {
  platform.writeStdout(reinterpret_cast<const uint8_t*>(text), std::strlen(text));
}

TEST(SystemPlatform, FailedStandardOutputEndsTheRun) {
  struct Case {
    const char* name;
    int (*open)();
    int errnoWanted;  // 0: no failure
  };
  // clang-format off
  const Case cases[] = {
      {"a closed pipe", [] {
         int ends[2];
         if (::pipe(ends) != 0) return -1;
         ::close(ends[0]);
         return ends[1];
       },
       EPIPE},
      {"a full device", [] { return ::open("/dev/full", O_WRONLY); }, ENOSPC},
      {"the null device", [] { return ::open("/dev/null", O_WRONLY); }, 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    const int fd = c.open();
    ASSERT_GE(fd, 0) << c.name;
    const ChildRun run = onSystemPlatform(fd, [](Platform& platform) {
      ::signal(SIGPIPE, SIG_IGN);  // a closed pipe is then a failed write
      write(platform, "first");    // ends the run when the write fails
      return 0;                    // not reached when it failed
    });
    EXPECT_EQ(run.ending.exitCode, c.errnoWanted != 0 ? 1 : 0) << c.name;
    // The line names the error the write gave.
    EXPECT_EQ(run.errors, c.errnoWanted != 0 ? std::string("rangsum: write error on standard output: ") +
                                                   std::strerror(c.errnoWanted) + "\n"
                                             : "")
        << c.name;
    ::close(fd);
  }
}

TEST(SystemPlatform, WithoutATerminalNothingFails) {
  const int fd = ::open("/dev/null", O_WRONLY);
  ASSERT_GE(fd, 0);
  const ChildRun run = onSystemPlatform(fd, [](Platform& platform) {
    if (platform.isTerminal(0) || platform.isTerminal(1)) return 1;  // both count as redirected
    // The invisible page takes the display's work.
    const DisplayState found = platform.queryDisplay();
    if (found.columns != 80 || found.rows != 25 || !found.textMode) return 2;
    platform.setTextMode(80, 25);
    const uint8_t text[] = "abc";
    platform.putRun(1, 1, text, 3, 7);
    platform.scrollUp(1, 24, 7);
    platform.bell();
    // No keyboard: a read never waits, and gives Ctrl-Break.
    if (platform.keyWaiting()) return 3;
    const Keystroke key = platform.readKey();
    if (key.character != 0 || key.scanCode != 0) return 4;
    platform.exitProcess(7);
    return 99;  // not reached
  });
  EXPECT_EQ(run.ending.exitCode, 7);
  ::close(fd);
}

// The faults a slow reader, a non-blocking descriptor or a signal bring, in
// a fixed order that the real system would give only by chance.
namespace faults {
int readCalls = 0;
int pollsForInput = 0;
int writeCalls = 0;
int pollsForOutput = 0;

// Standard input: interrupted, then "no data yet" twice, then one byte.
ssize_t read(int descriptor, void* bytes, size_t length) {
  if (descriptor != 0) return sys::kRealCalls.read(descriptor, bytes, length);
  // clang-format off
  switch (readCalls++) {
    case 0: errno = EINTR; return -1;
    case 1: case 2: errno = EAGAIN; return -1;
    default: return sys::kRealCalls.read(descriptor, bytes, length);
  }
  // clang-format on
}
// Standard output: every write takes at most 3 bytes; an interruption and
// a full non-blocking descriptor between them.
ssize_t write(int descriptor, const void* bytes, size_t length) {
  if (descriptor != 1) return sys::kRealCalls.write(descriptor, bytes, length);
  const int call = writeCalls++;
  if (call % 4 == 1) {
    errno = EINTR;
    return -1;
  }
  if (call % 4 == 2) {
    errno = EAGAIN;
    return -1;
  }
  return sys::kRealCalls.write(descriptor, bytes, length < 3 ? length : 3);
}
int poll(pollfd* descriptors, nfds_t count, int timeoutMs) {
  if (count == 1 && descriptors[0].fd == 0 && descriptors[0].events == POLLIN) ++pollsForInput;
  if (count == 1 && descriptors[0].fd == 1 && descriptors[0].events == POLLOUT) ++pollsForOutput;
  return sys::kRealCalls.poll(descriptors, count, timeoutMs);
}
}  // namespace faults

TEST(SystemPlatform, InjectedFaultsLoseNoByte) {
  int in[2];
  ASSERT_EQ(::pipe(in), 0);
  ASSERT_EQ(::write(in[1], "7", 1), 1);
  ::close(in[1]);
  const ChildRun run = runInChild(
      [] {
        sys::calls.read = faults::read;
        sys::calls.write = faults::write;
        sys::calls.poll = faults::poll;
        Platform& platform = systemPlatform();
        if (platform.readStdinByte() != '7') return 1;  // EAGAIN is no end of input
        if (faults::pollsForInput != 2) return 2;       // it waited for input each time
        if (platform.readStdinByte() != -1) return 3;   // the real end
        write(platform, "the whole line, in order\r\n");
        // A failed write would have ended the run here, with status 1.
        if (faults::pollsForOutput == 0) return 5;
        return 0;
      },
      {.stdinFd = in[0]});
  ::close(in[0]);
  EXPECT_EQ(run.ending.exitCode, 0);
  EXPECT_EQ(run.output, "the whole line, in order\r\n");
}

// A write of standard output that takes no byte (returns 0) is a failure,
// not a success that loses the output: the answer to --version and the
// run's own output end with status 1 and the line naming the error.
namespace faults {
int zeroWrites = 0;
ssize_t writeNothingOnce(int descriptor, const void* bytes, size_t length) {
  if (descriptor == 1 && zeroWrites++ == 0) return 0;
  return sys::kRealCalls.write(descriptor, bytes, length);
}
}  // namespace faults

// The put-back of a regular file's offset failing at the end (lseek through
// the seam): the run ends with status 1 and the line naming the error, not
// a success that leaves the next reader at the wrong byte.
namespace faults {
off_t failingSeek(int descriptor, off_t offset, int whence) {
  if (descriptor == 0 && whence == SEEK_CUR) {
    errno = EIO;
    return -1;
  }
  return sys::kRealCalls.lseek(descriptor, offset, whence);
}
}  // namespace faults

TEST(SystemPlatform, FailedPutBackOfTheOffsetIsNamed) {
  const testing::ScratchDirectory scratch("rangsum-putback");
  const std::string path = scratch.file("in");
  {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("12\r34\r", file);
    std::fclose(file);
  }
  const int in = ::open(path.c_str(), O_RDONLY);
  ASSERT_GE(in, 0);
  const ChildRun run = runInChild(
      [] {
        sys::calls.lseek = faults::failingSeek;
        Platform& platform = systemPlatform();
        if (platform.readStdinByte() != '1') return 2;
        platform.exitProcess(0);  // ends the child
        return 3;
      },
      {.stdinFd = in});
  ::close(in);
  EXPECT_EQ(run.ending.exitCode, 1);
  EXPECT_EQ(run.errors,
            std::string("rangsum: cannot put back the offset of standard input: ") + std::strerror(EIO) + "\n");
}

TEST(SystemPlatform, WriteThatTakesNothingFails) {
  struct Case {
    const char* name;
    int (*body)();
  };
  const Case cases[] = {
      {"the answer to --version", [] { return writePlainOutput(kVersionText, kVersionTextLength); }},
      {"the run's standard output",
       [] {
         write(systemPlatform(), "first");  // ends the run when the write fails
         return 0;
       }},
  };
  for (const Case& c : cases) {
    const ChildRun run = runInChild([&c] {
      sys::calls.write = faults::writeNothingOnce;
      return c.body();
    });
    EXPECT_EQ(run.ending.exitCode, 1) << c.name;
    EXPECT_EQ(run.errors, std::string("rangsum: write error on standard output: ") + std::strerror(EIO) + "\n")
        << c.name;
  }
}

}  // namespace
}  // namespace rangsum
