// The program at a real terminal (tmux), under a shell with job control
// where a case needs one: which of the terminal's signal keys act when, and
// the job-control steps a user takes. Ctrl-C is the editor's break key while
// the program reads the keyboard and the terminal's interrupt key everywhere
// else; a job stopped, sent on in the background or brought back with fg
// keeps running, keeps its raw settings and can still be killed; only the
// bytes typed before the start are read back as typed.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "testing/files.h"
#include "testing/process_runner.h"
#include "testing/prompts.h"
#include "testing/scratch_directory.h"
#include "testing/tmux_harness.h"
#include "testing/wait.h"

namespace rangsum::testing {
namespace {

std::string program() { return "LANG=C.UTF-8 " + programPath(); }

// An interactive shell in the pane (job control, and the signal actions it
// gives its jobs), running the script.
std::string jobShell(const std::string& script) { return "bash --norc --noprofile -i -c '" + script + "'"; }

class SignalKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  }
};

class JobControl : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    if (std::system("command -v bash >/dev/null 2>&1") != 0) GTEST_SKIP() << "bash is not installed";
#ifdef RANGSUM_UNDER_EMULATOR
    GTEST_SKIP() << "the emulator's own process stands between the shell and the program";
#endif
  }
};

// Where no key is read the terminal's interrupt and quit keys end the run by
// their signals and the terminal is restored: during a count at the
// terminal, and while an entry waits for redirected standard input (no key
// is read then either). In an entry typed at the terminal Ctrl-C is the
// break key (covered with the screen in the whole-program tmux tests).
TEST_F(SignalKeys, InterruptAndQuitActWhereNoKeyIsRead) {
  struct Case {
    const char* what;
    std::string command;
    bool typesEntries;  // the entries are typed at the terminal first
    const char* key;
    int status;
  };
  // clang-format off
  const Case cases[] = {
      {"Ctrl-C in a count", program(), true, "C-c", 128 + SIGINT},
      {"Ctrl-C, input redirected", "sleep 30 | " + program(), false, "C-c", 128 + SIGINT},
      {"Ctrl-\\ in a count", program(), true, "C-\\", 128 + SIGQUIT},
      {"Ctrl-\\, input redirected", "sleep 30 | " + program(), false, "C-\\", 128 + SIGQUIT},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TmuxSession session(80, 25, c.command);
    ASSERT_TRUE(session.waitForText("BIRINCI"));
    if (c.typesEntries) {
      session.sendKeys({"1", "Enter"});
      ASSERT_TRUE(session.waitForText("IKINCI"));
      session.sendText("1e12");
      session.sendKeys({"Enter"});
      // The count has scrolled the entries away.
      ASSERT_TRUE(waitUntil([&] { return session.screenText().find("IKINCI") == std::string::npos; }));
    }
    if (!c.typesEntries) {
      ASSERT_TRUE(session.waitSettled(100));
    }
    session.sendKeys({c.key});
    EXPECT_EQ(session.waitForExit(), c.status);
    EXPECT_EQ(session.sttyAfter(), session.sttyBefore());
    ASSERT_TRUE(session.waitSettled());
    EXPECT_TRUE(session.cursor().visible);
  }
}

// The quit signal while the terminal is not reading, in the middle of an
// update of a scrolling count; the terminal reads again 50 ms later. The
// restore finishes the update first and leaves the cursor where that update
// leaves it: the page shows the values the program last wrote, one after the
// other, and the shell's text comes below them. (Restored to where the
// update before had left it, the page showed a row of older values and an
// empty row above the shell's text.)
TEST_F(SignalKeys, QuitDuringAnUpdateLosesNoRow) {
  // Where the signal cuts the output is chance: a few runs.
  for (int run = 0; run < 4; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    TmuxSession session(80, 25, program());
    ASSERT_TRUE(session.waitForText("BIRINCI"));
    session.sendText("1");
    session.sendKeys({"Enter"});
    ASSERT_TRUE(session.waitForText("IKINCI"));
    session.sendText("1e12");
    session.sendKeys({"Enter"});
    // Well under way: the updates are whole pages of scrolled rows.
    ASSERT_TRUE(waitUntil([&] {
      long long first = 0;
      std::istringstream(session.screen()[0]) >> first;
      return first > 100000000;  // nine digits: seven values a row, not a full one
    }));
    const pid_t program = session.commandPid();  // the pane's shell runs it as its child
    const pid_t server = session.serverPid();
    ASSERT_GT(program, 0);
    ASSERT_GT(server, 0);
    ASSERT_EQ(::kill(server, SIGSTOP), 0);
    // Until the program sleeps in a write the terminal does not take.
    const bool stalled = waitUntilAsleep(program);
    if (stalled) ::kill(program, SIGQUIT);
    pauseMs(50);  // the case: the terminal reads again soon
    ::kill(server, SIGCONT);
    ASSERT_TRUE(stalled);
    EXPECT_EQ(session.waitForExit(), 128 + SIGQUIT);
    ASSERT_TRUE(session.waitSettled());
    const TmuxSession::Cursor cursor = session.cursor();
    const std::vector<std::string> screen = session.screen();
    EXPECT_EQ(cursor.column, 1);
    long long previous = -1;
    for (int row = 1; row < cursor.row; ++row) {
      std::istringstream values(screen[static_cast<size_t>(row - 1)]);
      for (long long value; values >> value; previous = value) {
        if (previous >= 0) {
          ASSERT_EQ(value, previous + 1) << "row " << row << "\n" << session.screenText();
        }
      }
    }
    EXPECT_GT(previous, 0);
  }
}

// The window closes while the program waits in an entry (the terminal's
// server goes away): its read fails before the kernel's SIGHUP comes, and
// the run still ends by SIGHUP, every time; with SIGHUP ignored (nohup)
// it ends with status 1.
TEST_F(SignalKeys, ClosedWindowEndsBySighupUnlessIgnored) {
  const ScratchDirectory scratch("rangsum-hangup");
  const std::string statusFile = scratch.file("status");
  for (const bool ignored : {false, true}) {
    for (int run = 0; run < 8; ++run) {
      SCOPED_TRACE(std::string(ignored ? "SIGHUP ignored" : "SIGHUP at its default") + ", run " + std::to_string(run));
      std::remove(statusFile.c_str());
      // A trap with a command is not inherited; an empty one is, as ignored.
      const std::string trap = ignored ? "trap \"\" HUP" : "trap : HUP";
      pid_t server = 0;
      {
        TmuxSession session(80, 25, "sh -c '" + trap + "; " + program() + "; echo $? > " + statusFile + "'");
        ASSERT_TRUE(session.waitForText("BIRINCI"));
        ASSERT_TRUE(session.waitSettled(100));
        server = session.serverPid();
        ASSERT_GT(server, 0);
        ASSERT_EQ(::kill(server, SIGKILL), 0);  // every pane's terminal hangs up
      }
      ASSERT_TRUE(waitUntil([&] { return !slurp(statusFile).empty(); }));
      EXPECT_EQ(std::atoi(slurp(statusFile).c_str()), ignored ? 1 : 128 + SIGHUP);
    }
  }
}

// The quit key during a long count, at any moment of it: the row the count
// was filling is on the screen when the shell's next line begins, right
// below it; no empty row stands between the last values and the shell's
// text (22 runs, the key sent at a different moment in each).
TEST_F(SignalKeys, QuitDuringACountLeavesNoEmptyRowAboveTheShell) {
  int lost = 0;
  std::string example;
  for (int run = 0; run < 22; ++run) {
    TmuxSession session(80, 25, program());
    ASSERT_TRUE(session.waitForText("BIRINCI"));
    session.sendText("1");
    session.sendKeys({"Enter"});
    ASSERT_TRUE(session.waitForText("IKINCI"));
    session.sendText("1000000000000");
    session.sendKeys({"Enter"});
    ASSERT_TRUE(waitUntil([&] { return session.screenText().find("IKINCI") == std::string::npos; }));
    pauseMs(20 * run);
    // A terminal that reads slowly (a busy emulator): the program's updates
    // wait for it, each taken at the first check of the clock it comes to.
    const pid_t server = session.serverPid();
    ASSERT_GT(server, 0);
    for (int pause = 0; pause < 15; ++pause) {
      ::kill(server, SIGSTOP);
      pauseMs(20);
      ::kill(server, SIGCONT);
      pauseMs(3);
    }
    session.sendKeys({"C-\\"});
    EXPECT_EQ(session.waitForExit(), 128 + SIGQUIT);
    ASSERT_TRUE(session.waitSettled(100));
    const TmuxSession::Cursor cursor = session.cursor();
    const std::vector<std::string> screen = session.screen();
    EXPECT_EQ(cursor.column, 1);
    if (cursor.row >= 2 && screen[static_cast<size_t>(cursor.row - 2)].empty()) {
      ++lost;
      example = session.screenText();
    }
  }
  EXPECT_EQ(lost, 0) << "runs with an empty row above the shell's line, one of them:\n" << example;
}

// No descriptor left for the terminal (`ulimit -n 3`): a clear line and
// exit status 1, not a run whose keys do nothing.
TEST_F(SignalKeys, NoDescriptorForTheTerminalEndsTheRun) {
#ifdef RANGSUM_UNDER_EMULATOR
  GTEST_SKIP() << "the emulator needs descriptors of its own";
#endif
#ifdef RANGSUM_LINKED_DYNAMICALLY
  GTEST_SKIP() << "the dynamic loader needs descriptors of its own";
#endif
  TmuxSession session(80, 25, "sh -c \"ulimit -n 3; LANG=C.UTF-8 exec " + programPath() + "\"");
  EXPECT_EQ(session.waitForExit(), 1);
  EXPECT_TRUE(session.waitForText("rangsum: cannot open the terminal /dev/tty: Too many open files"))
      << session.screenText();
  EXPECT_EQ(session.sttyAfter(), session.sttyBefore());
}

// With icrnl on, the keys typed during the run are not mapped from LF to
// CR (only the bytes queued before the start are): Ctrl-J is the editor's
// ignored key, not an Enter.
TEST_F(SignalKeys, LineFeedTypedDuringTheRunIsNoEnter) {
  TmuxSession session(80, 25, program());
  ASSERT_TRUE(session.waitForText("BIRINCI"));
  ASSERT_TRUE(session.waitSettled(100));
  session.sendKeys({"1", "C-j", "Enter"});
  ASSERT_TRUE(session.waitForText("IKINCI"));
  session.sendKeys({"3", "Enter"});
  EXPECT_EQ(session.waitForExit(), 0);
  EXPECT_TRUE(session.waitForText("TOPLAM   : 6")) << session.screenText();
}

// Stopped by SIGSTOP in an entry and brought back with fg: the entry's raw
// settings are back, ISIG off, so Ctrl-\ is a key of the editor (ignored),
// not the quit signal, and the entries end as typed.
TEST_F(JobControl, FgInAnEntryTakesTheEntrysSettingsAgain) {
  // The shell waits for a line of its own before fg, so that the test sees
  // the program stopped first.
  TmuxSession session(80, 25, jobShell(program() + "; read -r _; fg"));
  ASSERT_TRUE(session.waitForText("BIRINCI"));
  ASSERT_TRUE(session.waitSettled(100));
  const pid_t pid = childProcessOf(session.commandPid());
  ASSERT_GT(pid, 0);
  ASSERT_EQ(::kill(pid, SIGSTOP), 0);
  ASSERT_TRUE(waitUntil([&] { return processStat(pid).state == 'T'; }));
  session.sendKeys({"Enter"});  // fg continues it in the foreground
  ASSERT_TRUE(waitUntil([&] { return processStat(pid).state != 'T'; }));
  ASSERT_TRUE(session.waitForText("BIRINCI"));
  ASSERT_TRUE(session.waitSettled(200));
  session.sendKeys({"C-\\"});
  session.sendKeys({"1", "Enter"});
  ASSERT_TRUE(session.waitForText("IKINCI")) << session.screenText();
  session.sendKeys({"3", "Enter"});
  EXPECT_EQ(session.waitForExit(), 0);
  EXPECT_TRUE(session.waitForText("TOPLAM   : 6")) << session.screenText();
}

// The shell's wait returns at a stop too: it looks until the job is gone,
// then asks the shell how it ended (a shell that reaps the job between two
// notifications and then reaches the end of its script prints no
// "Terminated" line, but its wait still gives 143).
const std::string kUntilItEnds =
    "while kill -0 $pid 2>/dev/null; do sleep 0.05; done; wait $pid 2>/dev/null; echo \"ended by $?\"";

// The shell's report that its job ended by SIGTERM (143 = 128 + 15).
// The shell's job line may wrap (its command is the program's whole path):
// the word is looked for with the rows joined.
bool shellSaysTerminated(TmuxSession& session) {
  return session.waitUntil([](const std::string& screen) {
    std::string joined;
    for (char c : screen)
      if (c != '\n') joined += c;
    return joined.find("Terminated") != std::string::npos || joined.find("ended by 143") != std::string::npos;
  });
}

// A count stopped by SIGSTOP and sent on with bg keeps running in the
// background (it does not touch the terminal's settings from there, which
// would stop it again), and SIGTERM still ends it.
TEST_F(JobControl, CountSentOnWithBgKeepsRunning) {
  TmuxSession session(80, 25, jobShell(program() + "; read -r _; bg; pid=$(jobs -p %1); " + kUntilItEnds));
  ASSERT_TRUE(session.waitForText("BIRINCI"));
  session.sendKeys({"1", "Enter"});
  ASSERT_TRUE(session.waitForText("IKINCI"));
  session.sendText("1e12");
  session.sendKeys({"Enter"});
  ASSERT_TRUE(waitUntil([&] { return session.screenText().find("IKINCI") == std::string::npos; }));
  const pid_t pid = childProcessOf(session.commandPid());
  ASSERT_GT(pid, 0);
  ASSERT_EQ(::kill(pid, SIGSTOP), 0);
  ASSERT_TRUE(waitUntil([&] { return processStat(pid).state == 'T'; }));
  session.sendKeys({"Enter"});  // bg continues it in the background
  const long before = processStat(pid).ticks;
  EXPECT_TRUE(waitUntil([&] { return processStat(pid).ticks > before + 2; })) << "state " << processStat(pid).state;
  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  EXPECT_TRUE(shellSaysTerminated(session)) << session.screenText();
  EXPECT_GE(session.waitForExit(), 0);
  EXPECT_EQ(session.sttyAfter(), session.sttyBefore());
}

// A terminating signal ends a background job whatever its state: one
// stopped at its start by SIGTTOU (started with & and the keyboard on the
// terminal), and one stopped by SIGTSTP at the terminal; each then gets
// SIGTERM and SIGCONT, as `kill %1` and bg give them.
TEST_F(JobControl, BackgroundJobCanBeKilled) {
  const ScratchDirectory scratch("rangsum-jobs");
  const std::string pidFile = scratch.file("pid");
  struct Case {
    const char* what;
    std::string script;
    int stop;  // sent to stop it; 0: it stops by itself
  };
  // clang-format off
  const Case cases[] = {
      {"started with &", program() + " & pid=$!; echo $pid > " + pidFile + "; " + kUntilItEnds, 0},
      {"stopped at the terminal", program() + "; pid=$(jobs -p %1); " + kUntilItEnds, SIGTSTP},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TmuxSession session(80, 25, jobShell(c.script));
    pid_t pid = 0;
    if (c.stop != 0) {
      ASSERT_TRUE(session.waitForText("BIRINCI"));
      pid = childProcessOf(session.commandPid());
      ASSERT_GT(pid, 0);
      ASSERT_EQ(::kill(pid, c.stop), 0);
    } else {
      ASSERT_TRUE(waitUntil([&] { return (pid = std::atoi(slurp(pidFile).c_str())) > 0; }));
    }
    ASSERT_TRUE(waitUntil([&] { return processStat(pid).state == 'T'; }));
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    ASSERT_EQ(::kill(pid, SIGCONT), 0);
    EXPECT_TRUE(shellSaysTerminated(session)) << "state " << processStat(pid).state << "\n" << session.screenText();
    EXPECT_GE(session.waitForExit(), 0);
    EXPECT_EQ(session.sttyAfter(), session.sttyBefore());
  }
}

// A job stopped in an entry, sent on with bg and then ended by SIGTERM
// (`kill -TERM %1`) is not in the terminal's foreground group: its handler
// leaves the terminal alone, so the rows and the cursor of the shell stay
// as they were (a restore from there would move the cursor back onto the
// program's page, where the shell's next text would land).
TEST_F(JobControl, BackgroundJobEndedBySigtermLeavesTheShellsRows) {
  TmuxSession session(
      80, 25, jobShell(program() + "; read -r _; bg; read -r _; pid=$(jobs -p %1); kill -TERM %1; " + kUntilItEnds));
  ASSERT_TRUE(session.waitForText("BIRINCI"));
  ASSERT_TRUE(session.waitSettled(100));
  const pid_t pid = childProcessOf(session.commandPid());
  ASSERT_GT(pid, 0);
  ASSERT_EQ(::kill(pid, SIGTSTP), 0);
  ASSERT_TRUE(waitUntil([&] { return processStat(pid).state == 'T'; }));
  ASSERT_TRUE(session.waitForText("Stopped"));
  ASSERT_TRUE(session.waitSettled(200));
  session.sendKeys({"Enter"});  // bg
  ASSERT_TRUE(session.waitForText(" &")) << session.screenText();
  ASSERT_TRUE(waitUntil([&] { return processStat(pid).state != 'T'; }));
  ASSERT_TRUE(session.waitSettled(200));
  const std::vector<std::string> before = session.screen();
  const TmuxSession::Cursor cursor = session.cursor();
  session.sendKeys({"Enter"});  // kill -TERM %1
  EXPECT_TRUE(shellSaysTerminated(session)) << session.screenText();
  EXPECT_GE(session.waitForExit(), 0);
  ASSERT_TRUE(session.waitSettled());
  const std::vector<std::string> after = session.screen();
  for (int row = 1; row < cursor.row; ++row)
    EXPECT_EQ(after[static_cast<size_t>(row - 1)], before[static_cast<size_t>(row - 1)]) << "row " << row << "\n"
                                                                                         << session.screenText();
}

// A background job whose parent left SIGTTOU ignored (a non-interactive
// bash with job control does) cannot be stopped for taking the terminal: it
// waits for the foreground instead, leaving the shell its settings, and runs
// once fg brings it there.
TEST_F(JobControl, BackgroundJobThatSigttouCannotStopWaitsForTheForeground) {
  const ScratchDirectory scratch("rangsum-jobs");
  const std::string pidFile = scratch.file("pid"), settings = scratch.file("settings");
  TmuxSession session(
      80, 25,
      "bash -c 'set -m; " + program() + " & echo $! > " + pidFile + "; read -r _; stty -g > " + settings + "; fg'");
  pid_t pid = 0;
  ASSERT_TRUE(waitUntil([&] { return (pid = std::atoi(slurp(pidFile).c_str())) > 0; }));
  // Until it has opened the terminal (its next step took the settings).
  char link[64] = {};
  ASSERT_TRUE(waitUntil([&] {
    const ssize_t length = ::readlink(("/proc/" + std::to_string(pid) + "/fd/3").c_str(), link, sizeof link - 1);
    return length > 0 && std::string(link, static_cast<size_t>(length)) == "/dev/tty";
  }));
  session.sendKeys({"Enter"});  // the shell's read: a line of the shell's own settings
  ASSERT_TRUE(waitUntil([&] { return !slurp(settings).empty(); })) << session.screenText();
  EXPECT_EQ(slurp(settings), session.sttyBefore());
  ASSERT_TRUE(session.waitForText("BIRINCI"));
  session.sendKeys({"1", "Enter"});
  ASSERT_TRUE(session.waitForText("IKINCI"));
  session.sendKeys({"3", "Enter"});
  EXPECT_EQ(session.waitForExit(), 0);
  EXPECT_TRUE(session.waitForText("TOPLAM   : 6")) << session.screenText();
}

}  // namespace
}  // namespace rangsum::testing
