// The system platform on a pseudo terminal that the test drives as the
// terminal: the cursor position request and its reply however it is split,
// type-ahead around it, a reply that comes too late, keyWaiting, the lone-Esc
// timeout with real reads, and the settings given back at the end.
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "platform/system_platform.h"

namespace rangsum {
namespace {

class PseudoTerminal {
 public:
  PseudoTerminal(int columns, int rows) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    ::grantpt(master_);
    ::unlockpt(master_);
    slaveName_ = ::ptsname(master_);
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    const int slave = ::open(slaveName_.c_str(), O_RDWR | O_NOCTTY);
    ::ioctl(slave, TIOCSWINSZ, &size);
    ::tcgetattr(slave, &initial_);
    ::close(slave);
  }
  ~PseudoTerminal() { ::close(master_); }

  // Runs body in a child whose controlling terminal is the slave side; its
  // exit status, or 100 + the signal that ended it.
  int run(const std::function<int(Platform&)>& body, const std::function<void()>& terminalSide) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      const rlimit noCore{0, 0};
      ::setrlimit(RLIMIT_CORE, &noCore);  // a quit signal dumps no core here
      ::setsid();
      const int slave = ::open(slaveName_.c_str(), O_RDWR);  // becomes the controlling terminal
      ::ioctl(slave, TIOCSCTTY, 0);
      ::dup2(slave, 0);
      ::dup2(slave, 1);
      ::_exit(body(systemPlatform()));
    }
    terminalSide();
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
  }

  void type(const std::string& bytes) { ssize_t ignored = ::write(master_, bytes.data(), bytes.size()); (void)ignored; }
  // Reads what the program sent until the text has come (or a second passed).
  std::string readUntil(const std::string& text) {
    auto start = std::chrono::steady_clock::now();
    while (received_.find(text) == std::string::npos &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(2)) {
      char buffer[4096];
      ::fcntl(master_, F_SETFL, O_NONBLOCK);
      const ssize_t got = ::read(master_, buffer, sizeof buffer);
      if (got > 0) {
        received_.append(buffer, static_cast<size_t>(got));
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    }
    return received_;
  }
  bool settingsAsAtStart() {
    termios now{};
    const int slave = ::open(slaveName_.c_str(), O_RDWR | O_NOCTTY);
    ::tcgetattr(slave, &now);
    ::close(slave);
    return now.c_iflag == initial_.c_iflag && now.c_oflag == initial_.c_oflag && now.c_lflag == initial_.c_lflag &&
           std::memcmp(now.c_cc, initial_.c_cc, sizeof now.c_cc) == 0;
  }

 private:
  int master_ = -1;
  std::string slaveName_;
  termios initial_{};
  std::string received_;
};

void pauseMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

bool is(const Keystroke& key, uint8_t character, uint8_t scanCode) {
  return key.character == character && key.scanCode == scanCode;
}

TEST(TerminalPty, CursorReportSplitAndTypeAheadKept) {
  PseudoTerminal tty(80, 25);
  const int status = tty.run(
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
        tty.readUntil("\x1b[6n");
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
        tty.readUntil("\x1b[0 q\x1b[?25h");
      });
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(tty.settingsAsAtStart());
}

TEST(TerminalPty, LateReplyIsNoInputAndMeansAModeSwitch) {
  PseudoTerminal tty(80, 25);
  const int status = tty.run(
      [](Platform& platform) {
        const DisplayState found = platform.queryDisplay();
        if (found.textMode) return 1;  // no answer in time: treated as a mode switch
        if (!is(platform.readKey(), 'x', 0)) return 2;  // the late reply is swallowed
        platform.exitProcess(0);
        return 99;
      },
      [&] {
        tty.readUntil("\x1b[6n");
        pauseMs(600);
        tty.type("\x1b[5;5Rx");
        tty.readUntil("\x1b[0 q");
      });
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(tty.settingsAsAtStart());
}

TEST(TerminalPty, SizeDecidesTheGeometryWithoutAsking) {
  struct Case {
    int columns, rows;
    uint8_t foundColumns, foundRows;
  };
  const Case cases[] = {{80, 24, 80, 24}, {132, 43, 132, 43}, {40, 50, 40, 50}};
  for (const Case& c : cases) {
    PseudoTerminal tty(c.columns, c.rows);
    const uint8_t wantColumns = c.foundColumns, wantRows = c.foundRows;
    const int status = tty.run(
        [wantColumns, wantRows](Platform& platform) {
          // A size that is no text mode reports itself (the console switches);
          // 40x50 is one, and is asked for the cursor, which never answers here.
          const DisplayState found = platform.queryDisplay();
          if (found.columns != wantColumns || found.rows != wantRows) return 1;
          platform.exitProcess(0);
          return 99;
        },
        [&] { tty.readUntil("\x1b[0 q"); });
    EXPECT_EQ(status, 0) << c.columns << "x" << c.rows;
  }
}

TEST(TerminalPty, SignalKeysOutsideAndInsideAnEntry) {
  PseudoTerminal tty(80, 25);
  const int status = tty.run(
      [](Platform& platform) {
        platform.queryDisplay();
        platform.beginLineEntry();
        // In an entry Ctrl-\ is a byte for the editor.
        if (!is(platform.readKey(), 0x1C, 0)) return 1;
        platform.endLineEntry();
        // Outside, Ctrl-C and Ctrl-Z are bytes; Ctrl-\ ends the process.
        if (!is(platform.readKey(), 0x03, 0) || !is(platform.readKey(), 0x1A, 0)) return 2;
        for (;;) platform.readKey();
      },
      [&] {
        tty.readUntil("\x1b[6n");
        tty.type("\x1b[1;1R");
        pauseMs(100);
        tty.type("\x1c");
        pauseMs(100);
        tty.type("\x03\x1a");
        pauseMs(100);
        tty.type("\x1c");
      });
  EXPECT_EQ(status, 100 + SIGQUIT);
  EXPECT_TRUE(tty.settingsAsAtStart());
}

}  // namespace
}  // namespace rangsum
