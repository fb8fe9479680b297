// The real program on a pseudo terminal of a given size that the test plays
// as the user's terminal: the program's controlling terminal is the slave
// side, and each standard stream is the terminal, a file, or (standard
// input) a pipe the test fills. Bytes can be typed before the program starts
// (queued by the line discipline in the terminal's own settings) and while it
// runs; everything the program sends to the terminal is recorded. In place
// of the program, a body of the test's can run in the child on the same
// terminal (runOnTerminal), to drive a platform's calls one by one.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "testing/process_runner.h"

namespace rangsum::testing {

struct PtyStreams {
  // Empty: the terminal. Otherwise a file opened for the stream (standard
  // input reads it, standard output is created or truncated).
  std::string stdinPath;
  std::string stdoutPath;
  // Standard input is a pipe instead, holding these bytes (closed after them
  // unless keepStdinOpen); written by the test while the program runs.
  bool stdinPipe = false;
  std::string stdinBytes;
  bool keepStdinOpen = false;
  // The test keeps the pipe's reading end too, to read what the program left.
  bool keepStdinReadEnd = false;
  // Standard output is a pipe whose reading end the test holds and reads
  // only when it asks (a reader that has stopped).
  bool stdoutPipe = false;
  std::vector<std::string> arguments;
  // Ignored before the program starts, as a parent leaves them (nohup).
  std::vector<int> ignoredSignals;
  // The program runs as the foreground job of a shell with job control: the
  // child is the session leader (the shell), the program a process group of
  // its own that a stop signal stops (a session leader's group is orphaned
  // and drops it). The child then ends as the program does, or with 99 as
  // soon as the program stops. pid() is the shell's; the program is its
  // child.
  bool foregroundJob = false;
};

class PtyProgram {
 public:
  PtyProgram(int columns, int rows) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) std::abort();
    slaveName_ = ::ptsname(master_);
    slave_ = ::open(slaveName_.c_str(), O_RDWR | O_NOCTTY);  // kept open: the terminal outlives the child
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    ::ioctl(slave_, TIOCSWINSZ, &size);
    ::tcgetattr(slave_, &initial_);
    ::fcntl(master_, F_SETFL, O_NONBLOCK);
  }
  ~PtyProgram() {
    if (child_ > 0 && status_ == kRunning) {
      ::kill(child_, SIGKILL);
      ::waitpid(child_, nullptr, 0);
    }
    for (int fd : {stdinWrite_, stdinRead_, stdoutRead_})
      if (fd >= 0) ::close(fd);
    ::close(slave_);
    if (master_ >= 0) ::close(master_);
  }
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  // Starts the program; typedBefore is queued on the terminal first.
  void start(const PtyStreams& streams, const std::string& typedBefore = "") {
    const std::string path = programPath();
    std::vector<char*> argv = {const_cast<char*>(path.c_str())};
    for (const std::string& argument : streams.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    char pathVariable[] = "PATH=/usr/bin:/bin";
    char language[] = "LANG=C.UTF-8";
    char* envp[] = {pathVariable, language, nullptr};
    int input[2] = {-1, -1};
    if (streams.stdinPipe && ::pipe(input) != 0) std::abort();
    int output[2] = {-1, -1};
    if (streams.stdoutPipe && ::pipe(output) != 0) std::abort();
    if (!typedBefore.empty()) type(typedBefore);
    child_ = ::fork();
    if (child_ == 0) {
      const rlimit noCore{0, 0};
      ::setrlimit(RLIMIT_CORE, &noCore);
      ::setsid();
      const int terminal = ::open(slaveName_.c_str(), O_RDWR);  // becomes the controlling terminal
      ::ioctl(terminal, TIOCSCTTY, 0);
      int in = terminal, out = terminal;
      if (streams.stdinPipe) in = input[0];
      if (!streams.stdinPath.empty()) in = ::open(streams.stdinPath.c_str(), O_RDONLY);
      if (!streams.stdoutPath.empty()) out = ::open(streams.stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (streams.stdoutPipe) out = output[1];
      ::dup2(in, 0);
      ::dup2(out, 1);
      ::dup2(terminal, 2);
      for (int fd = 3; fd < 64; ++fd) ::close(fd);
      for (int number : streams.ignoredSignals) ::signal(number, SIG_IGN);
      if (streams.foregroundJob) runAsForegroundJob();
      execProgram(path, envp, argv.data());
    }
    if (streams.stdoutPipe) {
      ::close(output[1]);
      stdoutRead_ = output[0];
      ::fcntl(stdoutRead_, F_SETFL, O_NONBLOCK);
    }
    if (streams.stdinPipe) {
      if (streams.keepStdinReadEnd) {
        stdinRead_ = input[0];
        ::fcntl(stdinRead_, F_SETFL, O_NONBLOCK);
      } else {
        ::close(input[0]);
      }
      stdinWrite_ = input[1];
      ::signal(SIGPIPE, SIG_IGN);
      feedStdin(streams.stdinBytes);
      if (!streams.keepStdinOpen) closeStdin();
    }
  }

  // Runs body in a child instead of the program, with this terminal as its
  // controlling terminal, standard input and standard output (standard
  // error stays the test's); beforeBody runs in the child first. Meanwhile
  // terminalSide plays the terminal here; then the child is waited for as
  // wait() does. Its exit status (body's result), or 100 + the signal that
  // ended it; -1 when it did not end within timeoutMs (it is killed then).
  int runOnTerminal(const std::function<int()>& body, const std::function<void()>& terminalSide,
                    const std::function<void()>& beforeBody = {}, int timeoutMs = 10000) {
    child_ = ::fork();
    if (child_ == 0) {
      const rlimit noCore{0, 0};
      ::setrlimit(RLIMIT_CORE, &noCore);  // a quit signal dumps no core here
      ::setsid();
      const int terminal = ::open(slaveName_.c_str(), O_RDWR);  // becomes the controlling terminal
      ::ioctl(terminal, TIOCSCTTY, 0);
      ::dup2(terminal, 0);
      ::dup2(terminal, 1);
      ::close(master_);  // only the test side holds the terminal's other end
      if (beforeBody) beforeBody();
      ::_exit(body());
    }
    terminalSide();
    return wait(timeoutMs);
  }

  // More bytes into the standard input pipe (blocking until taken).
  void feedStdin(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t sent = ::write(stdinWrite_, bytes.data() + done, bytes.size() - done);
      if (sent <= 0) return;
      done += static_cast<size_t>(sent);
    }
  }
  void closeStdin() {
    if (stdinWrite_ >= 0) ::close(stdinWrite_);
    stdinWrite_ = -1;
  }

  // What is left in the standard input pipe (keepStdinReadEnd).
  std::string restOfStdin() {
    std::string rest;
    char buffer[4096];
    ssize_t got;
    while (stdinRead_ >= 0 && (got = ::read(stdinRead_, buffer, sizeof buffer)) > 0)
      rest.append(buffer, static_cast<size_t>(got));
    return rest;
  }
  // The reader of the standard output pipe goes away (stdoutPipe).
  void closeStdout() {
    if (stdoutRead_ >= 0) ::close(stdoutRead_);
    stdoutRead_ = -1;
  }
  // The terminal hangs up, as when its window closes: the test's side of it
  // is closed (what the program sent so far stays recorded).
  void hangUp() {
    drain();
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }
  // Bytes typed at the terminal that nobody has read (what the shell would
  // read next).
  int inputQueued() const {
    int queued = 0;
    ::ioctl(slave_, FIONREAD, &queued);
    return queued;
  }
  // Bytes waiting in the standard output pipe (stdoutPipe), unread.
  int stdoutQueued() const {
    int queued = 0;
    ::ioctl(stdoutRead_, FIONREAD, &queued);
    return queued;
  }

  // Types all the bytes while the program runs, as fast as the terminal's
  // input queue takes them; false when it took not all within timeoutMs.
  bool typeAll(const std::string& bytes, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t sent = ::write(master_, bytes.data() + done, bytes.size() - done);
      if (sent > 0) {
        done += static_cast<size_t>(sent);
        continue;
      }
      if (std::chrono::steady_clock::now() > deadline) return false;
      drain();
      pollfd descriptor{master_, POLLOUT, 0};
      ::poll(&descriptor, 1, 10);
    }
    return true;
  }

  // Bytes typed at the terminal (before the start: queued in its settings).
  void type(const std::string& bytes) {
    const ssize_t ignored = ::write(master_, bytes.data(), bytes.size());
    (void)ignored;
    // Until the line discipline has taken them.
    for (int i = 0; i < 400; ++i) {
      int queued = 0;
      if (::ioctl(slave_, FIONREAD, &queued) == 0 && queued >= static_cast<int>(bytes.size())) break;
      if (child_ > 0) break;  // a running program may already read them
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  // Reads what the program sent until text has come; false when it has not
  // within timeoutMs (or the program ended without it).
  bool readUntil(const std::string& text, int timeoutMs = 5000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      drain();
      if (received_.find(text) != std::string::npos) return true;
      if (std::chrono::steady_clock::now() > deadline || ended()) return received_.find(text) != std::string::npos;
      pollfd descriptor{master_, POLLIN, 0};
      ::poll(&descriptor, 1, 10);
    }
  }

  // Reads until the program has sent count bytes in all; false when it has
  // not within timeoutMs (or the program ended first).
  bool readBytes(size_t count, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      drain();
      if (received_.size() >= count) return true;
      if (std::chrono::steady_clock::now() > deadline || ended()) return received_.size() >= count;
      pollfd descriptor{master_, POLLIN, 0};
      ::poll(&descriptor, 1, 10);
    }
  }

  // The exit status, or 100 + the signal; -1 when it did not end within
  // timeoutMs (it is killed then). What it sends meanwhile is recorded.
  int wait(int timeoutMs = 10000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!ended()) {
      if (std::chrono::steady_clock::now() > deadline) {
        ::kill(child_, SIGKILL);
        ::waitpid(child_, nullptr, 0);
        status_ = -1;
        break;
      }
      pollfd descriptor{master_, POLLIN, 0};
      ::poll(&descriptor, 1, 10);
      drain();
    }
    drain();
    return status_;
  }

  pid_t pid() const { return child_; }
  const std::string& received() {
    drain();
    return received_;
  }
  // The terminal's settings are those found before the run.
  bool settingsAsAtStart() const {
    termios now{};
    ::tcgetattr(slave_, &now);
    return now.c_iflag == initial_.c_iflag && now.c_oflag == initial_.c_oflag && now.c_lflag == initial_.c_lflag &&
           now.c_cflag == initial_.c_cflag && std::memcmp(now.c_cc, initial_.c_cc, sizeof now.c_cc) == 0;
  }
  // The settings found before the run put back, as a shell does when its
  // job stops.
  void restoreInitialSettings() { ::tcsetattr(slave_, TCSANOW, &initial_); }
  // The local modes now (to see raw mode taken during a run).
  tcflag_t localModes() const {
    termios now{};
    ::tcgetattr(slave_, &now);
    return now.c_lflag;
  }

 private:
  static constexpr int kRunning = -2;
  // In the child, the shell's part: returns in the job, which is to become
  // the program once it is the terminal's foreground group.
  static void runAsForegroundJob() {
    const pid_t job = ::fork();
    if (job == 0) {
      ::setpgid(0, 0);
      while (::tcgetpgrp(0) != ::getpgrp()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      return;
    }
    ::setpgid(job, job);
    ::signal(SIGTTOU, SIG_IGN);
    ::tcsetpgrp(0, job);
    int status = 0;
    ::waitpid(job, &status, WUNTRACED);
    if (WIFSTOPPED(status)) ::_exit(99);
    ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status));
  }
  bool ended() {
    if (status_ != kRunning) return true;
    int status = 0;
    if (::waitpid(child_, &status, WNOHANG) != child_) return false;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
    return true;
  }
  void drain() {
    char buffer[4096];
    for (;;) {
      const ssize_t got = ::read(master_, buffer, sizeof buffer);
      if (got <= 0) return;
      received_.append(buffer, static_cast<size_t>(got));
    }
  }

  int master_ = -1;
  int slave_ = -1;
  int stdinWrite_ = -1;
  int stdinRead_ = -1;
  int stdoutRead_ = -1;
  pid_t child_ = -1;
  int status_ = kRunning;
  std::string slaveName_;
  termios initial_{};
  std::string received_;
};

}  // namespace rangsum::testing
