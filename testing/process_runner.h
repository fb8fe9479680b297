// Runs the real program as a child process with standard input from a string
// and standard output captured, for whole-program tests without a terminal.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace rangsum::testing {

struct ProcessResult {
  std::string output;   // standard output
  std::string errors;   // standard error
  int exitCode = -1;    // -1 when ended by a signal
  int signal = 0;       // the signal that ended it, 0 if none
  bool stopped = false; // the test stopped it (time or output limit)
};

struct ProcessOptions {
  std::map<std::string, std::string> environment;  // added to a clean one
  int timeoutMs = 10000;
  size_t outputLimit = SIZE_MAX;  // stop the child after this many bytes
  std::string stdoutPath;         // non-empty: standard output goes to this file instead
  std::vector<std::string> arguments;  // the command line after the program's name
};

inline std::string programPath() {
  const char* path = std::getenv("RANGSUM_BINARY");
  return path != nullptr ? path : "./rangsum";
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
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
}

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

  pid_t child = fork();
  if (child == 0) {
    // No controlling terminal: the program runs as under cron or CI.
    setsid();
    dup2(in[0], 0);
    if (!options.stdoutPath.empty()) {
      int file = open(options.stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(file, 1);
    } else {
      dup2(out[1], 1);
    }
    dup2(err[1], 2);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    execProgram(path, envp.data(), argv.data());
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  signal(SIGPIPE, SIG_IGN);
  fcntl(in[1], F_SETFL, O_NONBLOCK);

  ProcessResult result;
  size_t written = 0;
  if (input.empty()) close(in[1]), in[1] = -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(options.timeoutMs);
  bool outOpen = true, errOpen = true;
  while (outOpen || errOpen) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0 || result.output.size() >= options.outputLimit) {
      result.stopped = true;
      kill(child, SIGKILL);
      break;
    }
    pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {in[1], POLLOUT, 0}};
    if (!outOpen) fds[0].fd = -1;
    if (!errOpen) fds[1].fd = -1;
    poll(fds, 3, static_cast<int>(left));
    char buffer[65536];
    if (fds[0].revents) {
      ssize_t got = read(out[0], buffer, sizeof buffer);
      if (got <= 0) outOpen = false; else result.output.append(buffer, static_cast<size_t>(got));
    }
    if (fds[1].revents) {
      ssize_t got = read(err[0], buffer, sizeof buffer);
      if (got <= 0) errOpen = false; else result.errors.append(buffer, static_cast<size_t>(got));
    }
    if (in[1] >= 0 && fds[2].revents) {
      ssize_t sent = write(in[1], input.data() + written, input.size() - written);
      if (sent > 0) written += static_cast<size_t>(sent);
      if (sent < 0 || written == input.size()) close(in[1]), in[1] = -1;
    }
  }
  if (in[1] >= 0) close(in[1]);
  close(out[0]);
  close(err[0]);
  collectExit(child, result);
  return result;
}

}  // namespace rangsum::testing
