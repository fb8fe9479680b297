// The program's runs with the faults a shell can bring, as calls of the one
// process runner: standard output closed early by its reader, as
// `rangsum < in | head -c N` does, and a signal sent in the middle of the
// run. The ways a run ends are in run_endings.h.
#pragma once

#include <signal.h>

#include <string>

#include "testing/process_runner.h"
#include "testing/run_endings.h"

namespace rangsum::testing {

struct ClosedPipeOptions {
  size_t bytesBeforeClose = 0;  // read this many bytes of standard output, then close it
  int timeoutMs = 10000;
};

inline ProcessResult runWithClosedPipe(const std::string& input, const ClosedPipeOptions& closed) {
  ProcessOptions options;
  options.closeStdoutAfter = closed.bytesBeforeClose;
  options.timeoutMs = closed.timeoutMs;
  return runProgram(input, options);
}

struct SignalOptions {
  int signal = SIGTERM;
  size_t afterBytes = 0;       // send it once standard output holds this many bytes
  bool keepStdinOpen = false;  // the input is written and standard input left open
  int timeoutMs = 10000;
};

// With keepStdinOpen the program waits in an entry for input that does not
// come.
inline ProcessResult runAndSignal(const std::string& input, const SignalOptions& sent) {
  ProcessOptions options;
  options.signal = sent.signal;
  options.signalAfterBytes = sent.afterBytes;
  options.keepStdinOpen = sent.keepStdinOpen;
  options.timeoutMs = sent.timeoutMs;
  return runProgram(input, options);
}

}  // namespace rangsum::testing
