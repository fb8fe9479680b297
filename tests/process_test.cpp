// The real program as a careful Unix process, without a terminal of its own
// unless a case gives it one: a standard input that its parent left
// non-blocking, a background job with both streams redirected, and signals
// that its parent ignored (nohup, `trap '' XFSZ`) staying ignored.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "testing/files.h"
#include "testing/process_runner.h"
#include "testing/scratch_directory.h"

namespace rangsum::testing {
namespace {

void pauseMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// A program that ended early must fail the case, not kill the test with
// SIGPIPE on the next write to its input.
class CarefulProcess : public ::testing::Test {
 protected:
  void SetUp() override { ::signal(SIGPIPE, SIG_IGN); }
};

// In the child: no terminal, standard input and output as given, the
// signals in ignored set to be ignored (as a parent leaves them), then the
// program.
[[noreturn]] void becomeProgram(int in, int out, std::initializer_list<int> ignored) {
  ::setsid();
  ::dup2(in, 0);
  ::dup2(out, 1);
  ::signal(SIGPIPE, SIG_DFL);  // as a shell starts it, whatever this test set
  for (int number : ignored) ::signal(number, SIG_IGN);
  char lang[] = "LANG=C.UTF-8";
  char* envp[] = {lang, nullptr};
  execProgram(programPath(), envp);
}

struct Ended {
  int exitCode = -1;  // -1: ended by a signal or not at all
  int signal = 0;
  bool stopped = false;  // stopped (job control) instead of ending
};

Ended waitFor(pid_t pid, int timeoutMs, bool reportStops = false) {
  Ended ended;
  for (int waited = 0; waited <= timeoutMs; waited += 5, pauseMs(5)) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG | (reportStops ? WUNTRACED : 0)) != pid) continue;
    if (WIFSTOPPED(status)) {
      ended.stopped = true;
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
      return ended;
    }
    if (WIFEXITED(status)) ended.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) ended.signal = WTERMSIG(status);
    return ended;
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  return ended;
}

// The parent leaves the pipe non-blocking and writes the entries only after
// half a second: the program waits for them instead of taking "no data yet"
// for the end of its input.
TEST_F(CarefulProcess, NonBlockingStandardInputIsWaitedFor) {
  ScratchDirectory scratch("rangsum-process");
  int in[2];
  ASSERT_EQ(::pipe(in), 0);
  ASSERT_EQ(::fcntl(in[0], F_SETFL, O_NONBLOCK), 0);
  const int out = ::open(scratch.file("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(in[1]);
    becomeProgram(in[0], out, {});
  }
  ::close(in[0]);
  ::close(out);
  pauseMs(500);
  ASSERT_EQ(::write(in[1], "1\r3\r", 4), 4);
  ::close(in[1]);
  const Ended ended = waitFor(pid, 10000);
  EXPECT_EQ(ended.exitCode, 0);
  EXPECT_NE(slurp(scratch.file("out")).find("TOPLAM   : 6 \r\n"), std::string::npos) << slurp(scratch.file("out"));
}

// nohup's SIGHUP and the ignored SIGTERM and SIGQUIT stay ignored: the
// signal arrives while the program waits in an entry, and the run goes on to
// its end when the input comes.
TEST_F(CarefulProcess, SignalsIgnoredByTheParentStayIgnored) {
  for (int number : {SIGHUP, SIGTERM, SIGQUIT}) {
    ScratchDirectory scratch("rangsum-process");
    int in[2];
    ASSERT_EQ(::pipe(in), 0);
    const int out = ::open(scratch.file("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(in[1]);
      becomeProgram(in[0], out, {number});
    }
    ::close(in[0]);
    ::close(out);
    ASSERT_EQ(::write(in[1], "1\r", 2), 2);
    pauseMs(200);
    ASSERT_EQ(::kill(pid, number), 0);
    pauseMs(200);
    ASSERT_EQ(::write(in[1], "3\r", 2), 2);
    ::close(in[1]);
    const Ended ended = waitFor(pid, 10000);
    EXPECT_EQ(ended.signal, 0) << strsignal(number);
    EXPECT_EQ(ended.exitCode, 0) << strsignal(number);
    EXPECT_NE(slurp(scratch.file("out")).find("TOPLAM   : 6 \r\n"), std::string::npos) << strsignal(number);
  }
}

// `trap '' XFSZ` and a file-size limit: a write past the limit fails, and
// the write-error rule ends the run with exit code 1 and one line on
// standard error, instead of the process being killed.
TEST_F(CarefulProcess, IgnoredSigxfszMakesAWriteError) {
  ScratchDirectory scratch("rangsum-process");
  int err[2];
  ASSERT_EQ(::pipe(err), 0);
  const int in = ::open(scratch.file("in").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
  ASSERT_EQ(::write(in, "1\r100000\r", 9), 9);
  ::lseek(in, 0, SEEK_SET);
  const int out = ::open(scratch.file("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const rlimit limit{16384, 16384};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::dup2(err[1], 2);
    ::close(err[0]);
    becomeProgram(in, out, {SIGXFSZ});
  }
  ::close(in);
  ::close(out);
  ::close(err[1]);
  const Ended ended = waitFor(pid, 10000);
  std::string errors;
  char buffer[512];
  for (ssize_t got; (got = ::read(err[0], buffer, sizeof buffer)) > 0;) errors.append(buffer, static_cast<size_t>(got));
  ::close(err[0]);
  EXPECT_EQ(ended.signal, 0);
  EXPECT_EQ(ended.exitCode, 1);
  EXPECT_EQ(errors, std::string("rangsum: write error on standard output: ") + std::strerror(EFBIG) + "\n");
  EXPECT_EQ(slurp(scratch.file("out")).size(), 16384u);
}

// `rangsum < in > out &` in an interactive shell: a process group that is
// not the terminal's foreground group, with both streams redirected. It
// leaves the terminal alone (taking it would stop the job) and runs to its
// end with its output complete.
TEST_F(CarefulProcess, BackgroundJobWithBothStreamsRedirectedRunsToItsEnd) {
  ScratchDirectory scratch("rangsum-process");
  std::ofstream(scratch.file("in"), std::ios::binary) << "1\r3\r";
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const std::string slaveName = ::ptsname(master);
  // The session leader plays the interactive shell: it owns the terminal and
  // is its foreground group; the program runs in a group of its own.
  const pid_t shell = ::fork();
  if (shell == 0) {
    ::setsid();
    const int slave = ::open(slaveName.c_str(), O_RDWR);
    ::ioctl(slave, TIOCSCTTY, 0);
    termios settings{};
    ::tcgetattr(slave, &settings);
    settings.c_lflag |= TOSTOP;  // a background job that writes to the terminal stops
    ::tcsetattr(slave, TCSANOW, &settings);
    const pid_t job = ::fork();
    if (job == 0) {
      ::setpgid(0, 0);
      const int in = ::open(scratch.file("in").c_str(), O_RDONLY);
      const int out = ::open(scratch.file("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(in, 0);
      ::dup2(out, 1);
      ::dup2(out, 2);
      ::signal(SIGPIPE, SIG_DFL);
      char lang[] = "LANG=C.UTF-8";
      char* envp[] = {lang, nullptr};
      execProgram(programPath(), envp);
    }
    ::setpgid(job, job);
    const Ended ended = waitFor(job, 10000, true);
    ::_exit(ended.stopped ? 2 : ended.exitCode == 0 ? 0 : 3);
  }
  const Ended ended = waitFor(shell, 15000);
  ::close(master);
  EXPECT_EQ(ended.exitCode, 0) << "2: the job was stopped, 3: it did not end with 0";
  const std::string output = slurp(scratch.file("out"));
  EXPECT_NE(output.find("TOPLAM   : 6 \r\n"), std::string::npos) << output;
}

}  // namespace
}  // namespace rangsum::testing
