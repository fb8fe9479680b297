// Whole-program bytes that are the same on every target: each run's complete
// standard output and exit code, stored here, on each engine (standard error
// is left to the tests of the error lines). The same table
// runs in the native build, in the aarch64 build (software engine only, under
// an emulator) and in the 32-bit x86 build (Doubles computed in the x87
// registers, no 128-bit integers), so a difference between targets in
// parsing, scaling, digit extraction, the additions or the overflow test
// shows as a differing byte.
#include <gtest/gtest.h>

#include <string>

#include "testing/process_runner.h"

namespace rangsum::testing {
namespace {

struct Case {
  const char* what;
  std::string input;
  int exitCode;
  std::string output;
};

// clang-format off
const Case kCases[] = {
    {"decimal fractions accumulate", "0.1\r5\r", 0,
     "BIRINCI SAYIYI GIRIN     : 0.1\r\n"
     "IKINCI SAYIYI GIRIN      : 5\r\n"
     " .1  1.1  2.1  3.1  4.1  \r\n"
     "TOPLAM   : 10.5 \r\n"},
    {"across 10^15 into the exponent form", "999999999999997\r1000000000000003\r", 0,
     "BIRINCI SAYIYI GIRIN     : 999999999999997\r\n"
     "IKINCI SAYIYI GIRIN      : 1000000000000003\r\n"
     " 999999999999997  999999999999998  999999999999999  1D+15  1D+15  1D+15  1D+15  \r\n"
     "TOPLAM   : 7D+15 \r\n"},
    {"a total beyond the Double range", "1.5D308\r1.5D308\r", 255,
     "BIRINCI SAYIYI GIRIN     : 1.5D308\r\n"
     "IKINCI SAYIYI GIRIN      : 1.5D308\r\n"
     " 1.5D+308 \r\n"
     "Overflow in module RANGSUM  at address 1F3A:00B8\r\n"},
    {"&H8000 is -32768, below &H7FFF", "&H7FFF\r&H8000\r", 0,
     "BIRINCI SAYIYI GIRIN     : &H7FFF\r\n"
     "IKINCI SAYIYI GIRIN      : &H8000\r\n"
     " \r\n"
     "TOPLAM   : 0 \r\n"},
    {"up to &H7FFF", "&H7FFE\r&H7FFF\r", 0,
     "BIRINCI SAYIYI GIRIN     : &H7FFE\r\n"
     "IKINCI SAYIYI GIRIN      : &H7FFF\r\n"
     " 32766  32767  \r\n"
     "TOPLAM   : 65533 \r\n"},
    {"halves", "2.5\r7\r", 0,
     "BIRINCI SAYIYI GIRIN     : 2.5\r\n"
     "IKINCI SAYIYI GIRIN      : 7\r\n"
     " 2.5  3.5  4.5  5.5  6.5  \r\n"
     "TOPLAM   : 22.5 \r\n"},
    {"negative values and total", "-2.5\r0.3\r", 0,
     "BIRINCI SAYIYI GIRIN     : -2.5\r\n"
     "IKINCI SAYIYI GIRIN      : 0.3\r\n"
     "-2.5 -1.5 -.5  \r\n"
     "TOPLAM   :-4.5 \r\n"},
    {"a fraction over three lines", "0.3\r30\r", 0,
     "BIRINCI SAYIYI GIRIN     : 0.3\r\n"
     "IKINCI SAYIYI GIRIN      : 30\r\n"
     " .3  1.3  2.3  3.3  4.3  5.3  6.3  7.3  8.3  9.3  10.3  11.3  12.3  13.3  14.3 \r\n"
     " 15.3  16.3  17.3  18.3  19.3  20.3  21.3  22.3  23.3  24.3  25.3  26.3  27.3 \r\n"
     " 28.3  29.3  \r\n"
     "TOPLAM   : 444 \r\n"},
    {"rejected entries: too large, not a number", "1D400\rABC\r1\r2\r", 0,
     "BIRINCI SAYIYI GIRIN     : 1D400\r\n"
     "\r\n"
     "Overflow\r\n"
     "Redo from start\r\n"
     "BIRINCI SAYIYI GIRIN     : ABC\r\n"
     "\r\n"
     "Redo from start\r\n"
     "BIRINCI SAYIYI GIRIN     : 1\r\n"
     "IKINCI SAYIYI GIRIN      : 2\r\n"
     " 1  2  \r\n"
     "TOPLAM   : 3 \r\n"},
    {"the smallest subnormal, then one step rounds to 1", "4.9D-324\r1\r", 0,
     "BIRINCI SAYIYI GIRIN     : 4.9D-324\r\n"
     "IKINCI SAYIYI GIRIN      : 1\r\n"
     " 4.94065645841247D-324  1  \r\n"
     "TOPLAM   : 1 \r\n"},
    {"input ends during the second entry", "1\r3", 255,
     "BIRINCI SAYIYI GIRIN     : 1\r\n"
     "IKINCI SAYIYI GIRIN      : \r\n"
     "Unprintable error in module RANGSUM  at address 1F3A:0061\r\n"},
    {"input ends during the first entry", "", 255,
     "BIRINCI SAYIYI GIRIN     : \r\n"
     "Unprintable error in module RANGSUM  at address 1F3A:003B\r\n"},
};
// clang-format on

// With NO87 set the program writes its value and a line break first, then
// runs the same dialogue on the software engine.
const char* const kNo87Values[] = {nullptr, "NO87"};

TEST(ProgramBytes, SameOnEveryTargetAndEngine) {
  for (const char* no87 : kNo87Values) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(c.what) + (no87 != nullptr ? ", under NO87" : ""));
      ProcessOptions options;
      std::string expected = c.output;
      if (no87 != nullptr) {
        options.environment["NO87"] = no87;
        expected = std::string(no87) + "\r\n" + expected;
      }
      const ProcessResult result = runProgram(c.input, options);
      EXPECT_EQ(result.output, expected);
      EXPECT_EQ(result.exitCode, c.exitCode);
    }
  }
}

}  // namespace
}  // namespace rangsum::testing
