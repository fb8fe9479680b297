// The terminal device's pure pieces, without a terminal: how a byte that the
// line discipline translated while the shell's mode was in force is read
// back as the key that was typed; and the seam's sleep, which keeps its
// deadline however often signals interrupt it.
#include "platform/posix/terminal_io.h"

#include <gtest/gtest.h>
#include <time.h>

#include <vector>

#include "platform/posix/system_calls.h"

namespace rangsum {
namespace {

TEST(TerminalIo, TypeAheadIsReadAsTyped) {
  using terminal::asTyped;
  using terminal::InputTranslation;
  struct Case {
    const char* name;
    InputTranslation translation;
    uint8_t delivered, typed;
  };
  // clang-format off
  const Case cases[] = {
      {"ICRNL: LF was Enter", {true, false, false}, '\n', '\r'},
      {"ICRNL: other bytes stay", {true, false, false}, 'a', 'a'},
      {"no translation", {false, false, false}, '\n', '\n'},
      {"INLCR alone: CR stays Enter", {false, true, false}, '\r', '\r'},
      {"ICRNL and INLCR swapped them", {true, true, false}, '\r', '\n'},
      {"ICRNL and INLCR swapped them back", {true, true, false}, '\n', '\r'},
      {"IGNCR: a CR was dropped, LF is LF", {true, false, true}, '\n', '\n'},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(asTyped(c.delivered, c.translation), c.typed) << c.name;
}

// A storm of signals interrupts the sleep again and again: it is made again
// to the same deadline on the monotonic clock, the delay after the call
// began (a sleep restarted with the time left would end later at every
// signal, by the timer's slack).
std::vector<timespec> deadlines;
int interruptedSleep(const timespec* deadline) {
  deadlines.push_back(*deadline);
  return deadlines.size() <= 1000 ? EINTR : sys::kRealCalls.sleepUntil(deadline);
}
int64_t nanoseconds(const timespec& t) { return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec; }
int64_t monotonicNow() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return nanoseconds(now);
}

TEST(SystemCalls, SleepKeepsItsDeadlineThroughSignals) {
  sys::calls.sleepUntil = interruptedSleep;
  const int64_t before = monotonicNow();
  sys::sleepMilliseconds(1250);
  const int64_t after = monotonicNow();
  sys::calls = sys::kRealCalls;
  ASSERT_EQ(deadlines.size(), 1001u);
  const int64_t deadline = nanoseconds(deadlines.front());
  for (const timespec& each : deadlines) EXPECT_EQ(nanoseconds(each), deadline);
  EXPECT_LT(deadlines.front().tv_nsec, 1000000000);
  EXPECT_GE(deadline, before + 1250000000);
  EXPECT_LE(deadline, after);  // and the real sleep waited for it
}

}  // namespace
}  // namespace rangsum
