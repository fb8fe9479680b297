// Waiting in tests: for a condition, polled (never a fixed sleep in its
// place); for a process to sleep in the system, read from /proc; and a pause
// of a fixed length where the length is itself the case (a gap longer than
// the Esc time, a continue that follows a stop this soon).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "testing/files.h"

namespace rangsum::testing {

inline void pauseMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Polls the condition every 5 ms until it holds or timeoutMs have passed;
// whether it held.
inline bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 10000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return condition();
    pauseMs(5);
  }
  return true;
}

// A process as /proc/<pid>/stat shows it: its state letter ('S' asleep in
// the system, 'T' stopped, 'Z' ended and not yet collected; '?' when there
// is no such process), its parent and the processor time it has used
// (user and system, in clock ticks).
struct ProcessStat {
  char state = '?';
  pid_t parent = 0;
  long ticks = 0;
};

inline ProcessStat processStat(pid_t pid) {
  ProcessStat found;
  const std::string stat = slurp("/proc/" + std::to_string(pid) + "/stat");
  // The command name (field 2) is in parentheses and may hold spaces or
  // parentheses itself: the fields that follow start after the last ')'.
  const size_t close = stat.rfind(')');
  if (close == std::string::npos || close + 2 >= stat.size()) return found;
  std::istringstream fields(stat.substr(close + 2));
  std::string skipped;
  fields >> found.state >> found.parent;
  for (int field = 5; field <= 13; ++field) fields >> skipped;
  long user = 0, system = 0;
  fields >> user >> system;
  found.ticks = user + system;
  return found;
}

// Whether the process sleeps in the system now (waits for input, for
// output to drain, for a pause).
inline bool processWaits(pid_t pid) { return processStat(pid).state == 'S'; }

// Waits until the process is found asleep twice in a row, 100 ms apart: one
// that runs (a count) is never asleep twice, one blocked in a write to a
// terminal that reads no more always is.
inline bool waitUntilAsleep(pid_t pid, int timeoutMs = 10000) {
  return waitUntil(
      [&] {
        if (!processWaits(pid)) return false;
        pauseMs(100);
        return processWaits(pid);
      },
      timeoutMs);
}

}  // namespace rangsum::testing
