// Runs a command line in a detached tmux session of a given size on a private
// tmux server, for end-to-end tests of whole programs in a real terminal:
// type keys, wait until the screen settles or shows a text, read its rows and
// the cursor, read the exit status, and compare the terminal settings (stty
// -g, read inside the pane) before and after the command.
//
// The command runs inside a small shell wrapper in the pane:
//   stty -g > before; <command>; echo $? > status; stty -g > after; sleep
// so that the pane stays alive (and its screen as the command left it) after
// the command has ended. Every session has its own server socket and its own
// scratch directory; the destructor kills the server and removes both.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "testing/files.h"
#include "testing/process_runner.h"
#include "testing/scratch_directory.h"

namespace rangsum::testing {

class TmuxSession {
 public:
  // Is tmux installed?
  static bool available() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

  TmuxSession(int columns, int rows, const std::string& command)
      : columns_(columns), rows_(rows), directory_("rangsum-tmux") {
    static int serial = 0;
    socket_ = "rangsum-" + std::to_string(::getpid()) + "-" + std::to_string(++serial);
    // The wrapper survives the terminal's quit and interrupt keys (a trap,
    // unlike an ignored signal, is not inherited by the command).
    const std::string wrapper = "trap : INT QUIT; ulimit -c 0; stty -g > " + file("before") + "; " + command +
                                "; echo $? > " + file("status.tmp") + "; stty -g > " + file("after") + "; mv " +
                                file("status.tmp") + " " + file("status") + "; exec sleep 100000";
    tmux({"set-option", "-g", "status", "off", ";", "set-option", "-g", "default-shell", "/bin/sh", ";", "new-session",
          "-d", "-s", "test", "-x", std::to_string(columns), "-y", std::to_string(rows), wrapper});
  }
  ~TmuxSession() { tmux({"kill-server"}); }
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  int columns() const { return columns_; }
  int rows() const { return rows_; }

  // Resizes the terminal (the command gets SIGWINCH).
  void resize(int columns, int rows) {
    columns_ = columns;
    rows_ = rows;
    tmux({"resize-window", "-t", "test", "-x", std::to_string(columns), "-y", std::to_string(rows)});
  }

  // Keys by tmux's names ("Left", "C-c", "F1", "Escape") or literal text.
  void sendKeys(const std::vector<std::string>& keys) {
    std::vector<std::string> args{"send-keys", "-t", "test"};
    args.insert(args.end(), keys.begin(), keys.end());
    tmux(args);
  }
  void sendText(const std::string& text) { tmux({"send-keys", "-t", "test", "-l", text}); }

  // The screen's rows, trailing blanks removed (row 1 first).
  std::vector<std::string> screen() {
    std::vector<std::string> lines;
    std::istringstream in(tmux({"capture-pane", "-p", "-t", "test"}));
    for (std::string line; std::getline(in, line);) {
      while (!line.empty() && line.back() == ' ') line.pop_back();
      lines.push_back(line);
    }
    lines.resize(static_cast<size_t>(rows_));
    return lines;
  }
  std::string screenText() {
    std::string all;
    for (const std::string& line : screen()) all += line + "\n";
    return all;
  }

  // The cursor cell (1-based) and whether the cursor is shown.
  struct Cursor {
    int row = 0, column = 0;
    bool visible = false;
  };
  Cursor cursor() {
    std::istringstream in(tmux({"display-message", "-p", "-t", "test", "#{cursor_y} #{cursor_x} #{cursor_flag}"}));
    Cursor c;
    int visible = 0;
    in >> c.row >> c.column >> visible;
    ++c.row;
    ++c.column;
    c.visible = visible != 0;
    return c;
  }

  // Waits until the screen and the cursor stay the same for quietMs.
  bool waitSettled(int quietMs = 200, int timeoutMs = 10000) {
    std::string last;
    auto since = now();
    for (auto start = now(); elapsed(start) < timeoutMs; sleep(20)) {
      const Cursor c = cursor();
      const std::string state = screenText() + std::to_string(c.row) + "," + std::to_string(c.column);
      if (state != last) {
        last = state;
        since = now();
      } else if (elapsed(since) >= quietMs) {
        return true;
      }
    }
    return false;
  }
  // Waits until the screen shows the text somewhere.
  bool waitForText(const std::string& text, int timeoutMs = 10000) {
    for (auto start = now(); elapsed(start) < timeoutMs; sleep(20))
      if (screenText().find(text) != std::string::npos) return true;
    return false;
  }

  // Waits until the screen, as text, satisfies the condition.
  template <typename Condition>
  bool waitUntil(Condition shows, int timeoutMs = 10000) {
    for (auto start = now(); elapsed(start) < timeoutMs; sleep(20))
      if (shows(screenText())) return true;
    return false;
  }

  // Waits for the command to end; its exit status as the shell reports it
  // (128 + n after signal n), or -1 when it did not end in time.
  int waitForExit(int timeoutMs = 10000) {
    for (auto start = now(); elapsed(start) < timeoutMs; sleep(20)) {
      std::ifstream in(file("status"));
      int status = -1;
      if (in >> status) return status;
    }
    return -1;
  }
  // Answers the program's key wait ("Hit any key to return to system"): a key
  // typed during the wait's pause is thrown away, so the key is typed again
  // every 250 ms until the command ends. Its exit status, or -1 when it has
  // not ended after 20 keys.
  int answerKeyWait(const std::string& key = "x") {
    for (int tries = 0; tries < 20; ++tries) {
      const int status = waitForExit(250);
      if (status != -1) return status;
      sendKeys({key});
    }
    return waitForExit(250);
  }
  std::string sttyBefore() { return slurp(file("before")); }
  std::string sttyAfter() { return slurp(file("after")); }

  // The command's process (the child of the pane's shell), 0 when not found.
  pid_t commandPid() {
    std::istringstream in(tmux({"display-message", "-p", "-t", "test", "#{pane_pid}"}));
    pid_t shell = 0;
    in >> shell;
    return childProcessOf(shell);
  }
  // The tmux server's process: stopping it (SIGSTOP) makes a terminal that
  // no longer reads its output.
  pid_t serverPid() {
    std::istringstream in(tmux({"display-message", "-p", "-t", "test", "#{pid}"}));
    pid_t server = 0;
    in >> server;
    return server;
  }
  bool signalCommand(int signal) {
    const pid_t pid = commandPid();
    return pid > 0 && ::kill(pid, signal) == 0;
  }

 private:
  static std::chrono::steady_clock::time_point now() { return std::chrono::steady_clock::now(); }
  static long elapsed(std::chrono::steady_clock::time_point since) {
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(now() - since).count());
  }
  static void sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
  static std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
  }
  std::string file(const std::string& name) const { return directory_.file(name); }

  // Runs one tmux command line on the private server; its standard output.
  std::string tmux(const std::vector<std::string>& args) {
    std::string line = "tmux -u -L " + socket_ + " -f /dev/null";
    for (const std::string& a : args) {
      line += ' ';
      line += a == ";" ? std::string("\\;") : quote(a);
    }
    line += " 2>/dev/null";
    std::string output;
    if (FILE* pipe = ::popen(line.c_str(), "r")) {
      char buffer[4096];
      size_t got;
      while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
      ::pclose(pipe);
    }
    return output;
  }

  int columns_, rows_;
  std::string socket_;
  ScratchDirectory directory_;
};

// A test that needs tmux: skipped where it is not installed. Parameterised
// tests add ::testing::WithParamInterface<T>.
class TmuxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  }
};

}  // namespace rangsum::testing
