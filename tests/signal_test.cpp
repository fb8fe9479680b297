// Signals that end the program from outside: SIGTERM, SIGHUP and SIGQUIT in
// the middle of an entry and in the middle of a long count. The process ends
// by that signal, so that its parent sees how it ended.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "fault_runner.h"

namespace rangsum::testing {
namespace {

const std::string kFirst = "BIRINCI SAYIYI GIRIN     : ";

struct Moment {
  const char* what;
  std::string input;
  bool keepStdinOpen;
  size_t afterBytes;
};

// In an entry: the prompt is out and two digits are typed, the program waits
// for the rest. In a count: a billion values, well under way.
const Moment kMoments[] = {
    {"in an entry", "12", true, kFirst.size()},
    {"in a count", "1\r1E9\r", false, 200000},
};

TEST(SignalOnRedirectedStreams, EndsTheProcessByThatSignal) {
  for (int number : {SIGTERM, SIGHUP, SIGQUIT}) {
    for (const Moment& moment : kMoments) {
      SignalOptions options;
      options.signal = number;
      options.keepStdinOpen = moment.keepStdinOpen;
      options.afterBytes = moment.afterBytes;
      const ProcessResult result = runAndSignal(moment.input, options);
      const std::string label = std::string(strsignal(number)) + " " + moment.what;
      EXPECT_FALSE(result.stopped) << label;
      EXPECT_EQ(result.signal, number) << label;
      EXPECT_EQ(result.output.substr(0, kFirst.size()), kFirst) << label;
    }
  }
}

}  // namespace
}  // namespace rangsum::testing
