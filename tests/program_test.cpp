// The whole program with both standard streams redirected: complete output
// bytes and exit codes.
#include <gtest/gtest.h>

#include <string>

#include "testing/number_items.h"
#include "testing/process_runner.h"
#include "testing/prompts.h"
#include "testing/run_endings.h"

namespace rangsum::testing {
namespace {

// Feeds complete input scripts to the program through runProgram and compares the captured bytes
// and the exit code with expectations built from dialogue, numberItem and errorLine. A script is
// two entries, each ended by a carriage return, followed in the output by the counted values and
// their total. Finished counts exit with 0, runtime errors with 255, and the endless count is cut
// off by limits. The cases share no state, since each one is a run of its own.
TEST(Program, CountsAndTotals) {
  struct Case {
    std::string input;
    std::string output;
  };
  // clang-format off
  const Case cases[] = {
      {"1\r3\r", dialogue("1", "3") + " 1  2  3  \r\nTOPLAM   : 6 \r\n"},
      {"\r\r", dialogue("", "") + " 0  \r\nTOPLAM   : 0 \r\n"},
      {"5\r2\r", dialogue("5", "2") + " \r\nTOPLAM   : 0 \r\n"},
      {"4\r4\r", dialogue("4", "4") + " 4  \r\nTOPLAM   : 4 \r\n"},
      {"-2\r2\r", dialogue("-2", "2") + "-2 -1  0  1  2  \r\nTOPLAM   : 0 \r\n"},
      {"0.5\r3\r", dialogue("0.5", "3") + " .5  1.5  2.5  \r\nTOPLAM   : 4.5 \r\n"},
      {"1\r2.5\r", dialogue("1", "2.5") + " 1  2  \r\nTOPLAM   : 3 \r\n"},
      {"  7  \r7\r", dialogue("  7  ", "7") + " 7  \r\nTOPLAM   : 7 \r\n"},
      // Line feeds after carriage returns are ignored.
      {"1\r\n3\r\n", dialogue("1", "3") + " 1  2  3  \r\nTOPLAM   : 6 \r\n"},
  };
  // clang-format on
  for (const Case& c : cases) {
    // The count steps by 1 and stops before passing the second entry: 0.5 to 3 gives .5, 1.5 and
    // 2.5, as 3.5 is too large, so the total is 4.5. With 5 to 2 no value is shown and the total
    // stays 0.
    const ProcessResult result = runProgram(c.input);
    EXPECT_EQ(result.output, c.output) << "input " << ::testing::PrintToString(c.input);
    EXPECT_EQ(result.exitCode, 0) << "input " << ::testing::PrintToString(c.input);
  }
}

TEST(Program, ALongRangeWrapsAtEightyColumns) {
  const ProcessResult result = runProgram("1\r100\r");
  ASSERT_EQ(result.exitCode, 0);
  // The sizes add up as 9 items of 3 characters and 13 of 4, so 27 + 52 = 79; the item for 23
  // would reach 83 and starts a new line.
  std::string line = " 1 ";
  for (int k = 2; k <= 22; ++k) line += numberItem(k);
  ASSERT_EQ(line.size(), 79u);  // 1 to 22 fill the first line up to column 79
  std::string expected = dialogue("1", "100") + line + "\r\n";
  std::string current;
  for (int k = 23; k <= 100; ++k) {
    const std::string item = numberItem(k);
    // An item that ends exactly in column 80 still fits: 23 to 42 are 20 items of 4 characters and
    // fill one line.
    if (current.size() + item.size() > 80) {
      expected += current + "\r\n";
      current.clear();
    }
    current += item;
  }
  expected += current + " \r\nTOPLAM   : 5050 \r\n";
  EXPECT_EQ(result.output, expected);
}

TEST(Program, RejectedEntriesAreAskedAgain) {
  struct Case {
    std::string input;
    std::string firstAttempt;  // what the rejected attempt shows
  };
  // clang-format off
  const Case cases[] = {
      {"12X\r1\r2\r", kFirstPrompt + "12X\r\n\r\nRedo from start\r\n"},
      {"1,2\r1\r2\r", kFirstPrompt + "1,2\r\n\r\nRedo from start\r\n"},
      {"ABC\r1\r2\r", kFirstPrompt + "ABC\r\n\r\nRedo from start\r\n"},
      {"1e400\r1\r2\r", kFirstPrompt + "1e400\r\n\r\nOverflow\r\nRedo from start\r\n"},
      {"40000%\r1\r2\r", kFirstPrompt + "40000%\r\n\r\nType mismatch\r\nRedo from start\r\n"},
  };
  // clang-format on
  for (const Case& c : cases) {
    const ProcessResult result = runProgram(c.input);
    // A rejected entry repeats its own prompt and leaves nothing behind in the count, so the rest
    // equals a plain run from 1 to 2.
    EXPECT_EQ(result.output, c.firstAttempt + dialogue("1", "2") + " 1  2  \r\nTOPLAM   : 3 \r\n")
        << ::testing::PrintToString(c.input);
    EXPECT_EQ(result.exitCode, 0);
  }
}

// Adding 1 to 1E308 does not change a double, so the loop comes round again with the same value.
// The second addition would make the total 2E308, above the largest double of about 1.8E308, and
// fails before the value is shown twice.
TEST(Program, OverflowOfTheTotalEndsTheRun) {
  const ProcessResult result = runProgram("1E308\r1E308\r");
  EXPECT_EQ(result.output, dialogue("1E308", "1E308") + " 1D+308 " + errorLine("Overflow", "00B8"));
  EXPECT_EQ(result.exitCode, 255);
}

// The address in the error line tells which entry was cut short: 003B for the first, 0061 for the
// second. An unfinished entry is not echoed, so the 3 is absent from the expected output; the 3
// added to the prompt's size covers "1", carriage return and line feed.
TEST(Program, EndOfInputDuringAnEntryIsUnprintableError) {
  struct Case {
    std::string input;
    std::string output;
  };
  // clang-format off
  const Case cases[] = {
      {"", kFirstPrompt + errorLine("Unprintable error", "003B")},
      {"1\r3",
       dialogue("1", "").substr(0, kFirstPrompt.size() + 3) + kSecondPrompt + errorLine("Unprintable error", "0061")},
      // Lines ended by line feeds only run together into one entry.
      {"1\n3\n", kFirstPrompt + errorLine("Unprintable error", "003B")},
  };
  // clang-format on
  for (const Case& c : cases) {
    const ProcessResult result = runProgram(c.input);
    EXPECT_EQ(result.output, c.output) << ::testing::PrintToString(c.input);
    EXPECT_EQ(result.exitCode, 255) << ::testing::PrintToString(c.input);
  }
}

TEST(Program, No87ShowsItsTextFirstAndEmulatesTheArithmetic) {
  struct Case {
    std::string value;
    std::string before;
  };
  // A blank or empty value shows no text and no empty line. The results are the same for all three
  // values.
  for (const Case& c : {Case{"Emulation on", "Emulation on\r\n"}, Case{"   ", ""}, Case{"", ""}}) {
    ProcessOptions options;
    options.environment["NO87"] = c.value;
    const ProcessResult result = runProgram("0.1\r3\r", options);
    EXPECT_EQ(result.output, c.before + dialogue("0.1", "3") + " .1  1.1  2.1  \r\nTOPLAM   : 3.3 \r\n");
    EXPECT_EQ(result.exitCode, 0);
  }
}

// Above 2^53 doubles are 2 apart, so 9007199254740992 + 1 rounds back to itself and the counter
// can never pass the limit.
TEST(Program, ACountFromTwoToTheFiftyThirdNeverEnds) {
  ProcessOptions options;
  options.timeoutMs = 3000;
  options.outputLimit = 1 << 20;
  const ProcessResult result = runProgram("9007199254740992\r9007199254740993\r", options);
  EXPECT_TRUE(result.stopped);
  const std::string head = dialogue("9007199254740992", "9007199254740993");
  // This must hold before the substr below, which throws if the output is shorter than the head.
  ASSERT_EQ(result.output.substr(0, head.size()), head);
  // Every item is the same value: the counter no longer grows.
  const std::string item = " 9.00719925474099D+15 ";
  std::string rest = result.output.substr(head.size());
  size_t items = 0;
  // The output may break off anywhere, so an incomplete item at the end is left uncompared. Line
  // breaks are skipped wherever they fall between items.
  for (size_t at = 0; at + item.size() <= rest.size();) {
    if (rest.compare(at, 2, "\r\n") == 0) {
      at += 2;
      continue;
    }
    ASSERT_EQ(rest.compare(at, item.size(), item), 0) << "at " << at;
    at += item.size();
    ++items;
  }
  // Without a minimum, an output that stops right after the prompts would pass, as the loop would
  // compare nothing.
  EXPECT_GT(items, 1000u);
}

}  // namespace
}  // namespace rangsum::testing
