// The counting loop's quick paths against the general ones they stand in
// for: exact sums against both engines' additions, the counted integer text
// against writeDoubleText, the redirected number items built in standard
// output's buffer against the line-fit rule, the counting run (a decade of
// items at a time, on the stream and on the screen) against single items,
// and the main routine's exact-integer stretch against the pass-by-pass
// count; and the line editor's runs of a regular file's bytes against the
// same bytes taken one by one.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "arith/exact_sum.h"
#include "arith/extended.h"
#include "frame/frame.h"
#include "main/main_routine.h"
#include "output/decimal_digits.h"
#include "output/number_text.h"
#include "output/print_statement.h"
#include "terminal/terminal_renderer.h"
#include "testing/console_fixture.h"
#include "testing/engine_cases.h"
#include "testing/memory_platform.h"
#include "testing/number_items.h"
#include "testing/routine_harness.h"

namespace rangsum::testing {
namespace {

using engine_cases::bitsOf;
using engine_cases::hex;

// --- Exact sums ---------------------------------------------------------------

// When exactSum takes a sum, both engines must store that very Double.
// Returns "" or a description of the first disagreement.
std::string checkExactSum(double a, double b) {
  double quick = 0;
  if (!exactSum(a, b, quick)) return "";
  for (ArithmeticEngine engine : testing::availableEngines()) {
    double sum = 0;
    const bool fits = testing::onEngine(engine, [&] { return addDoubles(a, b, sum); });
    if (!fits || bitsOf(sum) != bitsOf(quick)) {
      return hex(a) + " + " + hex(b) + ": quick " + hex(quick) + ", engine " + testing::engineName(engine) + " " +
             (fits ? hex(sum) : "overflow");
    }
  }
  return "";
}

// Where Double expressions are evaluated wider than Double (32-bit x86), the
// quick path is off and takes no sum as exact.
constexpr bool kQuickPathOn = RANGSUM_HAVE_DOUBLE_EVALUATION != 0;

TEST(ExactSum, TakesExactlyTheSumsThatNeedNoRounding) {
  const double kTwo53 = 9007199254740992.0;
  const double kMin = 4.9406564584124654e-324;
  const struct {
    double a, b;
    bool exact;
    const char* what;
  } cases[] = {
      {1, 2, true, "small integers"},
      {50000005000000.0, 10000001.0, true, "the total of a count to 10^7"},
      {0.5, 1, true, "a half and a step"},
      {kTwo53 - 1, 1, true, "reaching 2^53"},
      {kTwo53, 1, false, "2^53 + 1 rounds back"},
      {kTwo53 + 2, 1, false, "a halfway case above 2^53"},
      {0.1, 0.2, false, "decimal fractions"},
      {1e300, -1e300, true, "cancellation to +0"},
      {-0.0, -0.0, true, "two negative zeros"},
      {0.0, -0.0, true, "zeros of both signs"},
      {kMin, kMin, true, "subnormals"},
      {DBL_MIN, -kMin, true, "across the subnormal boundary"},
      {DBL_MAX, DBL_MAX, false, "overflow"},
      {DBL_MAX, DBL_MAX * 0x1p-53, false, "overflow by half a unit"},
      {DBL_MAX, -DBL_MAX, true, "the largest values cancelling"},
      {1e308, 1e308, false, "overflow of the near-largest"},
  };
  for (const auto& c : cases) {
    double sum = 0;
    EXPECT_EQ(exactSum(c.a, c.b, sum), c.exact && kQuickPathOn) << c.what;
    EXPECT_EQ(checkExactSum(c.a, c.b), "") << c.what;
  }
  if (!kQuickPathOn) return;
  double sum = 1;
  ASSERT_TRUE(exactSum(-0.0, -0.0, sum));
  EXPECT_TRUE(std::signbit(sum));
  ASSERT_TRUE(exactSum(0.0, -0.0, sum));
  EXPECT_FALSE(std::signbit(sum));
}

TEST(ExactSum, AgreesWithBothEnginesOnRandomOperands) {
  engine_cases::OperandSource source(20261222);
  std::mt19937_64 random(7);
  int exactOnes = 0;
  for (int i = 0; i < 200000; ++i) {
    double a, b;
    // clang-format off
    switch (i % 4) {
      case 0:
        source.nearBoundarySum(a, b);
        break;
      case 1:
        a = source.anyFinite();
        b = source.anyFinite();
        break;
      case 2: {
        // Integers and halves around the 2^53 boundary and below it.
        const int bits = source.between(1, 55);
        a = std::ldexp(static_cast<double>(random() >> (64 - bits)), source.between(-1, 1));
        b = source.coin() ? 1.0 : static_cast<double>(random() >> (64 - source.between(1, 54)));
        if (source.coin()) b = -b;
        break;
      }
      default:
        // Near the top of the range, where sums overflow.
        a = std::ldexp(1.0 + std::ldexp(static_cast<double>(random() >> 12), -52), 1023);
        b = std::ldexp(1.0 + std::ldexp(static_cast<double>(random() >> 12), -52), source.between(960, 1023));
        break;
    }
    // clang-format on
    double sum;
    if (exactSum(a, b, sum)) ++exactOnes;
    ASSERT_EQ(checkExactSum(a, b), "");
  }
  if (kQuickPathOn) {
    EXPECT_GT(exactOnes, 10000);  // the quick path was really exercised
  } else {
    EXPECT_EQ(exactOnes, 0);
  }
}

// --- The counted integer text ------------------------------------------------

std::string countingText(double value, CountingText& last) {
  char out[kNumberTextSize + 16];
  std::memset(out, 'x', sizeof out);
  const int length = writeCountingText(value, out, last);
  EXPECT_EQ(out[length], '\0');
  return std::string(out, static_cast<size_t>(length));
}

std::string generalText(double value) {
  char out[kNumberTextSize];
  return std::string(out, static_cast<size_t>(writeDoubleText(value, out)));
}

TEST(CountingText, RunsOfStepsGiveTheTextsOfWriteDoubleText) {
  const struct {
    double start;
    int steps;
  } runs[] = {
      {0, 120},
      {-12, 30},
      {0.5, 20},
      {95, 10},
      {995, 10},
      {99995, 10},
      {9999990, 20},
      {99999990, 20},
      {999999990, 20},
      {1e15 - 5, 10},
      {4503599627370494.0, 6},
      {-0.0, 3},
  };
  for (const auto& run : runs) {
    CountingText last;
    double value = run.start;
    for (int i = 0; i < run.steps; ++i, value += 1) {
      ASSERT_EQ(countingText(value, last), generalText(value)) << "value " << value;
    }
  }
}

TEST(CountingText, EveryTextUpToAMillionAndThroughTheEightDigitLimit) {
  CountingText last;
  for (double value = 0; value <= 1000000; ++value) ASSERT_EQ(countingText(value, last), generalText(value)) << value;
  for (double value = 99000000; value <= 100000010; ++value) {
    ASSERT_EQ(countingText(value, last), generalText(value)) << value;
  }
}

TEST(CountingText, StepsMixedWithJumpsNeverShowAStaleText) {
  std::mt19937_64 random(42);
  CountingText last;
  double value = 0;
  for (int i = 0; i < 300000; ++i) {
    // clang-format off
    switch (random() % 10) {
      case 0: value = static_cast<double>(random() % 100000000); break;              // a new start below 10^8
      case 1: value = -static_cast<double>(random() % 1000); break;                 // negative
      case 2: value = static_cast<double>(random() % 1000) + 0.25; break;           // a fraction
      case 3: value = static_cast<double>(random() >> 14) * (random() % 2 ? 1 : 1e-3); break;  // large or odd
      case 4: value = value - 1; break;                                             // a step down
      case 5: break;                                                                // the same value again
      default: value = value + 1; break;                                            // the usual step
    }
    // clang-format on
    ASSERT_EQ(countingText(value, last), generalText(value)) << "value " << value << " at " << i;
  }
}

// --- Redirected number items -------------------------------------------------

// The stream that the line-fit rule gives for these item texts on a
// redirected output of the given width: an item that would run past the
// right edge starts a new line unless it starts at column 1.
std::string fittedStream(const std::vector<std::string>& items, int width) {
  std::string stream;
  int used = 0;
  for (const std::string& item : items) {
    const int length = static_cast<int>(item.size());
    if (used + length > width && used > 0) {
      stream += "\r\n";
      used = 0;
    }
    stream += item;
    used = (used + length) % 256;
  }
  return stream;
}

class RedirectedNumbers : public ConsoleTest {
 protected:
  std::string stream() {
    flushStdout();
    return platform.stdoutBytes;
  }
};

TEST_F(RedirectedNumbers, LongCountsFollowTheLineFitRuleAcrossBufferFlushes) {
  for (uint8_t width : std::initializer_list<uint8_t>{80, 40}) {
    platform.stdoutBytes.clear();
    platform.display.columns = width;
    start(true);
    std::vector<std::string> items;
    // Far more than one buffer of standard output: the items meet its end
    // at every offset, some of them also at a line end.
    for (double value = -50; value <= 40000; ++value) {
      printItem(value, PrintSeparator::Semicolon);
      items.push_back(generalText(value) + " ");
    }
    for (double value : {0.5, -1e-300, 1.7976931348623157e308, 123456789012345.0, 1e15}) {
      printItem(value, PrintSeparator::Semicolon);
      items.push_back(generalText(value) + " ");
    }
    ASSERT_EQ(stream(), fittedStream(items, width)) << "width " << int{width};
  }
}

TEST_F(RedirectedNumbers, SeparatorsAfterNumbersAndOtherOutputBetweenThem) {
  platform.display.columns = 80;
  start(true);
  for (int i = 0; i < 23; ++i) printItem(1000.0 + i, PrintSeparator::Semicolon);
  printItem(7.0, PrintSeparator::EndOfLine);
  writeChar('x');
  printItem(8.0, PrintSeparator::Comma);
  printItem(9.0, PrintSeparator::Semicolon);
  std::string expected;
  for (int i = 0; i < 13; ++i) expected += numberItem(1000 + i);
  expected += "\r\n";
  for (int i = 13; i < 23; ++i) expected += numberItem(1000 + i);
  expected += " 7 \r\nx 8 " + std::string(10, ' ') + " 9 ";
  EXPECT_EQ(stream(), expected);
  EXPECT_EQ(console.streamColumn, 18);
}

// --- The counting run ---------------------------------------------------------

// Where the console stands when a run begins, and what it shows afterwards.
struct Start {
  bool redirected;
  uint8_t width;
  uint8_t column;  // streamColumn, or cursorColumn on the screen (width + 1: pending)
  uint8_t row;     // the screen row
};

struct Shown {
  std::string stream;
  std::vector<std::string> rows;
  int row, column, streamColumn;
};

// The values first..last printed either by printCountingRun or one by one
// through the general item path (formatNumber and the line-fit rule).
Shown printValues(const Start& start, uint64_t first, uint64_t last, bool asRun) {
  auto platform = std::make_unique<MemoryPlatform>();
  platform->display.columns = start.width;
  platform->page.reset(start.width, 25);
  initConsole(*platform);
  console.stdoutRedirected = start.redirected;
  clearScreen();
  if (start.redirected) {
    console.streamColumn = start.column;
  } else {
    setScreenPosition(start.row, start.column);
  }
  if (asRun) {
    printCountingRun(first, last);
  } else {
    for (uint64_t value = first; value <= last; ++value) {
      const double number = static_cast<double>(value);
      printItem(&number, ValueType::Double, PrintSeparator::Semicolon);
    }
  }
  flushStdout();
  Shown shown{platform->stdoutBytes, {}, console.cursorRow, console.cursorColumn, console.streamColumn};
  for (int row = 1; row <= 25; ++row) shown.rows.push_back(platform->row(row));
  return shown;
}

std::string describe(const Start& start, uint64_t first, uint64_t last) {
  return (start.redirected ? "stream" : "screen") + std::string(" width ") + std::to_string(start.width) +
         " from column " + std::to_string(start.column) + ", values " + std::to_string(first) + " to " +
         std::to_string(last);
}

void expectSameAsSingleItems(const Start& start, uint64_t first, uint64_t last) {
  const Shown run = printValues(start, first, last, true);
  const Shown single = printValues(start, first, last, false);
  const std::string what = describe(start, first, last);
  ASSERT_EQ(run.stream, single.stream) << what;
  ASSERT_EQ(run.rows, single.rows) << what;
  ASSERT_EQ(run.row, single.row) << what;
  ASSERT_EQ(run.column, single.column) << what;
  ASSERT_EQ(run.streamColumn, single.streamColumn) << what;
}

// Start positions at both widths: column 1, the line nearly full, the last
// column, the pending position on the screen; on the stream also a column
// past the width and the column 0 that the modulo-256 count reaches.
std::vector<Start> startPositions() {
  std::vector<Start> starts;
  for (uint8_t width : std::initializer_list<uint8_t>{80, 40}) {
    for (uint8_t column : std::initializer_list<uint8_t>{1, 2, static_cast<uint8_t>(width - 4), width,
                                                         static_cast<uint8_t>(width + 1)}) {
      starts.push_back({false, width, column, 24});
      starts.push_back({true, width, column, 1});
    }
    starts.push_back({true, width, 0, 1});
    starts.push_back({true, width, 200, 1});
    starts.push_back({false, width, 10, 3});
  }
  return starts;
}

TEST(CountingRun, EveryPowerOfTenAndTheLastValueAtEveryStart) {
  std::vector<std::pair<uint64_t, uint64_t>> runs = {{0, 0},   {0, 25}, {7, 7},
                                                     {13, 16}, {5, 9},  {1000000000000000 - 25, 1000000000000000 - 1}};
  for (uint64_t power = 10; power < 1000000000000000; power *= 10)
    runs.push_back({power > 17 ? power - 17 : 0, power + 23});
  for (const Start& start : startPositions()) {
    for (const auto& [first, last] : runs) expectSameAsSingleItems(start, first, last);
  }
}

TEST(CountingRun, LongRunsAcrossBlocksAndBufferFlushes) {
  // Each run is several times standard output's buffer and the run's blocks,
  // so that their ends meet items and line breaks at many offsets.
  const std::pair<uint64_t, uint64_t> runs[] = {{0, 30000}, {99999000, 100004000}, {99999999990000, 100000000005000}};
  for (const Start& start :
       {Start{true, 80, 1, 1}, Start{true, 40, 37, 1}, Start{false, 80, 1, 24}, Start{false, 40, 41, 24}}) {
    for (const auto& [first, last] : runs) expectSameAsSingleItems(start, first, last);
  }
}

TEST(CountingRun, TheItemsAreTheGeneralDigitPathsTexts) {
  // writeDoubleText's integer shortcut stands in for the 16-digit expansion
  // in the single items above; at the run's boundaries the items must also
  // be those of the expansion itself.
  for (uint64_t power = 1; power < 1000000000000000; power *= 10) {
    for (uint64_t value : {power - 1, power, power + 1, power * 9 + 9}) {
      if (value >= kCountingRunLimit) continue;
      const Shown run = printValues(Start{true, 80, 1, 1}, value, value, true);
      char text[kNumberTextSize];
      const int length = writeExpansionText(expandDecimal(static_cast<double>(value)), ValueType::Double, text);
      EXPECT_EQ(run.stream, std::string(text, static_cast<size_t>(length)) + " ") << value;
    }
  }
}

// --- Scrolls of many lines at once -------------------------------------------

// The page and the terminal frame after scrollUpLines(count) are those of
// count single scrolls, for blocks of one row, a few rows and the whole
// print area, and counts below, at and above the block's height.
TEST(ScrollLines, OneStepIsThatManySingleScrolls) {
  auto fill = [](TerminalRenderer& renderer) {
    for (uint8_t row = 1; row <= 25; ++row) {
      const std::string text = "row " + std::to_string(row) + std::string(70, static_cast<char>('a' + row % 26));
      renderer.putRun(row, 1, reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint16_t>(text.size()), 7);
    }
  };
  const struct {
    uint8_t top, bottom;
    uint16_t count;
  } cases[] = {{1, 24, 1}, {1, 24, 5}, {1, 24, 23}, {1, 24, 24}, {1, 24, 25}, {1, 24, 1000},
               {3, 9, 6},  {3, 9, 7},  {3, 9, 40},  {12, 12, 2}, {1, 25, 3}};
  for (const auto& c : cases) {
    auto single = std::make_unique<TerminalRenderer>();
    auto once = std::make_unique<TerminalRenderer>();
    for (TerminalRenderer* renderer : {single.get(), once.get()}) {
      renderer->setUtf8(false);
      renderer->setTerminalSize(80, 25, false);
      renderer->setMode(80, 25, false);
      fill(*renderer);
      renderer->renderUpdate();
    }
    for (uint16_t n = 0; n < c.count; ++n) single->scrollUp(c.top, c.bottom, 7);
    once->scrollUpLines(c.top, c.bottom, 7, c.count);
    const std::string what =
        std::to_string(c.top) + " to " + std::to_string(c.bottom) + " by " + std::to_string(c.count);
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) {
        ASSERT_EQ(single->page().cell(row, column), once->page().cell(row, column)) << what << " row " << row;
        ASSERT_EQ(single->page().touched(row, column), once->page().touched(row, column)) << what << " row " << row;
      }
    }
    const size_t singleLength = single->renderUpdate();
    const std::string singleFrame(reinterpret_cast<const char*>(single->updateBytes()), singleLength);
    const size_t onceLength = once->renderUpdate();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(once->updateBytes()), onceLength), singleFrame) << what;
  }
}

// --- The main routine's exact-integer stretch ---------------------------------

// The whole program's redirected output for two entries, and the output
// that the count gives pass by pass: each value's general text, the
// line-fit rule, and the total added with the engine in every pass.
struct RoutineRun {
  std::string output;
  int exitCode;
};

RoutineRun runRoutine(const std::string& first, const std::string& second, uint8_t width) {
  auto platform = std::make_unique<MemoryPlatform>();
  platform->display.columns = width;
  platform->page.reset(width, 25);
  platform->stdinIsConsole = false;
  platform->stdoutIsConsole = false;
  platform->stdinBytes = first + "\r" + second + "\r";
  int code = -1;
  try {
    programStart(*platform, mainRoutine);
  } catch (const ProgramExit& exit) {
    code = exit.code;
  }
  return {platform->stdoutBytes, code};
}

std::string passByPass(const std::string& first, const std::string& second, double from, double to, int width) {
  std::vector<std::string> items;
  double total = 0, counter = from;
  selectArithmeticEngine(ArithmeticEngine::Hardware);
  while (counter <= to) {
    EXPECT_TRUE(addDoubles(total, counter, total));
    items.push_back(generalText(counter) + " ");
    EXPECT_TRUE(addDoubles(counter, 1.0, counter));
  }
  items.push_back(" ");
  return "BIRINCI SAYIYI GIRIN     : " + first + "\r\nIKINCI SAYIYI GIRIN      : " + second + "\r\n" +
         fittedStream(items, width) + "\r\nTOPLAM   :" + generalText(total) + " \r\n";
}

TEST(CountingStretch, TheProgramPrintsWhatThePassesGive) {
  const struct {
    const char* first;
    const char* second;
    double from, to;
    const char* what;
  } cases[] = {
      {"1", "3", 1, 3, "a short count"},
      {"0", "2000", 0, 2000, "from zero, lines at both widths"},
      {"-0", "12", 0, 12, "from negative zero"},
      {"-30", "40", -30, 40, "negative values first, then a stretch from a negative total"},
      {"0.5", "30", 0.5, 30, "fractions only"},
      {"1", "100.5", 1, 100.5, "a fractional limit"},
      {"99999990", "100000010", 99999990, 100000010, "through 10^8"},
      {"100000000000000", "100000000000200", 1e14, 100000000000200.0, "the total passes 2^53 after 90 passes"},
      {"90071992547409", "90071992547600", 90071992547409.0, 90071992547600.0,
       "the total passes 2^53 after 100 passes"},
      {"999999999999990", "1000000000000005", 999999999999990.0, 1000000000000005.0, "the counter passes 10^15"},
      {"9007199254740000", "9007199254740050", 9007199254740000.0, 9007199254740050.0, "beyond 10^15"},
  };
  for (const auto& c : cases) {
    for (uint8_t width : std::initializer_list<uint8_t>{80, 40}) {
      const RoutineRun run = runRoutine(c.first, c.second, width);
      EXPECT_EQ(run.exitCode, 0) << c.what;
      ASSERT_EQ(run.output, passByPass(c.first, c.second, c.from, c.to, width)) << c.what << ", width " << int{width};
    }
  }
}

// --- Standard input in runs ------------------------------------------------------

// The whole program with standard input from a file read in blocks of that
// size, its bytes taken by the line editor a run at a time (runs) or one by
// one through readStdinByte: the trace of every call that changed the page
// or the output or ended an entry or the run, each with the offset a signal
// would have put back then, the output, the screen and the exit code.
struct FileRun {
  std::string trace;
  std::string output;
  std::string screen;
  int exitCode;
  int blockReads;
  int runTakes;
};

FileRun runFromFile(const std::string& input, size_t block, bool runs, bool stdoutRedirected) {
  auto platform = std::make_unique<MemoryPlatform>();
  platform->stdinIsConsole = false;
  platform->stdoutIsConsole = !stdoutRedirected;
  platform->stdinBytes = input;
  platform->stdinBlock = block;
  platform->stdinRuns = runs;
  platform->traceCalls = true;
  platform->pressKey('x');  // for the key wait after a break or an error on the screen
  const int code = testing::runRoutine(*platform, mainRoutine);
  std::string screen;
  for (int row = 1; row <= platform->page.rows(); ++row) screen += platform->row(row) + "\n";
  return {platform->trace, platform->stdoutBytes, screen, code, platform->stdinBlockReads, platform->stdinRunTakes};
}

// What the editor does with each byte, the offset behind the last byte used
// at every change and at the end of every entry (and so on the signal
// path), the flushes of standard output before each block read, the one
// bell per refused group of 16: all as byte by byte, for blocks that split
// the entries anywhere (1 byte: no run at all; 16 and 17 around a group).
TEST(StdinRuns, TheEditorTakesEachByteOfARunAsItTakesItAlone) {
  const std::string longEntry(300, '7');  // 15 groups of 16 fit, the rest is refused
  const struct {
    std::string input;
    const char* what;
  } cases[] = {
      {"1\r3\r", "two short entries"},
      {"1\r3\rREST\nmore", "bytes after the entries, given back"},
      {"12\b3\0335\r1\t\r", "Backspace, Esc, Tab"},
      {"123\035\035\0229\034\034\005\r4\0138\016\r", "Left, insert mode, Right, Ctrl-E, Home, End"},
      {"ab cd\x02\x02\x06x\r1\r2\r", "word moves, then Redo from start"},
      {std::string("1\0002\n\r3\r", 7), "a NUL and a line feed"},
      {"\0241\r\0242\r", "the key labels on and off"},
      {longEntry + "\r1\r", "refused groups of 16"},
      {std::string(17, '2') + "\r" + std::string(16, '1') + "\r", "one group and one more byte, one group"},
      {"12\0033\r", "Ctrl-C in an entry"},
      {"1\r2", "the input ends in an entry"},
      {"", "no input at all"},
      {"1e400\r1\r", "an overflow: Redo from start"},
  };
  for (const auto& c : cases) {
    for (size_t block : {size_t{1}, size_t{2}, size_t{16}, size_t{17}, size_t{100}, size_t{65536}}) {
      for (bool stdoutRedirected : {true, false}) {
        const std::string what = std::string(c.what) + ", blocks of " + std::to_string(block) +
                                 (stdoutRedirected ? ", output redirected" : ", on the screen");
        const FileRun alone = runFromFile(c.input, block, false, stdoutRedirected);
        const FileRun inRuns = runFromFile(c.input, block, true, stdoutRedirected);
        EXPECT_EQ(alone.runTakes, 0) << what;
        if (block > 1 && !c.input.empty()) {
          EXPECT_GT(inRuns.runTakes, 0) << what;  // the runs were used
        }
        EXPECT_EQ(inRuns.trace, alone.trace) << what;
        EXPECT_EQ(inRuns.output, alone.output) << what;
        EXPECT_EQ(inRuns.screen, alone.screen) << what;
        EXPECT_EQ(inRuns.exitCode, alone.exitCode) << what;
        EXPECT_EQ(inRuns.blockReads, alone.blockReads) << what;
      }
    }
  }
}

}  // namespace
}  // namespace rangsum::testing
