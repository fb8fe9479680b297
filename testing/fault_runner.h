// Runs the real program as a child process whose standard output is a pipe
// that the reader closes early, as `rangsum < in | head -c N` does, and
// classifies how a run of the program ended from the tail of its output.
#pragma once

#include <poll.h>
#include <sys/resource.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>

#include "testing/process_runner.h"

namespace rangsum::testing {

struct ClosedPipeOptions {
  size_t bytesBeforeClose = 0;  // read this many bytes of standard output, then close it
  int timeoutMs = 10000;
};

// Standard output is read up to bytesBeforeClose and then closed; standard
// error is collected until the child ends. The child starts with the default
// action of SIGPIPE, as under a shell, whatever this process has set.
inline ProcessResult runWithClosedPipe(const std::string& input, const ClosedPipeOptions& options) {
  int in[2], out[2], err[2];
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) std::abort();
  const std::string path = programPath();
  char pathVariable[] = "PATH=/usr/bin:/bin";
  char* envp[] = {pathVariable, nullptr};

  pid_t child = fork();
  if (child == 0) {
    setsid();
    signal(SIGPIPE, SIG_DFL);
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    execProgram(path, envp);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  signal(SIGPIPE, SIG_IGN);
  // The input is small: it fits into the pipe at once.
  if (!input.empty() && write(in[1], input.data(), input.size()) != static_cast<ssize_t>(input.size())) std::abort();
  close(in[1]);

  ProcessResult result;
  int outFd = out[0];
  if (options.bytesBeforeClose == 0) close(outFd), outFd = -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(options.timeoutMs);
  bool errOpen = true;
  while (errOpen || outFd >= 0) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) {
      result.stopped = true;
      kill(child, SIGKILL);
      break;
    }
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errOpen ? err[0] : -1, POLLIN, 0}};
    poll(fds, 2, static_cast<int>(left));
    char buffer[4096];
    if (outFd >= 0 && fds[0].revents) {
      const size_t want = std::min(sizeof buffer, options.bytesBeforeClose - result.output.size());
      const ssize_t got = read(outFd, buffer, want);
      if (got > 0) result.output.append(buffer, static_cast<size_t>(got));
      if (got <= 0 || result.output.size() >= options.bytesBeforeClose) close(outFd), outFd = -1;
    }
    if (errOpen && fds[1].revents) {
      const ssize_t got = read(err[0], buffer, sizeof buffer);
      if (got <= 0) errOpen = false; else result.errors.append(buffer, static_cast<size_t>(got));
    }
  }
  if (outFd >= 0) close(outFd);
  close(err[0]);
  collectExit(child, result);
  return result;
}

struct SignalOptions {
  int signal = SIGTERM;
  size_t afterBytes = 0;   // send it once standard output holds this many bytes
  bool keepStdinOpen = false;  // the input is written and standard input left open
  int timeoutMs = 10000;
};

// Runs the program on pipes and sends it a signal in the middle of the run:
// once its output has reached a size. With keepStdinOpen the program waits
// in an entry for input that does not come. The child starts with default
// signal actions and no core files.
inline ProcessResult runAndSignal(const std::string& input, const SignalOptions& options) {
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) std::abort();
  const std::string path = programPath();
  char pathVariable[] = "PATH=/usr/bin:/bin";
  char* envp[] = {pathVariable, nullptr};

  pid_t child = fork();
  if (child == 0) {
    setsid();
    for (int number : {SIGPIPE, SIGTERM, SIGHUP, SIGQUIT}) signal(number, SIG_DFL);
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    dup2(in[0], 0);
    dup2(out[1], 1);
    for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
    execProgram(path, envp);
  }
  close(in[0]);
  close(out[1]);
  signal(SIGPIPE, SIG_IGN);
  if (!input.empty() && write(in[1], input.data(), input.size()) != static_cast<ssize_t>(input.size())) std::abort();
  if (!options.keepStdinOpen) close(in[1]), in[1] = -1;

  ProcessResult result;
  bool sent = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(options.timeoutMs);
  for (;;) {
    if (!sent && result.output.size() >= options.afterBytes) {
      kill(child, options.signal);
      sent = true;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) {
      result.stopped = true;
      kill(child, SIGKILL);
      break;
    }
    pollfd descriptor{out[0], POLLIN, 0};
    poll(&descriptor, 1, static_cast<int>(left));
    char buffer[65536];
    const ssize_t got = read(out[0], buffer, sizeof buffer);
    if (got <= 0) break;
    // Past the signal only the size matters: a count writes fast.
    if (!sent || result.output.size() < (1u << 20)) result.output.append(buffer, static_cast<size_t>(got));
  }
  if (in[1] >= 0) close(in[1]);
  close(out[0]);
  collectExit(child, result);
  return result;
}

// The ways a run ends, as the last bytes of a redirected standard output
// show them.
enum class Ending { Total, Break, Overflow, InputEnded, Unknown };

inline const char* endingName(Ending ending) {
  switch (ending) {
    case Ending::Total: return "total";
    case Ending::Break: return "break";
    case Ending::Overflow: return "overflow";
    case Ending::InputEnded: return "input ended";
    case Ending::Unknown: break;
  }
  return "unknown";
}

inline bool endsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

inline Ending endingOf(std::string_view out) {
  constexpr std::string_view kErrorTail = " in module RANGSUM  at address 1F3A:";
  if (endsWith(out, "*Break*")) return Ending::Break;
  for (std::string_view offset : {"003B\r\n", "0061\r\n"}) {
    if (endsWith(out, "\r\nUnprintable error" + std::string(kErrorTail) + std::string(offset))) {
      return Ending::InputEnded;
    }
  }
  if (endsWith(out, "\r\nOverflow" + std::string(kErrorTail) + "00B8\r\n")) return Ending::Overflow;
  // The label, a printed number and one blank, on a line of its own.
  if (endsWith(out, " \r\n")) {
    const size_t start = out.rfind("\r\nTOPLAM   :");
    if (start != std::string_view::npos && start + 12 < out.size() - 3) {
      const std::string_view number = out.substr(start + 12, out.size() - 3 - (start + 12));
      if (!number.empty() && (number[0] == ' ' || number[0] == '-') &&
          number.substr(1).find_first_not_of("0123456789.ED+-") == std::string_view::npos) {
        return Ending::Total;
      }
    }
  }
  return Ending::Unknown;
}

// The exit code that goes with an ending when every write succeeded.
inline int exitCodeOf(Ending ending) {
  return ending == Ending::Overflow || ending == Ending::InputEnded ? 255 : 0;
}

}  // namespace rangsum::testing
