// The program in scripts and pipelines, at a terminal: with both standard
// streams redirected the terminal is not touched and the output file does
// not depend on the window; a failed read of standard input is named, not
// taken for its end; a pipe is read without reading past the entry and at
// the pace of typed keys; a reader of standard output that has stopped does
// not lock out the quit key; entries typed with standard output redirected
// are on the screen before the count.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "testing/files.h"
#include "testing/process_runner.h"
#include "testing/pty_program.h"
#include "testing/scratch_directory.h"

namespace rangsum::testing {
namespace {

std::string show(const std::string& bytes) { return ::testing::PrintToString(bytes); }

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// Started at a 40-column terminal with both streams redirected: nothing
// reaches the terminal (no clear, no question, no cursor change), its
// settings are never touched, and the file is the one an 80-column page
// gives, as without any terminal (three lines of values would be a 40-column
// page's).
TEST(BatchRun, BothStreamsRedirectedLeaveTheTerminalAlone) {
  ScratchDirectory scratch("rangsum-batch");
  const std::string input = "1\r30\r";
  writeFile(scratch.file("in"), input);
  PtyProgram tty(40, 25);
  PtyStreams streams;
  streams.stdinPath = scratch.file("in");
  streams.stdoutPath = scratch.file("out");
  tty.start(streams);
  EXPECT_EQ(tty.wait(), 0);
  EXPECT_EQ(tty.received(), "");
  EXPECT_TRUE(tty.settingsAsAtStart());
  const std::string withoutTerminal = runProgram(input).output;
  ASSERT_FALSE(withoutTerminal.empty());
  EXPECT_EQ(slurp(scratch.file("out")), withoutTerminal) << show(slurp(scratch.file("out")));
}

// A directory as standard input fails with EISDIR, a closed one with EBADF:
// the run-time's ending stays (the error line, exit 255), and standard error
// names the failed read instead of an end of input.
TEST(BatchRun, FailedReadOfStandardInputIsNamed) {
  ScratchDirectory scratch("rangsum-batch");
  PtyProgram tty(80, 25);
  PtyStreams streams;
  streams.stdinPath = "/";
  streams.stdoutPath = scratch.file("out");
  tty.start(streams);
  EXPECT_EQ(tty.wait(), 255);
  EXPECT_EQ(tty.received(), "rangsum: read error on standard input: Is a directory\r\n");
  EXPECT_NE(slurp(scratch.file("out")).find("Unprintable error"), std::string::npos);

  // Closed, without a terminal (else the terminal would take descriptor 0).
  const std::string path = programPath();
  const int null = ::open("/dev/null", O_WRONLY);
  ASSERT_GE(null, 0);
  const ChildRun run = runInChild(
      [&path]() -> int {
        ::close(0);
        char lang[] = "LANG=C.UTF-8";
        char* envp[] = {lang, nullptr};
        execProgram(path, envp);
      },
      {.stdoutFd = null});
  ::close(null);
  EXPECT_EQ(run.ending.exitCode, 255);
  EXPECT_EQ(run.errors, "rangsum: read error on standard input: Bad file descriptor\n");
}

// A long first entry through a pipe, with the screen on the terminal: the
// pipe is read byte by byte and nothing past the entries is taken, but the
// screen is brought up to date at the pace of typed keys, not once a byte.
// (One update a byte sends this terminal about 19 KB, at the pace of keys
// about 2.3 KB.)
TEST(BatchRun, PipeIsReadAtThePaceOfKeysAndNotPastTheEntries) {
  PtyProgram tty(80, 25);
  PtyStreams streams;
  streams.stdinPipe = true;
  streams.keepStdinReadEnd = true;
  streams.stdinBytes = std::string(20000, '1') + "\r3\rREST";
  tty.start(streams);
  EXPECT_EQ(tty.wait(), 0);
  EXPECT_EQ(tty.restOfStdin(), "REST");
  EXPECT_LT(tty.received().size(), 6000u);
  EXPECT_TRUE(tty.settingsAsAtStart());
}

// `rangsum | reader` with a reader that has stopped, the entries typed, keys
// pasted at the terminal during the count and then the quit key: while the
// program waits to write standard output it still takes the keyboard's
// queue out when it nears its limit, so the quit key gets in and ends the
// run. (With standard input redirected too the terminal is not in raw mode
// at all, and its quit key acts as in any program.)
TEST(BatchRun, StoppedReaderOfStandardOutputDoesNotLockOutTheQuitKey) {
  PtyProgram tty(80, 25);
  PtyStreams streams;
  streams.stdoutPipe = true;
  tty.start(streams);
  ASSERT_TRUE(tty.readUntil("\x1b[6n"));
  tty.type("\x1b[1;1R");
  ASSERT_TRUE(tty.readUntil("\x1b[?25h"));  // the cursor shown for the first entry
  tty.type("1\r1e15\r");
  // Until the pipe is full: the program is blocked writing to it.
  for (int i = 0; i < 1000 && tty.stdoutQueued() < 60000; ++i) tty.readUntil("\x01", 10);
  ASSERT_GE(tty.stdoutQueued(), 60000);
  const bool typed = tty.typeAll(std::string(15000, 'x') + "\x1c", 5000);
  EXPECT_TRUE(typed) << "the terminal's queue was not taken out";
  EXPECT_EQ(tty.wait(5000), 100 + SIGQUIT);
  EXPECT_TRUE(tty.settingsAsAtStart());
}

// Standard output redirected, the two entries pasted in one piece: the
// screen shows the second entry while the long count runs, not only after it.
TEST(BatchRun, PastedEntriesAreOnTheScreenBeforeTheCount) {
  ScratchDirectory scratch("rangsum-batch");
  PtyProgram tty(80, 25);
  PtyStreams streams;
  streams.stdoutPath = scratch.file("out");
  tty.start(streams);
  ASSERT_TRUE(tty.readUntil("\x1b[6n"));
  tty.type("\x1b[1;1R");
  ASSERT_TRUE(tty.readUntil("\x1b[?25h"));  // the cursor shown for the first entry
  tty.type("1\r1e15\r");
  EXPECT_TRUE(tty.readUntil("1e15", 3000)) << show(tty.received());
  EXPECT_EQ(tty.wait(50), -1) << "still counting";  // ended by the test
}

}  // namespace
}  // namespace rangsum::testing
