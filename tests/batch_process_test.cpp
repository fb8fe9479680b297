// The program in scripts, without a terminal: signals sent from outside to a
// run whose standard streams are redirected. SIGINT ends it by that signal
// (kill -INT, timeout -s INT, a parent's Ctrl-C) unless it was ignored at
// start; an ignored SIGTSTP stays ignored; the quit signal leaves no core
// file; and a signal that ends a run reading a regular file leaves the file's
// offset just behind the last byte taken, for the next reader.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "testing/process_runner.h"
#include "testing/prompts.h"
#include "testing/run_endings.h"
#include "testing/scratch_directory.h"

namespace rangsum::testing {
namespace {

// A count far too long to end by itself, and one that ends soon.
const std::string kLongCount = "1\r1e10\r";
const std::string kShortCount = "1\r100000\r";

// SIGINT while the program counts and while it waits in an entry: the
// process ends by that signal, as the shell's 130 shows.
TEST(BatchSignals, InterruptEndsTheRunByThatSignal) {
  struct Case {
    const char* what;
    std::string input;
    size_t afterBytes;
    bool keepStdinOpen;
  };
  // clang-format off
  const Case cases[] = {
      {"in a count", kLongCount, 1u << 16, false},
      {"in an entry", "12", kFirstPrompt.size(), true},
  };
  // clang-format on
  for (const Case& c : cases) {
    ProcessOptions options;
    options.signal = SIGINT;
    options.signalAfterBytes = c.afterBytes;
    options.keepStdinOpen = c.keepStdinOpen;
    options.timeoutMs = 5000;
    const ProcessResult result = runProgram(c.input, options);
    EXPECT_FALSE(result.stopped) << c.what;
    EXPECT_EQ(result.signal, SIGINT) << c.what;
    EXPECT_EQ(result.errors, "") << c.what;
  }
}

// Ignored by the parent (`trap '' INT`, a job started with & by a shell
// without job control), SIGINT stays ignored: the count runs to its total.
// So does an ignored SIGTSTP, in a process group of the session that a stop
// would stop (an orphaned group would drop it either way).
TEST(BatchSignals, SignalsIgnoredAtStartStayIgnored) {
  for (int number : {SIGINT, SIGTSTP}) {
    ProcessOptions options;
    options.ignoredSignals = {number};
    options.ownProcessGroup = true;
    options.signal = number;
    options.signalAfterBytes = 1u << 16;
    options.timeoutMs = 10000;
    const ProcessResult result = runProgram(kShortCount, options);
    EXPECT_FALSE(result.stopped) << strsignal(number);
    EXPECT_EQ(result.signal, 0) << strsignal(number);
    EXPECT_EQ(result.exitCode, 0) << strsignal(number);
    EXPECT_EQ(endingOf(result.output), Ending::Total) << strsignal(number);
  }
}

// The quit signal ends the run by SIGQUIT (status 131) without a core file,
// also where core files are allowed: the user asked the program to end,
// nothing failed in it.
TEST(BatchSignals, QuitLeavesNoCoreFile) {
#ifdef RANGSUM_UNDER_EMULATOR
  GTEST_SKIP() << "the emulator writes the core file of the program it runs itself";
#endif
  rlimit core{};
  if (getrlimit(RLIMIT_CORE, &core) != 0 || core.rlim_max == 0) GTEST_SKIP() << "core files are not allowed here";
  ScratchDirectory scratch("rangsum-core");
  ProcessOptions options;
  options.coreDirectory = scratch.path();
  options.signal = SIGQUIT;
  options.signalAfterBytes = 1u << 16;
  options.timeoutMs = 5000;
  const ProcessResult result = runProgram(kLongCount, options);
  EXPECT_EQ(result.signal, SIGQUIT);
  EXPECT_FALSE(result.coreDumped);
  EXPECT_TRUE(std::filesystem::is_empty(scratch.path()));
}

// `(timeout -s TERM 0.5 rangsum > /dev/null; cat) < file`: a signal that ends
// a run reading a regular file leaves the offset behind the last byte taken.
// During a count the entries are done and the rest is the next reader's.
// During an entry longer than many blocks (refused past its room: a BEL on
// standard output for every 16 bytes) the program has taken some bytes of
// the block it read last: the offset is behind them, not at the end of that
// block (where a block-sized read leaves it, a multiple of the block).
TEST(BatchSignals, SignalLeavesTheInputOffsetBehindTheLastByteTaken) {
  ScratchDirectory scratch("rangsum-offset");
  // A count that never ends: the entries are taken, the signal comes once
  // the count's output shows; the offset must be right behind the entries.
  {
    const std::string taken = "9007199254740992\r9007199254740994\r";
    const std::string path = scratch.file("in");
    std::ofstream(path, std::ios::binary | std::ios::trunc) << taken << "REST";
    const int file = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(file, 0);
    ProcessOptions options;
    options.stdinDescriptor = file;
    options.signal = SIGTERM;
    options.signalAfterBytes = 1u << 16;
    const ProcessResult result = runProgram("", options);
    EXPECT_EQ(result.signal, SIGTERM);
    EXPECT_EQ(::lseek(file, 0, SEEK_CUR), static_cast<off_t>(taken.size()));
    ::close(file);
  }
  // An entry of many blocks, cut by the signal part way: the offset must be
  // behind the last byte taken, not at the end of the last block read. A
  // signal that comes while a block is read, or while the program waits to
  // write before the next read, rightly finds the offset at a block's start,
  // which cannot be told from a run that never puts it back. So standard
  // output goes to a file (no wait to write), the signal comes at a time
  // that no output marks, and the entry is tried up to three times for an
  // offset inside a block.
  const std::string entry(64u << 20, '1');
  const std::string path = scratch.file("long");
  std::ofstream(path, std::ios::binary | std::ios::trunc) << entry;
  off_t offset = 0;
  for (int attempt = 0; attempt < 3 && offset % 65536 == 0; ++attempt) {
    const int file = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(file, 0);
    ProcessOptions options;
    options.stdinDescriptor = file;
    options.stdoutPath = scratch.file("out");
    options.signal = SIGTERM;
    options.signalDelayUs = 40000 + 7300 * attempt;
    const ProcessResult result = runProgram("", options);
    EXPECT_EQ(result.signal, SIGTERM);
    offset = ::lseek(file, 0, SEEK_CUR);
    ::close(file);
  }
  EXPECT_GT(offset, 0);
  EXPECT_LT(offset, static_cast<off_t>(entry.size())) << "the signal came after the entry";
  EXPECT_NE(offset % 65536, 0) << "left at a block's end three times";
}

}  // namespace
}  // namespace rangsum::testing
