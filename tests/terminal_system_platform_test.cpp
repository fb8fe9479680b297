// The system platform without a controlling terminal (as under cron or CI),
// each case in a child process of its own session: standard output failures
// are recorded and lose only their bytes, SIGPIPE and SIGINT do not end the
// run, and the invisible page stands in for the display.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>

#include "platform/system_platform.h"

namespace rangsum {
namespace {

// Runs body in a child without a controlling terminal, with standard output
// on the given descriptor; the child's exit status (body's result), or -1
// when it ended otherwise.
int inChild(int stdoutFd, const std::function<int(Platform&)>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setsid();  // no controlling terminal from here on
    ::dup2(stdoutFd, 1);
    ::_exit(body(systemPlatform()));
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void write(Platform& platform, const char* text) {
  platform.writeStdout(reinterpret_cast<const uint8_t*>(text), std::strlen(text));
}

TEST(SystemPlatform, FailedStandardOutputIsRecordedAndOutputGoesOn) {
  struct Case {
    const char* name;
    int (*open)();
    int errnoWanted;  // 0: no failure
  };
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
  for (const Case& c : cases) {
    const int fd = c.open();
    ASSERT_GE(fd, 0) << c.name;
    const int wanted = c.errnoWanted;
    const int status = inChild(fd, [wanted](Platform& platform) {
      write(platform, "first");
      platform.flushStdout();
      if (platform.stdoutWriteFailed() != (wanted != 0)) return 1;
      if (platform.stdoutWriteErrno() != wanted) return 2;
      write(platform, "second");  // the run goes on; the first failure's errno stays
      platform.flushStdout();
      return platform.stdoutWriteErrno() == wanted ? 0 : 3;
    });
    EXPECT_EQ(status, 0) << c.name;
    ::close(fd);
  }
}

TEST(SystemPlatform, WithoutATerminalNothingFails) {
  const int fd = ::open("/dev/null", O_WRONLY);
  ASSERT_GE(fd, 0);
  const int status = inChild(fd, [](Platform& platform) {
    if (platform.isConsole(0) || platform.isConsole(1)) return 1;  // both count as redirected
    ::raise(SIGINT);  // ignored for the whole run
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
  EXPECT_EQ(status, 7);
  ::close(fd);
}

}  // namespace
}  // namespace rangsum
