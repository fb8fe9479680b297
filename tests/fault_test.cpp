// The real program under faults of its standard streams: an output device
// that is full, an output pipe whose reader goes away, input that stops in
// the middle of an entry, and input of arbitrary bytes.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <random>
#include <string>

#include "testing/fault_runner.h"
#include "testing/process_runner.h"
#include "testing/prompts.h"

namespace rangsum::testing {
namespace {

const std::string kFullDeviceLine = "rangsum: write error on standard output: No space left on device\n";
const std::string kInputEndedLine =
    "rangsum: standard input ended during an entry (an entry ends with a carriage return, 0Dh; line feeds are "
    "ignored)\n";

std::string show(const std::string& bytes) { return ::testing::PrintToString(bytes); }

// The first write to a full device fails and ends the run there, whatever
// the input would have led to (a count that never ends among them): exit
// code 1 and one line on standard error. (Where that write is the last
// flush of a run-time error, the error's 255 stays: the overflow of the
// total, whose status depends on whether the platform wrote before it, is
// pinned in process_test.cpp, AWriteErrorInTheErrorLineKeepsStatus255.)
TEST(FullOutputDevice, FirstFailedWriteEndsTheRun) {
  struct Case {
    const char* what;
    std::string input;
  };
  // clang-format off
  const Case cases[] = {
      {"orderly end", "1\r3\r"},
      {"break key", "12\x03"},
      {"input ended in an entry", "1\r"},
      {"a count that never ends", "9007199254740992\r9007199254740994\r"},
  };
  // clang-format on
  for (const Case& c : cases) {
    ProcessOptions options;
    options.stdoutPath = "/dev/full";
    options.timeoutMs = 5000;
    const ProcessResult result = runProgram(c.input, options);
    EXPECT_FALSE(result.stopped) << c.what;
    EXPECT_EQ(result.signal, 0) << c.what;
    EXPECT_EQ(result.exitCode, 1) << c.what;
    EXPECT_EQ(result.errors, kFullDeviceLine) << c.what;
  }
}

// `rangsum < in | head -c N`: once the reader has gone the program stops at
// its next write, as other programs do: by SIGPIPE, without a word; with
// SIGPIPE ignored by its parent, by the failed write (EPIPE): exit code 1
// and the one line. A reader that reads to the end loses nothing.
TEST(ClosedOutputPipe, ReaderGoneEndsTheRunAtTheNextWrite) {
  const std::string kBrokenPipeLine =
      std::string("rangsum: write error on standard output: ") + std::strerror(EPIPE) + "\n";
  struct Case {
    std::string input;
    size_t bytesBeforeClose;
    bool pipeSignalIgnored;
  };
  // clang-format off
  const Case cases[] = {
      {"1\r100000\r", 0,        false},  // closed before the first write
      {"1\r100000\r", 20,       false},  // inside the first prompt
      {"1\r1e9\r",    300000,   false},  // in the middle of a long count
      {"1\r1e9\r",    300000,   true},
      {"9007199254740992\r9007199254740994\r", 100, false},  // a count that never ends
      {"9007199254740992\r9007199254740994\r", 100, true},
      {"1\r100000\r", SIZE_MAX, false},  // read to the end: nothing lost
  };
  // clang-format on
  for (const Case& c : cases) {
    ProcessOptions options;
    options.closeStdoutAfter = c.bytesBeforeClose;
    options.timeoutMs = 5000;
    if (c.pipeSignalIgnored) options.ignoredSignals = {SIGPIPE};
    const ProcessResult result = runProgram(c.input, options);
    const std::string label = show(c.input) + " closed after " + std::to_string(c.bytesBeforeClose) + " bytes" +
                              (c.pipeSignalIgnored ? ", SIGPIPE ignored" : "");
    EXPECT_FALSE(result.stopped) << label;
    EXPECT_EQ(result.output.substr(0, 20), kFirstPrompt.substr(0, std::min<size_t>(20, c.bytesBeforeClose))) << label;
    if (c.bytesBeforeClose == SIZE_MAX) {
      EXPECT_EQ(result.exitCode, 0) << label;
      EXPECT_EQ(result.errors, "") << label;
      EXPECT_EQ(endingOf(result.output), Ending::Total) << label;
    } else if (c.pipeSignalIgnored) {
      EXPECT_EQ(result.signal, 0) << label;
      EXPECT_EQ(result.exitCode, 1) << label;
      EXPECT_EQ(result.errors, kBrokenPipeLine) << label;
    } else {
      EXPECT_EQ(result.signal, SIGPIPE) << label;
      EXPECT_EQ(result.errors, "") << label;
    }
  }
}

// A valid session of two entries cut after every byte: up to the first
// carriage return the first entry is abandoned, up to the second the second
// one; after it the run is complete. No cut hangs or crashes.
TEST(CutInput, EveryOffsetOfATwoEntrySession) {
  const std::string session = "-1.5\r\n2.5E1\r\n";
  const size_t firstEnd = session.find('\r');
  const size_t secondEnd = session.find('\r', firstEnd + 1);
  // -1.5, -.5, .5, ... 24.5: 27 values.
  const std::string complete = dialogue("-1.5", "2.5E1");
  const std::string totalLine = "TOPLAM   : 310.5 \r\n";
  for (size_t cut = 0; cut <= session.size(); ++cut) {
    const std::string input = session.substr(0, cut);
    ProcessOptions options;
    options.timeoutMs = 5000;
    const ProcessResult result = runProgram(input, options);
    ASSERT_FALSE(result.stopped) << show(input);
    ASSERT_EQ(result.signal, 0) << show(input);
    if (cut <= firstEnd) {
      EXPECT_EQ(result.output, kFirstPrompt + errorLine("Unprintable error", "003B")) << show(input);
      EXPECT_EQ(result.exitCode, 255) << show(input);
    } else if (cut <= secondEnd) {
      EXPECT_EQ(result.output, kFirstPrompt + "-1.5\r\n" + kSecondPrompt + errorLine("Unprintable error", "0061"))
          << show(input);
      EXPECT_EQ(result.exitCode, 255) << show(input);
    } else {
      EXPECT_EQ(result.output.substr(0, complete.size()), complete) << show(input);
      EXPECT_TRUE(endsWith(result.output, " 23.5  24.5  \r\n" + totalLine)) << show(input);
      EXPECT_EQ(result.exitCode, 0) << show(input);
    }
  }
}

// Arbitrary bytes, with the ones that mean most to a terminal or to the
// editor (NUL, Ctrl-C, Backspace, Tab, Ctrl-Z, Esc, CSI, Del, FFh) and lines
// longer than the 255 characters an entry holds. Every run ends in one of its
// four ways with the exit code of that way, or is a count that the test stops
// once it has written a megabyte.
TEST(RandomInput, EveryRunEndsInAKnownWay) {
  std::mt19937 random(20261222);
  const std::string favoured =
      std::string("0123456789-+.,EeDd&HhOo%!# \r\r\r\n") + '\0' + "\x08\x09\x1a\x1b\x7f\x9b\xff";
  // Whole entries now and then, so that runs also reach the count and its
  // ends, including the counts that never end and overflow.
  const std::string entries[] = {"1\r",      "30\r", "-7.25\r", "1E308\r", "1E308\r1E308\r", "9007199254740992\r",
                                 "&H7FFF\r", "\r"};
  for (int run = 0; run < 120; ++run) {
    std::string input;
    const size_t length = random() % 400;
    while (input.size() < length) {
      const auto pick = random() % 100;
      if (pick < 2) {
        input += std::string(256 + random() % 100, static_cast<char>('0' + random() % 10));  // an over-long line
      } else if (pick < 3) {
        input += '\x03';  // the break key
      } else if (pick < 13) {
        input += entries[random() % std::size(entries)];
      } else if (pick < 38) {
        input += static_cast<char>(random() % 256);
      } else {
        input += favoured[random() % favoured.size()];
      }
    }
    ProcessOptions options;
    options.timeoutMs = 5000;
    options.outputLimit = 1 << 20;
    const ProcessResult result = runProgram(input, options);
    ASSERT_TRUE(result.signal == 0 || result.stopped) << "signal " << result.signal << " for " << show(input);
    if (result.stopped) {
      ASSERT_GE(result.output.size(), options.outputLimit) << "no end and no output: a hang, for " << show(input);
      continue;
    }
    const Ending ending = endingOf(result.output);
    ASSERT_NE(ending, Ending::Unknown) << show(input) << " gave "
                                       << show(result.output.substr(
                                              result.output.size() > 200 ? result.output.size() - 200 : 0));
    EXPECT_EQ(result.exitCode, exitCodeOf(ending)) << endingName(ending) << " for " << show(input);
    EXPECT_EQ(result.errors, ending == Ending::InputEnded ? kInputEndedLine : "") << show(input);
  }
}

}  // namespace
}  // namespace rangsum::testing
