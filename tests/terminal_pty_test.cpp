// The system platform on a pseudo terminal that the test drives as the
// terminal: the cursor position request and its reply however it is split,
// type-ahead around it, a reply that comes too late, keyWaiting, the lone-Esc
// timeout with real reads, the keyboard flush, the cursor style reported and
// put back, and the settings restored at the end. Then the whole program
// on a pseudo terminal treated as a hostile user would: a terminal that stops
// reading, a paste during a count, a stop the program cannot catch, keys
// typed before it starts.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "platform/posix/system_calls.h"
#include "platform/posix/system_platform.h"
#include "platform/posix/terminal_io.h"
#include "testing/files.h"
#include "testing/process_runner.h"
#include "testing/prompts.h"
#include "testing/pty_program.h"
#include "testing/scratch_directory.h"

namespace rangsum {
namespace {

using testing::pauseMs;
using testing::PtyProgram;
using testing::waitUntil;

// Runs body on the system platform in a child whose controlling terminal is
// tty's, while terminalSide plays the terminal; the child's exit status, or
// 100 + the signal that ended it. beforePlatform runs in the child before
// the platform opens the terminal.
int runPlatform(PtyProgram& tty, const std::function<int(Platform&)>& body, const std::function<void()>& terminalSide,
                const std::function<void()>& beforePlatform = {}) {
  return tty.runOnTerminal([&body] { return body(systemPlatform()); }, terminalSide, beforePlatform);
}

bool is(const Keystroke& key, uint8_t character, uint8_t scanCode) {
  return key.character == character && key.scanCode == scanCode;
}

TEST(TerminalPty, CursorReportSplitAndTypeAheadKept) {
  PtyProgram tty(80, 25);
  const int status = runPlatform(
      tty,
      [](Platform& platform) {
        const DisplayState found = platform.queryDisplay();
        if (!found.textMode || found.cursorRow != 12 || found.cursorColumn != 34) return 1;
        if (!platform.keyWaiting()) return 2;  // the keys typed before the reply
        if (!is(platform.readKey(), 'a', 0) || !is(platform.readKey(), 'b', 0)) return 3;
        if (!is(platform.readKey(), 0, 0x48)) return 4;  // Up, typed in the middle of the reply
        if (platform.keyWaiting()) return 5;
        if (!is(platform.readKey(), 0x1B, 0)) return 6;  // a lone Esc after its timeout
        if (!is(platform.readKey(), 0, 0x73)) return 7;  // Ctrl-Left in pieces
        platform.exitProcess(0);
        return 99;
      },
      [&] {
        EXPECT_TRUE(tty.readUntil("\x1b[6n"));
        tty.type("ab");
        tty.type("\x1b[1");
        pauseMs(60);  // longer than the Esc timeout: a reply waits as long as it takes
        tty.type("2;3");
        pauseMs(20);
        tty.type("4R\x1b[A");
        pauseMs(200);
        tty.type("\x1b");
        pauseMs(200);
        tty.type("\x1b[1;");
        pauseMs(5);
        tty.type("5D");
        EXPECT_TRUE(tty.readUntil("\x1b[0 q\x1b[?25h"));
      });
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(tty.settingsAsAtStart());
}

TEST(TerminalPty, LateReplyIsNoInputAndMeansAModeSwitch) {
  PtyProgram tty(80, 25);
  const int status = runPlatform(
      tty,
      [](Platform& platform) {
        const DisplayState found = platform.queryDisplay();
        if (found.textMode) return 1;                   // no answer in time: treated as a mode switch
        if (!is(platform.readKey(), 'x', 0)) return 2;  // the late reply is swallowed
        platform.exitProcess(0);
        return 99;
      },
      [&] {
        EXPECT_TRUE(tty.readUntil("\x1b[6n"));
        pauseMs(600);
        tty.type("\x1b[5;5Rx");
        EXPECT_TRUE(tty.readUntil("\x1b[0 q"));
      });
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(tty.settingsAsAtStart());
}

TEST(TerminalPty, SizeDecidesTheGeometry) {
  struct Case {
    int columns, rows;
    uint8_t foundColumns, foundRows;
  };
  const Case cases[] = {{80, 24, 80, 24}, {132, 43, 132, 43}, {40, 50, 40, 50}};
  for (const Case& c : cases) {
    PtyProgram tty(c.columns, c.rows);
    const uint8_t wantColumns = c.foundColumns, wantRows = c.foundRows;
    const int status = runPlatform(
        tty,
        [wantColumns, wantRows](Platform& platform) {
          // A size that is no text mode reports itself (the console switches);
          // 40x50 is one, and is asked for the cursor, which never answers here.
          const DisplayState found = platform.queryDisplay();
          if (found.columns != wantColumns || found.rows != wantRows) return 1;
          platform.exitProcess(0);
          return 99;
        },
        [&] { EXPECT_TRUE(tty.readUntil("\x1b[0 q")); });
    EXPECT_EQ(status, 0) << c.columns << "x" << c.rows;
  }
}

// A scroll of many lines blanks the print area, and the rows that fill it
// again follow at once: no update may show the area blank in between, even
// when one is due. The marks are written straight to the terminal between
// the platform's calls, so the bytes between two marks are the updates the
// calls in between sent.
TEST(TerminalPty, NoUpdateShowsABlockBlankedByAScrollOfManyLines) {
  PtyProgram tty(80, 25);
  const int status = runPlatform(
      tty,
      [](Platform& platform) {
        platform.queryDisplay();
        const auto mark = [](const char* text) {
          ssize_t ignored = ::write(1, text, std::strlen(text));
          (void)ignored;
        };
        uint8_t row[80];
        std::memset(row, '7', sizeof row);
        platform.pause(0);  // an update now: the pacing starts afresh
        mark("<M0>");
        // 3040 cells, fewer than the pacer's clock read needs.
        for (int i = 0; i < 38; ++i) platform.putRun(static_cast<uint8_t>(1 + i % 24), 1, row, 80, 7);
        pauseMs(40);  // an update is due from now on
        platform.scrollUpLines(1, 24, 7, 500);
        for (int r = 0; r < 22; ++r) {
          platform.putRun(24, 1, row, 80, 7);
          platform.scrollUp(1, 24, 7);
        }
        platform.putRun(24, 1, row, 80, 7);
        mark("<M1>");
        platform.scrollUp(1, 24, 7);  // rows 1-23 written: the update may come
        mark("<M2>");
        platform.exitProcess(0);
        return 99;
      },
      [&] { EXPECT_TRUE(tty.readUntil("\x1b[0 q")); });
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(tty.readUntil("<M2>"));
  const std::string sent = tty.received();
  const size_t m0 = sent.find("<M0>"), m1 = sent.find("<M1>"), m2 = sent.find("<M2>");
  ASSERT_NE(m2, std::string::npos) << ::testing::PrintToString(sent);
  ASSERT_LT(m0, m1);
  EXPECT_EQ(m1, m0 + 4) << "an update while the block was being filled: "
                        << ::testing::PrintToString(sent.substr(m0, m1 - m0));
  EXPECT_GT(m2, m1 + 4) << "no update once the block was filled";
}

// The child marks where it is on a pipe; the terminal side waits for the
// mark and then for the signal keys (ISIG) to be as the step needs them, so
// that each key is typed while the platform has them as it should.
TEST(TerminalPty, SignalKeysOutsideAndInsideAnEntry) {
  PtyProgram tty(80, 25);
  int marks[2];
  ASSERT_EQ(::pipe(marks), 0);
  const auto mark = [&marks](char step) {
    const ssize_t ignored = ::write(marks[1], &step, 1);
    (void)ignored;
  };
  std::string marked;
  const auto marksReach = [&](char step) {
    return waitUntil([&] {
      pollfd pipe{marks[0], POLLIN, 0};
      char got;
      while (::poll(&pipe, 1, 0) == 1 && ::read(marks[0], &got, 1) == 1) marked += got;
      return marked.find(step) != std::string::npos;
    });
  };
  const auto signalKeys = [&](bool on) { return waitUntil([&] { return ((tty.localModes() & ISIG) != 0) == on; }); };
  const int status = runPlatform(
      tty,
      [&mark](Platform& platform) {
        platform.queryDisplay();
        platform.beginLineEntry();
        // In an entry Ctrl-\ is a byte for the editor.
        if (!is(platform.readKey(), 0x1C, 0)) return 1;
        platform.endLineEntry();
        mark('e');  // the entry has ended: the key wait comes next
        // In the key wait, Ctrl-C and Ctrl-Z are bytes too.
        if (!is(platform.readKey(), 0x03, 0) || !is(platform.readKey(), 0x1A, 0)) return 2;
        mark('k');  // the key wait is over
        // Where no key is read, Ctrl-\ ends the process.
        for (;;) platform.pause(10);
      },
      [&] {
        EXPECT_TRUE(tty.readUntil("\x1b[6n"));
        tty.type("\x1b[1;1R");
        EXPECT_TRUE(signalKeys(false)) << "the entry reads the keys";
        tty.type("\x1c");
        EXPECT_TRUE(marksReach('e'));
        EXPECT_TRUE(signalKeys(false)) << "the key wait reads the keys";
        tty.type("\x03\x1a");
        EXPECT_TRUE(marksReach('k'));
        EXPECT_TRUE(signalKeys(true)) << "no key is read";
        tty.type("\x1c");
      });
  ::close(marks[0]);
  ::close(marks[1]);
  EXPECT_EQ(status, 100 + SIGQUIT);
  EXPECT_TRUE(tty.settingsAsAtStart());
}

// Keys decoded in the same burst as the one read are flushed too: the key
// wait that follows still waits.
TEST(TerminalPty, FlushDropsKeysAlreadyDecoded) {
  PtyProgram tty(80, 24);
  const int status = runPlatform(
      tty,
      [](Platform& platform) {
        platform.queryDisplay();
        if (!is(platform.readKey(), 'a', 0)) return 1;
        platform.flushKeyboard();
        if (platform.keyWaiting()) return 2;
        platform.exitProcess(0);
        return 99;
      },
      [&] {
        EXPECT_TRUE(tty.readUntil("\x1b[6n"));
        tty.type("ab");
        EXPECT_TRUE(tty.readUntil("\x1b[0 q"));
      });
  EXPECT_EQ(status, 0);
}

// The style the terminal reports at start is the style put back at the end;
// without a report, the terminal's default.
TEST(TerminalPty, CursorStyleReportedIsPutBack) {
  struct Case {
    const char* name;
    std::string reply;  // to the style question, before the position report
    std::string end;    // the give-back's style
  };
  // clang-format off
  const Case cases[] = {
      {"a steady bar reported", "\x1bP1$r6 q\x1b\\", "\x1b[6 q\x1b[?25h"},
      {"no answer", "", "\x1b[0 q\x1b[?25h"},
      {"answered without a style", "\x1bP0$r\x1b\\", "\x1b[0 q\x1b[?25h"},
  };
  // clang-format on
  for (const Case& c : cases) {
    PtyProgram tty(80, 25);
    std::string received;
    const int status = runPlatform(
        tty,
        [](Platform& platform) {
          platform.queryDisplay();
          if (platform.keyWaiting()) return 1;  // the answers are no keys
          platform.exitProcess(0);
          return 99;
        },
        [&] {
          EXPECT_TRUE(tty.readUntil("\x1b[6n")) << c.name;
          const std::string asked = tty.received();
          EXPECT_NE(asked.find("\x1bP$q q\x1b\\\x1b[6n"), std::string::npos) << c.name;
          tty.type(c.reply + "\x1b[1;1R");
          EXPECT_TRUE(tty.readUntil(c.end));
          received = tty.received();
        });
    EXPECT_EQ(status, 0) << c.name;
    EXPECT_NE(received.find(c.end), std::string::npos) << c.name << ": " << ::testing::PrintToString(received);
  }
}

// --- The whole program on a pseudo terminal ------------------------------------

using testing::PtyStreams;

// The terminal stops reading in the middle of a count (a stalled link): the
// program blocks writing to it, and SIGTERM still ends it, by that signal,
// within a fraction of a second.
TEST(ProgramOnPty, TerminalThatStopsReadingStillLetsSignalsEndIt) {
  PtyProgram tty(80, 25);
  tty.start(PtyStreams{});
  ASSERT_TRUE(tty.readUntil("BIRINCI"));
  tty.type("1\r1E9\r");
  ASSERT_TRUE(tty.readBytes(100000, 5000)) << "the count is under way";
  // Nothing read any more: the program fills the terminal's queue and then
  // blocks on output.
  ASSERT_TRUE(waitUntil([&] { return testing::processWaits(tty.pid()); }, 5000))
      << "the program blocks writing to the terminal";
  const auto sent = std::chrono::steady_clock::now();
  ASSERT_EQ(::kill(tty.pid(), SIGTERM), 0);
  const int status = tty.wait(5000);
  const auto took = std::chrono::steady_clock::now() - sent;
  EXPECT_EQ(status, 100 + SIGTERM);
  EXPECT_LT(took, std::chrono::seconds(2));
}

// A count that never ends (2^53 and up stays where it is) while far more is
// typed than the terminal's input queue holds: the quit key still ends it,
// typed after the paste, or already among the bytes queued (typed in the
// last entry, behind its Enter, where it was still a byte).
TEST(ProgramOnPty, QuitKeyGetsInAfterAPasteDuringACount) {
  struct Case {
    const char* name;
    std::string secondEntry;  // typed at the second prompt
    std::string duringCount;  // pasted once the count runs
    bool quitKeyAfter;        // then the quit key on its own
  };
  // clang-format off
  const Case cases[] = {
      {"8000 bytes pasted during the count, then Ctrl-\\", "1E17\r", std::string(8000, 'x'), true},
      {"Ctrl-\\ queued behind 3000 bytes typed after the last Enter", "1E17\r" + std::string(3000, 'x') + "\x1c", "",
       false},
  };
  // clang-format on
  for (const Case& c : cases) {
    PtyProgram tty(80, 25);
    tty.start(PtyStreams{});
    ASSERT_TRUE(tty.readUntil("BIRINCI")) << c.name;
    tty.type("1E16\r");
    ASSERT_TRUE(tty.readUntil("IKINCI")) << c.name;
    // Typed as fast as the terminal takes it, reading what the program
    // draws meanwhile.
    EXPECT_TRUE(tty.typeAll(c.secondEntry, 5000)) << c.name;
    if (!c.duringCount.empty()) {
      // Once the count is under way (it draws), the paste.
      EXPECT_TRUE(tty.readBytes(tty.received().size() + 1000, 5000)) << c.name;
      EXPECT_TRUE(tty.typeAll(c.duringCount, 5000)) << c.name << ": the terminal took the paste";
    }
    if (c.quitKeyAfter) {
      EXPECT_TRUE(tty.typeAll("\x1c", 5000)) << c.name;
    }
    EXPECT_EQ(tty.wait(3000), 100 + SIGQUIT) << c.name;
    EXPECT_TRUE(tty.settingsAsAtStart()) << c.name;
  }
}

// Stopped by SIGSTOP (which it cannot catch) while it waits in an entry; the
// shell puts its own line mode back; SIGCONT: the program takes raw mode
// again, and Enter ends the entries.
TEST(ProgramOnPty, TakesTheTerminalAgainAfterSigstop) {
  PtyProgram tty(80, 25);
  tty.start(PtyStreams{});
  ASSERT_TRUE(tty.readUntil("BIRINCI"));
  ASSERT_EQ(::kill(tty.pid(), SIGSTOP), 0);
  int stopStatus = 0;
  ASSERT_EQ(::waitpid(tty.pid(), &stopStatus, WUNTRACED), tty.pid());
  ASSERT_TRUE(WIFSTOPPED(stopStatus));
  tty.restoreInitialSettings();  // as a shell does when its job stops
  ASSERT_EQ(::kill(tty.pid(), SIGCONT), 0);
  EXPECT_TRUE(waitUntil([&] { return (tty.localModes() & ICANON) == 0; }, 2000)) << "raw mode taken again";
  tty.type("1\r");
  ASSERT_TRUE(tty.readUntil("IKINCI"));
  tty.type("3\r");
  EXPECT_TRUE(tty.readUntil("TOPLAM   : 6"));
  EXPECT_EQ(tty.wait(5000), 0);
  EXPECT_TRUE(tty.settingsAsAtStart());
}

// A storm of signals that the program handles and goes on after (SIGCONT,
// SIGWINCH) from the moment the key wait begins, sent without pause or as a
// shell's loop of kill sends them: the wait's pause still ends on time and a
// key typed during the storm ends the run. A continue draws the page anew at
// most once per update period, not at every wake of the wait: the bytes of
// the storm's first second stay within a hundred times those of the whole
// run before it (a redraw at every wake sends thousands of pages).
TEST(ProgramOnPty, KeyWaitTakesAKeyDuringASignalStorm) {
  struct Case {
    const char* name;
    int signal;
    int pauseUs;  // between two signals
  };
  const Case cases[] = {
      {"SIGCONT without pause", SIGCONT, 0},
      {"SIGCONT from a shell's loop", SIGCONT, 100},
      {"SIGWINCH without pause", SIGWINCH, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
#ifdef RANGSUM_UNDER_EMULATOR
    // Under the emulator each signal the program handles (its delivery and
    // the handler's system calls, translated) costs more than the sender's
    // loop takes to send the next one, so a storm without pause never lets
    // the wait go on; on the machine itself those cases hold.
    if (c.pauseUs == 0) continue;
#endif
    PtyProgram tty(80, 25);
    tty.start(PtyStreams{});
    ASSERT_TRUE(tty.readUntil("BIRINCI"));
    tty.type("12\x03");  // the break key: *Break* and the key wait
    ASSERT_TRUE(tty.readUntil("Hit any key to return to system"));
    const size_t before = tty.received().size();
    const pid_t program = tty.pid();
    std::atomic<bool> stop{false};
    std::thread sender([&] {
      while (!stop) {
        ::kill(program, c.signal);
        if (c.pauseUs > 0) std::this_thread::sleep_for(std::chrono::microseconds(c.pauseUs));
      }
    });
    tty.readBytes(SIZE_MAX, 1000);  // the terminal keeps reading
    const size_t stormBytes = tty.received().size() - before;
    std::thread typist([&] {
      for (int i = 0; i < 100 && !stop; ++i, pauseMs(50)) tty.type("x");
    });
    const int status = tty.wait(3000);
    stop = true;
    sender.join();
    typist.join();
    EXPECT_EQ(status, 0) << "the key ended the run while the storm went on";
    EXPECT_LE(stormBytes, 100 * before) << "the storm's first second";
    EXPECT_TRUE(tty.settingsAsAtStart());
  }
}

// A lone Esc is the Esc key once 40 ms pass without a further byte: Esc,
// then `[A` 200 ms later, erase the entry and type `[A` (within the Esc time
// they would be Up, which leaves the entry as it was).
TEST(ProgramOnPty, LoneEscIsTheEscKeyAfterItsTime) {
  const testing::ScratchDirectory scratch("rangsum-esc");
  PtyStreams streams;
  streams.stdoutPath = scratch.file("out");
  PtyProgram tty(80, 25);
  tty.start(streams);
  ASSERT_TRUE(tty.readUntil("\x1b[6n"));
  tty.type("\x1b[1;1R");  // the answer: no start-up answer is awaited any more
  tty.type("77");
  ASSERT_TRUE(tty.readUntil("77"));  // the entry's echo: the program reads the keys
  tty.type("\x1b");
  pauseMs(200);
  tty.type("[A\r");
  const std::string redo = testing::kFirstPrompt + "[A\r\n\r\nRedo from start\r\n";
  waitUntil([&] { return testing::slurp(streams.stdoutPath).size() >= redo.size(); }, 5000);
  ::kill(tty.pid(), SIGTERM);
  EXPECT_EQ(tty.wait(5000), 100 + SIGTERM);
  EXPECT_EQ(testing::slurp(streams.stdoutPath).substr(0, redo.size()), redo);
}

// SIGPIPE during a count at the terminal (standard output a pipe whose
// reader goes away, as `rangsum | head -c 100` at a shell): the run ends by
// SIGPIPE with the terminal given back, echo and canonical input on.
TEST(ProgramOnPty, SigpipeDuringACountGivesTheTerminalBack) {
  PtyStreams streams;
  streams.stdoutPipe = true;
  PtyProgram tty(80, 25);
  tty.start(streams, "1\r100000000\r");
  ASSERT_TRUE(waitUntil([&] { return tty.stdoutQueued() > 1000; }, 5000));
  tty.closeStdout();
  EXPECT_EQ(tty.wait(5000), 100 + SIGPIPE);
  EXPECT_TRUE(tty.settingsAsAtStart());
  EXPECT_NE(tty.localModes() & ECHO, 0u);
  EXPECT_NE(tty.localModes() & ICANON, 0u);
}

// The terminal hangs up during a count into a redirected standard output,
// SIGHUP ignored (nohup): the count runs to its end, and the lost terminal
// makes the status 1, not the 0 of the total.
TEST(ProgramOnPty, TerminalLostWithSighupIgnoredEndsWithOne) {
  PtyStreams streams;
  streams.stdoutPath = "/dev/null";
  streams.ignoredSignals = {SIGHUP};
  PtyProgram tty(80, 25);
  tty.start(streams, "1\r100000000\r");
  // The program's echo of the second entry (the terminal's own came before
  // the start): the count begins.
  ASSERT_TRUE(tty.readUntil("\x1b[6n"));
  ASSERT_TRUE(waitUntil(
      [&] { return tty.received().find("100000000", tty.received().find("\x1b[6n")) != std::string::npos; }, 5000));
  tty.hangUp();
  EXPECT_EQ(tty.wait(30000), 1);
}

// A slow terminal answers the start-up questions after a short run has
// ended (standard input a file) or a signal has ended it: the way out waits
// for the answer, up to a second after the questions, and drops it, so that
// nothing is left for the shell to read as typed text. A terminal that never
// answers costs the rest of that second at the end.
TEST(ProgramOnPty, LateStartUpAnswerIsDroppedOnTheWayOut) {
  const testing::ScratchDirectory scratch("rangsum-late");
  const std::string input = scratch.file("in");
  std::ofstream(input, std::ios::binary) << "1\r3\r";
  struct Case {
    const char* name;
    int signal;      // sent 100 ms after the questions; 0: none
    int answerAtMs;  // after the questions; -1: never
    int status;
  };
  const Case cases[] = {
      {"the run ends first", 0, 600, 0},
      {"SIGTERM ends it first", SIGTERM, 600, 100 + SIGTERM},
      {"SIGINT ends it first", SIGINT, 900, 100 + SIGINT},
      {"no answer at all", 0, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PtyStreams streams;
    streams.stdinPath = input;
    PtyProgram tty(80, 25);
    tty.start(streams);
    ASSERT_TRUE(tty.readUntil("\x1b[6n"));
    const auto asked = std::chrono::steady_clock::now();
    const auto at = [&](int ms) { std::this_thread::sleep_until(asked + std::chrono::milliseconds(ms)); };
    if (c.signal != 0) {
      at(100);
      ::kill(tty.pid(), c.signal);
    }
    if (c.answerAtMs >= 0) {
      at(c.answerAtMs);
      tty.type("\x1bP1$r2 q\x1b\\\x1b[1;1R");
    }
    EXPECT_EQ(tty.wait(5000), c.status);
    const auto ended = std::chrono::steady_clock::now() - asked;
    // Typed into the shell's settings the answer would be echoed, and wait
    // there as the start of the shell's next line.
    EXPECT_EQ(tty.received().find("$r2 q"), std::string::npos) << "echoed";
    EXPECT_EQ(tty.received().find("1;1R"), std::string::npos) << "echoed";
    EXPECT_EQ(tty.inputQueued(), 0) << "left for the shell";
    EXPECT_LT(ended, std::chrono::milliseconds(2000)) << "the wait is bounded";
    EXPECT_TRUE(tty.settingsAsAtStart());
  }
}

// Typed before the program starts, while the terminal is still in the
// shell's line mode (CR read as LF): the entries are taken as typed.
TEST(ProgramOnPty, KeysTypedBeforeStartKeepTheirEnter) {
  PtyProgram tty(80, 25);
  tty.start(PtyStreams{}, "1\r3\r");
  EXPECT_TRUE(tty.readUntil("TOPLAM   : 6"));
  EXPECT_EQ(tty.wait(5000), 0);
}

// --- Faults of the terminal calls, injected through the system-call seam ----

namespace faults {
// Calls of each kind so far; the first of each is interrupted (EINTR).
int tcsetattrCalls = 0, tcgetattrCalls = 0, tcgetpgrpCalls = 0, windowSizeCalls = 0, openCalls = 0;
int interruptFirst(int& calls) {
  if (calls++ > 0) return 0;
  errno = EINTR;
  return -1;
}
int tcsetattr(int descriptor, int when, const termios* settings) {
  return interruptFirst(tcsetattrCalls) != 0 ? -1 : sys::kRealCalls.tcsetattr(descriptor, when, settings);
}
int tcgetattr(int descriptor, termios* settings) {
  return interruptFirst(tcgetattrCalls) != 0 ? -1 : sys::kRealCalls.tcgetattr(descriptor, settings);
}
pid_t tcgetpgrp(int descriptor) {
  return interruptFirst(tcgetpgrpCalls) != 0 ? -1 : sys::kRealCalls.tcgetpgrp(descriptor);
}
int windowSize(int descriptor, winsize* size) {
  return interruptFirst(windowSizeCalls) != 0 ? -1 : sys::kRealCalls.windowSize(descriptor, size);
}
int open(const char* path, int flags) {
  return interruptFirst(openCalls) != 0 ? -1 : sys::kRealCalls.open(path, flags);
}
// The second settings change (the entry's) is refused.
int refuseSecond(int descriptor, int when, const termios* settings) {
  if (++tcsetattrCalls == 2) {
    errno = EINVAL;
    return -1;
  }
  return sys::kRealCalls.tcsetattr(descriptor, when, settings);
}
}  // namespace faults

bool signalKeysOn() {
  termios now{};
  sys::kRealCalls.tcgetattr(0, &now);
  return (now.c_lflag & ISIG) != 0;
}

// Every terminal call that a signal interrupts is made again: the terminal
// is opened, sized and set, the entry's settings are taken and left, and the
// settings found are put back.
TEST(TerminalFaults, InterruptedTerminalCallsAreMadeAgain) {
  PtyProgram tty(80, 25);
  const int status = runPlatform(
      tty,
      [](Platform& platform) {
        platform.queryDisplay();
        if (!signalKeysOn()) return 2;
        platform.beginLineEntry();
        if (signalKeysOn()) return 3;  // the entry reads the keyboard: ISIG off
        platform.endLineEntry();
        if (!signalKeysOn()) return 4;
        for (int calls : {faults::tcsetattrCalls, faults::tcgetattrCalls, faults::tcgetpgrpCalls,
                          faults::windowSizeCalls, faults::openCalls})
          if (calls < 2) return 5;  // interrupted once, then made again
        platform.exitProcess(7);
        return 99;  // not reached
      },
      [&] {
        EXPECT_TRUE(tty.readUntil("\x1b[6n"));
        tty.type("\x1b[1;1R");
      },
      [] {
        sys::calls.tcsetattr = faults::tcsetattr;
        sys::calls.tcgetattr = faults::tcgetattr;
        sys::calls.tcgetpgrp = faults::tcgetpgrp;
        sys::calls.windowSize = faults::windowSize;
        sys::calls.open = faults::open;
      });
  EXPECT_EQ(status, 7);
  EXPECT_TRUE(tty.settingsAsAtStart());
}

// A terminating signal that comes as a write of an update returns (after
// the terminal took the bytes, before the count of them is noted) finds the
// count true: the handler finishes the update without sending again what
// the terminal already has (a scroll sent twice would scroll twice).
namespace faults {
const char kMarker[] = "MARKED-ROW";
ssize_t signalAsTheWriteReturns(int descriptor, const void* bytes, size_t length) {
  const ssize_t written = sys::kRealCalls.write(descriptor, bytes, length);
  const std::string text(static_cast<const char*>(bytes), length);
  if (text.find(kMarker) != std::string::npos) ::raise(SIGTERM);
  return written;
}
}  // namespace faults

TEST(TerminalFaults, SignalAsAnUpdateIsWrittenSendsNoByteTwice) {
  PtyProgram tty(80, 25);
  const int status = runPlatform(
      tty,
      [](Platform& platform) {
        platform.queryDisplay();
        platform.putRun(3, 1, reinterpret_cast<const uint8_t*>(faults::kMarker), sizeof faults::kMarker - 1, 7);
        platform.pause(1);  // the update, and the signal as its write returns
        return 9;
      },
      [&] {
        EXPECT_TRUE(tty.readUntil("\x1b[6n"));
        tty.type("\x1b[1;1R");
        EXPECT_TRUE(tty.readUntil("\x1b[0 q\x1b[?25h"));  // the handler's restore, the last bytes
      },
      [] { sys::calls.write = faults::signalAsTheWriteReturns; });
  EXPECT_EQ(status, 100 + SIGTERM);
  const std::string& received = tty.received();
  const size_t first = received.find(faults::kMarker);
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(received.find(faults::kMarker, first + 1), std::string::npos) << ::testing::PrintToString(received);
}

// A settings change the terminal refuses ends the run there: the terminal
// restored, one line on standard error, exit status 1.
TEST(TerminalFaults, RefusedModeChangeEndsTheRun) {
  PtyProgram tty(80, 25);
  int errors[2];
  ASSERT_EQ(::pipe(errors), 0);
  const int status = runPlatform(
      tty,
      [](Platform& platform) {
        platform.queryDisplay();
        platform.beginLineEntry();  // refused: the run ends here
        return 9;
      },
      [&] {
        EXPECT_TRUE(tty.readUntil("\x1b[6n"));
        tty.type("\x1b[1;1R");
      },
      [&] {
        ::dup2(errors[1], 2);
        sys::calls.tcsetattr = faults::refuseSecond;
      });
  ::close(errors[1]);
  std::string line;
  char buffer[256];
  for (ssize_t got; (got = ::read(errors[0], buffer, sizeof buffer)) > 0;)
    line.append(buffer, static_cast<size_t>(got));
  ::close(errors[0]);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(line, std::string("rangsum: cannot set the terminal's mode: ") + std::strerror(EINVAL) + "\n");
  EXPECT_TRUE(tty.settingsAsAtStart());
}

// The terminal goes away, SIGHUP ignored (nohup): while the program shows
// output on it (the write fails) and while it waits for a key (the read
// ends): the run ends with status 1 instead of going on unseen or ending as
// a break.
TEST(TerminalFaults, TerminalGoneEndsTheRunWithStatusOne) {
  for (const bool waitsForAKey : {false, true}) {
    SCOPED_TRACE(waitsForAKey ? "in a key wait" : "while it shows output");
    PtyProgram tty(80, 25);
    const int status = runPlatform(
        tty,
        [waitsForAKey](Platform& platform) {
          ::signal(SIGHUP, SIG_IGN);
          platform.queryDisplay();
          if (waitsForAKey) {
            platform.readKey();
            return 8;
          }
          for (uint8_t character = 0;; ++character) {
            platform.putCell(1, 1, character, 7);
            platform.pause(1);  // brings the terminal up to date
          }
          return 9;
        },
        [&] {
          EXPECT_TRUE(tty.readUntil("\x1b[6n"));
          tty.type("\x1b[1;1R");
          EXPECT_TRUE(tty.readUntil(waitsForAKey ? "\x1b[?25h" : "\x1b[1;1H"));
          tty.hangUp();
        });
    EXPECT_EQ(status, 1);
  }
}

}  // namespace
}  // namespace rangsum
