// Runs the real program as a child process for whole-program tests without a
// terminal: standard input from a string, standard output and standard error
// captured. The options make the same run the faults a user's shell can
// bring: standard output closed early by its reader (`| head -c N`), a
// signal sent in the middle of the run, standard input left open.
//
// Also here: waiting for a child with a time limit (waitForChild), running a
// body of the test's own in a child without a terminal (runInChild), and
// finding a process by its parent, for tests that start the program through
// a shell.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "testing/files.h"
#include "testing/wait.h"

namespace rangsum::testing {

struct ProcessResult {
  std::string output;       // standard output
  std::string errors;       // standard error
  int exitCode = -1;        // -1 when ended by a signal
  int signal = 0;           // the signal that ended it, 0 if none
  bool coreDumped = false;  // it left a core file (WCOREDUMP)
  bool stopped = false;     // the test stopped it (time or output limit)
};

struct ProcessOptions {
  std::map<std::string, std::string> environment;  // added to a clean one
  int timeoutMs = 10000;
  size_t outputLimit = SIZE_MAX;       // stop the child after this many bytes
  std::string stdoutPath;              // non-empty: standard output goes to this file instead
  std::vector<std::string> arguments;  // the command line after the program's name
  // Read this many bytes of standard output, then close it (0: closed before
  // the program writes anything); standard error is read to the end.
  std::optional<size_t> closeStdoutAfter;
  // Sent once standard output holds signalAfterBytes (and, with
  // signalWhenWaiting, the program waits: processWaits); 0 = none.
  int signal = 0;
  size_t signalAfterBytes = 0;
  bool signalWhenWaiting = false;
  // Microseconds between the condition and the signal, so that a signal
  // lands at a point of the program's work that its output does not mark.
  int signalDelayUs = 0;
  bool keepStdinOpen = false;  // the input is written and standard input left open
  // Written once standard output holds laterInputAfterBytes and the program
  // waits, after the signal if one is sent; standard input is closed after
  // it unless keepStdinOpen.
  std::string laterInput;
  size_t laterInputAfterBytes = 0;
  // Standard input non-blocking, as a parent can leave it.
  bool nonBlockingStdin = false;
  // A limit on the size of files the program writes, in bytes; 0: none.
  long fileSizeLimit = 0;
  // Not -1: standard input is this descriptor of the test's (a file whose
  // offset the test reads after the run) instead of the input string.
  int stdinDescriptor = -1;
  // Ignored in the child before the program starts, as a parent leaves them
  // (`trap '' INT`, nohup).
  std::vector<int> ignoredSignals;
  // A process group of its own in this session (setpgid) instead of a session
  // of its own: a group that is not orphaned, so that a stop signal stops it.
  bool ownProcessGroup = false;
  // Core files as large as they come, written in this directory (empty:
  // none, in the test's directory).
  std::string coreDirectory;
};

// The program under test: $RANGSUM_BINARY (ctest sets it), else ./rangsum.
// A test program run by hand without it, away from a built program, would
// see every run fail with empty output; it says once what is missing.
inline std::string programPath() {
  const char* path = std::getenv("RANGSUM_BINARY");
  if (path != nullptr) return path;
  static const bool hinted = [] {
    if (access("./rangsum", X_OK) != 0) {
      static constexpr char kHint[] =
          "RANGSUM_BINARY is not set and there is no ./rangsum: run this test program with "
          "RANGSUM_BINARY=<build directory>/rangsum (ctest sets it)\n";
      const ssize_t ignored = write(2, kHint, sizeof kHint - 1);
      (void)ignored;
    }
    return true;
  }();
  (void)hinted;
  return "./rangsum";
}

// In the child: becomes the program, or ends with 127 when it cannot. argv,
// when given, is the whole command line (built before the fork), else the
// program's name alone.
[[noreturn]] inline void execProgram(const std::string& path, char* const envp[], char* const* argv = nullptr) {
  char* nameOnly[] = {const_cast<char*>(path.c_str()), nullptr};
  execve(path.c_str(), argv != nullptr ? argv : nameOnly, envp);
  _exit(127);
}

// Waits for the child and notes how it ended.
inline void collectExit(pid_t child, ProcessResult& result) {
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
    result.coreDumped = WCOREDUMP(status);
  }
}

// How a child that a test started itself ended (waitForChild).
struct ChildEnding {
  int exitCode = -1;      // -1: ended by a signal, stopped or not in time
  int signal = 0;         // the signal that ended it
  bool stopped = false;   // stopped (job control) instead of ending; then killed
  bool timedOut = false;  // still running at the deadline; then killed
};

// Waits up to timeoutMs for the child to end (or, with reportStops, to
// stop); a child still running at the deadline, or stopped, is killed and
// collected.
inline ChildEnding waitForChild(pid_t pid, int timeoutMs, bool reportStops = false) {
  ChildEnding ending;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG | (reportStops ? WUNTRACED : 0)) == pid) {
      if (WIFSTOPPED(status)) {
        ending.stopped = true;
        break;
      }
      if (WIFEXITED(status)) ending.exitCode = WEXITSTATUS(status);
      if (WIFSIGNALED(status)) ending.signal = WTERMSIG(status);
      return ending;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      ending.timedOut = true;
      break;
    }
    poll(nullptr, 0, 5);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return ending;
}

// Where the streams of a body run in a child (runInChild) go, and how long
// it may take.
struct ChildSetup {
  int stdinFd = -1;   // standard input from this descriptor of the test's; -1: the test's own
  int stdoutFd = -1;  // standard output into this descriptor; -1: captured
  int timeoutMs = 10000;
};

// How the body ended, and what it wrote to standard output (when captured)
// and standard error.
struct ChildRun {
  ChildEnding ending;
  std::string output;
  std::string errors;
};

// Runs body in a child process in a session of its own (no controlling
// terminal, as under cron or CI), which ends with body's result (or where
// body ends it: exit, exec, a signal). Its standard streams are captured
// until it ends; a child still running after setup.timeoutMs is killed
// (ending.timedOut).
inline ChildRun runInChild(const std::function<int()>& body, const ChildSetup& setup = {}) {
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) std::abort();
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    if (setup.stdinFd >= 0) dup2(setup.stdinFd, 0);
    dup2(setup.stdoutFd >= 0 ? setup.stdoutFd : out[1], 1);
    dup2(err[1], 2);
    for (int fd : {out[0], out[1], err[0], err[1]}) close(fd);
    _exit(body());
  }
  close(out[1]);
  close(err[1]);
  ChildRun run;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(setup.timeoutMs);
  pollfd streams[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* captured[2] = {&run.output, &run.errors};
  while (streams[0].fd >= 0 || streams[1].fd >= 0) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0 || poll(streams, 2, static_cast<int>(left)) <= 0) break;
    for (int i = 0; i < 2; ++i) {
      if (streams[i].fd < 0 || streams[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t got = read(streams[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        captured[i]->append(buffer, static_cast<size_t>(got));
      } else {
        close(streams[i].fd);
        streams[i].fd = -1;
      }
    }
  }
  for (const pollfd& stream : streams)
    if (stream.fd >= 0) close(stream.fd);
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
  run.ending = waitForChild(pid, static_cast<int>(std::max<long long>(left, 0)));
  return run;
}

namespace detail {

// In the child: no controlling terminal (the program runs as under cron or
// CI), the signal actions a shell gives a command, no core files.
[[noreturn]] inline void startChild(const ProcessOptions& options, const int (&in)[2], const int (&out)[2],
                                    const int (&err)[2], const std::string& path, char* const envp[],
                                    char* const* argv) {
  if (options.ownProcessGroup)
    setpgid(0, 0);
  else
    setsid();
  for (int number : {SIGPIPE, SIGTERM, SIGHUP, SIGQUIT, SIGINT, SIGTSTP}) ::signal(number, SIG_DFL);
  for (int number : options.ignoredSignals) ::signal(number, SIG_IGN);
  if (options.fileSizeLimit > 0) {
    const rlimit fileSize{static_cast<rlim_t>(options.fileSizeLimit), static_cast<rlim_t>(options.fileSizeLimit)};
    setrlimit(RLIMIT_FSIZE, &fileSize);
  }
  rlimit core{0, 0};
  if (!options.coreDirectory.empty() && chdir(options.coreDirectory.c_str()) == 0 && getrlimit(RLIMIT_CORE, &core) == 0)
    core.rlim_cur = core.rlim_max;
  setrlimit(RLIMIT_CORE, &core);
  if (options.stdinDescriptor >= 0) {
    dup2(options.stdinDescriptor, 0);
  } else {
    dup2(in[0], 0);
  }
  if (options.nonBlockingStdin) fcntl(0, F_SETFL, O_NONBLOCK);
  if (!options.stdoutPath.empty()) {
    int file = open(options.stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(file, 1);
  } else {
    dup2(out[1], 1);
  }
  dup2(err[1], 2);
  for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
  execProgram(path, envp, argv);
}

inline void closeOnce(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

}  // namespace detail

inline ProcessResult runProgram(const std::string& input, const ProcessOptions& options = {}) {
  int in[2], out[2], err[2];
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) std::abort();
  const std::string path = programPath();
  std::vector<std::string> environment = {"PATH=/usr/bin:/bin", "LANG=C.UTF-8"};
  for (const auto& [name, value] : options.environment) environment.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (auto& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::vector<char*> argv = {const_cast<char*>(path.c_str())};
  for (const std::string& argument : options.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  const pid_t child = fork();
  if (child == 0) detail::startChild(options, in, out, err, path, envp.data(), argv.data());
  close(in[0]);
  close(out[1]);
  close(err[1]);
  signal(SIGPIPE, SIG_IGN);
  fcntl(in[1], F_SETFL, O_NONBLOCK);

  ProcessResult result;
  int inFd = in[1], outFd = out[0], errFd = err[0];
  const size_t closeAfter = options.closeStdoutAfter.value_or(SIZE_MAX);
  if (closeAfter == 0) detail::closeOnce(outFd);
  std::string sent = input;  // what goes to standard input: the later input joins once due
  bool laterDue = options.laterInput.empty();
  if (sent.empty() && laterDue && !options.keepStdinOpen) detail::closeOnce(inFd);
  size_t written = 0;
  bool signalSent = options.signal == 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(options.timeoutMs);
  while (outFd >= 0 || errFd >= 0) {
    // Waiting for the program to wait: looked at again every 5 ms.
    bool watching = false;
    if (!signalSent && result.output.size() >= options.signalAfterBytes) {
      if (!options.signalWhenWaiting || processWaits(child)) {
        if (options.signalDelayUs > 0) std::this_thread::sleep_for(std::chrono::microseconds(options.signalDelayUs));
        kill(child, options.signal);
        signalSent = true;
      } else {
        watching = true;
      }
    }
    if (signalSent && !laterDue && result.output.size() >= options.laterInputAfterBytes) {
      if (processWaits(child)) {
        sent += options.laterInput;
        laterDue = true;
      } else {
        watching = true;
      }
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0 || result.output.size() >= options.outputLimit) {
      result.stopped = true;
      kill(child, SIGKILL);
      break;
    }
    const bool sending = inFd >= 0 && written < sent.size();
    pollfd fds[3] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}, {sending ? inFd : -1, POLLOUT, 0}};
    poll(fds, 3, watching ? static_cast<int>(std::min<decltype(left)>(5, left)) : static_cast<int>(left));
    char buffer[65536];
    if (outFd >= 0 && fds[0].revents) {
      const size_t want = std::min(sizeof buffer, closeAfter - result.output.size());
      const ssize_t got = read(outFd, buffer, want);
      // Once a signal is sent only the size matters: a count writes fast.
      const bool enough = options.signal != 0 && signalSent && result.output.size() >= (1u << 20);
      if (got > 0 && !enough) result.output.append(buffer, static_cast<size_t>(got));
      if (got <= 0 || result.output.size() >= closeAfter) detail::closeOnce(outFd);
    }
    if (errFd >= 0 && fds[1].revents) {
      const ssize_t got = read(errFd, buffer, sizeof buffer);
      if (got <= 0)
        detail::closeOnce(errFd);
      else
        result.errors.append(buffer, static_cast<size_t>(got));
    }
    if (sending && fds[2].revents) {
      const ssize_t count = write(inFd, sent.data() + written, sent.size() - written);
      if (count > 0) written += static_cast<size_t>(count);
      if (count < 0 || (written == sent.size() && laterDue && !options.keepStdinOpen)) detail::closeOnce(inFd);
    }
  }
  detail::closeOnce(inFd);
  detail::closeOnce(outFd);
  detail::closeOnce(errFd);
  collectExit(child, result);
  return result;
}

// The process whose parent is `parent` (the newest, when there are several),
// read from /proc; 0 when there is none.
inline pid_t childProcessOf(pid_t parent) {
  if (parent <= 1) return 0;
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return 0;
  pid_t found = 0;
  while (dirent* entry = ::readdir(proc)) {
    const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
    if (pid > found && processStat(pid).parent == parent) found = pid;
  }
  ::closedir(proc);
  return found;
}

}  // namespace rangsum::testing
