// A stop sent from outside (SIGTSTP; Ctrl-Z itself is a byte of the entry)
// while the program waits in an entry, under a shell with job control: while
// it is stopped the terminal is as it was found, and when the shell brings it
// back with fg the whole screen is drawn again and the entry goes on.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "testing/process_runner.h"
#include "testing/scratch_directory.h"
#include "testing/tmux_harness.h"

namespace rangsum::testing {
namespace {

class StopAndContinue : public TmuxTest {};

TEST_F(StopAndContinue, TheTerminalIsRestoredWhileStoppedAndRedrawnAfter) {
  if (std::system("command -v bash >/dev/null 2>&1") != 0) GTEST_SKIP() << "bash is not installed";
  const ScratchDirectory scratch("rangsum-stop");
  const std::string stopped = scratch.file("stopped");
  // A shell with job control runs the program; once it stops, the shell
  // notes the terminal's settings, clears the screen and writes on it, then
  // brings the program back.
  const std::string command = "bash -c 'set -m; LANG=C.UTF-8 " + programPath() + "; stty -g > " + stopped +
                              "; printf \"\\033[H\\033[2Jthe shell wrote here\"; fg'";
  TmuxSession session(80, 25, command);
  ASSERT_TRUE(session.waitForText("BIRINCI"));
  session.sendText("12");
  ASSERT_TRUE(session.waitForText("GIRIN     : 12"));
  // The program's process: the child of the job-control shell in the pane.
  const pid_t program = childProcessOf(session.commandPid());
  ASSERT_GT(program, 0);

  ASSERT_EQ(::kill(program, SIGTSTP), 0);
  for (int i = 0; i < 500 && slurp(stopped).empty(); ++i) ::usleep(10000);
  EXPECT_EQ(slurp(stopped), session.sttyBefore()) << "the terminal as found while the program is stopped";

  // fg has continued it: the screen shows the page again, the cursor behind
  // the typed digits, and the entry goes on where it was.
  ASSERT_TRUE(session.waitSettled());
  std::vector<std::string> screen = session.screen();
  EXPECT_EQ(screen[0], "BIRINCI SAYIYI GIRIN     : 12");
  for (size_t row = 1; row < screen.size(); ++row) EXPECT_EQ(screen[row], "") << "row " << row + 1;
  const TmuxSession::Cursor cursor = session.cursor();
  EXPECT_EQ(cursor.row, 1);
  EXPECT_EQ(cursor.column, 30);
  session.sendText("3");
  session.sendKeys({"Enter"});
  ASSERT_TRUE(session.waitForText("IKINCI"));
  session.sendText("124");
  session.sendKeys({"Enter"});
  EXPECT_EQ(session.waitForExit(), 0);
  session.waitSettled();
  screen = session.screen();
  EXPECT_EQ(screen[2], " 123  124");
  EXPECT_EQ(screen[3], "TOPLAM   : 247");
  EXPECT_EQ(session.sttyAfter(), session.sttyBefore());
}

}  // namespace
}  // namespace rangsum::testing
