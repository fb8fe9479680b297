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

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "testing/files.h"
#include "testing/process_runner.h"
#include "testing/prompts.h"
#include "testing/scratch_directory.h"

namespace rangsum::testing {
namespace {

// A program that ended early must fail the case, not kill the test with
// SIGPIPE on the next write to its input.
class CarefulProcess : public ::testing::Test {
 protected:
  void SetUp() override { ::signal(SIGPIPE, SIG_IGN); }
};

// The parent leaves the pipe non-blocking and writes the entries only once
// the program waits at the first prompt: the program waits for them instead
// of taking "no data yet" for the end of its input.
TEST_F(CarefulProcess, NonBlockingStandardInputIsWaitedFor) {
  ProcessOptions options;
  options.nonBlockingStdin = true;
  options.laterInput = "1\r3\r";
  options.laterInputAfterBytes = kFirstPrompt.size();
  const ProcessResult result = runProgram("", options);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_NE(result.output.find("TOPLAM   : 6 \r\n"), std::string::npos) << result.output;
}

// nohup's SIGHUP and the ignored SIGTERM and SIGQUIT stay ignored: the
// signal arrives while the program waits in the second entry, and the run
// goes on to its end when the input comes.
TEST_F(CarefulProcess, SignalsIgnoredByTheParentStayIgnored) {
  const size_t inSecondEntry = (kFirstPrompt + "1\r\n" + kSecondPrompt).size();
  for (int number : {SIGHUP, SIGTERM, SIGQUIT}) {
    ProcessOptions options;
    options.ignoredSignals = {number};
    options.signal = number;
    options.signalAfterBytes = inSecondEntry;
    options.signalWhenWaiting = true;
    options.laterInput = "3\r";
    options.laterInputAfterBytes = inSecondEntry;
    const ProcessResult result = runProgram("1\r", options);
    EXPECT_EQ(result.signal, 0) << strsignal(number);
    EXPECT_EQ(result.exitCode, 0) << strsignal(number);
    EXPECT_NE(result.output.find("TOPLAM   : 6 \r\n"), std::string::npos) << strsignal(number);
  }
}

// `trap '' XFSZ` and a file-size limit: a write past the limit fails, and
// the write-error rule ends the run with exit code 1 and one line on
// standard error, instead of the process being killed.
TEST_F(CarefulProcess, IgnoredSigxfszMakesAWriteError) {
  ScratchDirectory scratch("rangsum-process");
  const int in = ::open(scratch.file("in").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
  ASSERT_EQ(::write(in, "1\r100000\r", 9), 9);
  ::lseek(in, 0, SEEK_SET);
  ProcessOptions options;
  options.stdinDescriptor = in;
  options.stdoutPath = scratch.file("out");
  options.fileSizeLimit = 16384;
  options.ignoredSignals = {SIGXFSZ};
  const ProcessResult result = runProgram("", options);
  ::close(in);
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.errors, std::string("rangsum: write error on standard output: ") + std::strerror(EFBIG) + "\n");
  EXPECT_EQ(slurp(scratch.file("out")).size(), 16384u);
}

// A write that fails while a run-time error is being reported keeps the
// error's status: the overflow's error line is written by the last flush,
// which fails past the file-size limit (`trap '' XFSZ; ulimit -f 1`), and
// the run ends with 255 and the write error's line, not with 1. The long
// NO87 value fills most of the first block, which the program writes before
// it reads its input file.
TEST_F(CarefulProcess, AWriteErrorInTheErrorLineKeepsStatus255) {
  ScratchDirectory scratch("rangsum-process");
  std::ofstream(scratch.file("in"), std::ios::binary) << "1e308\r1.5e308\r";
  const int in = ::open(scratch.file("in").c_str(), O_RDONLY);
  ASSERT_GE(in, 0);
  ProcessOptions options;
  options.stdinDescriptor = in;
  options.stdoutPath = scratch.file("out");
  options.fileSizeLimit = 1024;
  options.ignoredSignals = {SIGXFSZ};
  options.environment["NO87"] = std::string(900, 'x');
  const ProcessResult result = runProgram("", options);
  ::close(in);
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.exitCode, 255);
  EXPECT_EQ(result.errors, std::string("rangsum: write error on standard output: ") + std::strerror(EFBIG) + "\n");
  const std::string written = slurp(scratch.file("out"));
  EXPECT_EQ(written.size(), 1024u);
  // The limit cuts the error line: its flush is the write that failed.
  EXPECT_NE(written.find("Overflow in module RANGSUM"), std::string::npos);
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
    const ChildEnding ended = waitForChild(job, 10000, true);
    ::_exit(ended.stopped ? 2 : ended.exitCode == 0 ? 0 : 3);
  }
  const ChildEnding ended = waitForChild(shell, 15000);
  ::close(master);
  EXPECT_EQ(ended.exitCode, 0) << "2: the job was stopped, 3: it did not end with 0";
  const std::string output = slurp(scratch.file("out"));
  EXPECT_NE(output.find("TOPLAM   : 6 \r\n"), std::string::npos) << output;
}

}  // namespace
}  // namespace rangsum::testing
