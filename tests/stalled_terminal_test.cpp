// Signals while the terminal does not read (a stalled link, a frozen
// emulator): the program counts at a pseudo terminal that the test has
// stopped reading, so that its output queue is full and the program waits
// to write. A terminating signal still restores the terminal, and the
// restore is not lost in the full queue: the next reader of the terminal
// finds the cursor shown again. A stop followed at once by a continue
// leaves the program running.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>

#include "testing/files.h"
#include "testing/process_runner.h"
#include "testing/pty_program.h"
#include "testing/run_endings.h"
#include "testing/wait.h"

namespace rangsum::testing {
namespace {

// Entries typed and a count under way; then the test reads no more, and
// waits until the program sleeps in its write (twice in a row, 100 ms apart:
// a count that runs is never asleep).
void countIntoAStalledTerminal(PtyProgram& tty, const PtyStreams& streams, pid_t& program) {
  tty.start(streams);
  ASSERT_TRUE(tty.readUntil("\x1b[6n"));
  tty.type("\x1b[1;1R");
  ASSERT_TRUE(tty.readUntil("BIRINCI"));
  tty.type("1\r");
  ASSERT_TRUE(tty.readUntil("IKINCI"));
  const size_t mark = tty.received().size();
  tty.type("1e12\r");
  ASSERT_TRUE(waitUntil([&] { return tty.received().size() > mark + (1u << 16); }));  // counting
  program = streams.foregroundJob ? childProcessOf(tty.pid()) : tty.pid();
  ASSERT_GT(program, 0);
  ASSERT_TRUE(waitUntilAsleep(program));
}

// The restore's last bytes: the cursor shown again.
const std::string kCursorShown = "\x1b[?25h";

TEST(StalledTerminal, TerminatingSignalRestoresTheTerminalForItsNextReader) {
  PtyProgram tty(80, 25);
  pid_t program = 0;
  countIntoAStalledTerminal(tty, PtyStreams{}, program);
  if (HasFatalFailure()) return;
  ASSERT_EQ(::kill(program, SIGTERM), 0);
  // Ended before the terminal reads again.
  ASSERT_TRUE(waitUntil([&] { return processStat(program).state == 'Z'; }, 5000))
      << "state " << processStat(program).state;
  EXPECT_EQ(tty.wait(), 100 + SIGTERM);
  const std::string& sent = tty.received();
  EXPECT_TRUE(endsWith(sent, kCursorShown)) << ::testing::PrintToString(sent.substr(sent.size() - 60));
  EXPECT_TRUE(tty.settingsAsAtStart());
}

// SIGTSTP and SIGCONT 50 ms later, while the terminal does not read: the
// continue comes during the stop's restore, and the program must not stop
// after it (nothing would continue it again).
TEST(StalledTerminal, StopAndAnEarlyContinueLeaveItRunning) {
#ifdef RANGSUM_UNDER_EMULATOR
  GTEST_SKIP() << "the emulator's signal delivery changes the timing of the stop";
#endif
  PtyProgram tty(80, 25);
  PtyStreams streams;
  streams.foregroundJob = true;
  pid_t program = 0;
  countIntoAStalledTerminal(tty, streams, program);
  if (HasFatalFailure()) return;
  ASSERT_EQ(::kill(program, SIGTSTP), 0);
  pauseMs(50);  // the case: the continue follows the stop this soon
  ASSERT_EQ(::kill(program, SIGCONT), 0);
  // The terminal reads again: the count goes on.
  const size_t before = tty.received().size();
  EXPECT_TRUE(
      waitUntil([&] { return tty.received().size() > before + (1u << 16) || processStat(tty.pid()).state == 'Z'; }));
  EXPECT_NE(processStat(program).state, 'T');
  ASSERT_EQ(::kill(program, SIGTERM), 0);
  EXPECT_EQ(tty.wait(), 100 + SIGTERM) << "99: it stopped";
}

}  // namespace
}  // namespace rangsum::testing
