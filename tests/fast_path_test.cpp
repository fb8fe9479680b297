// The counting loop's quick paths against the general ones they stand in
// for: exact sums against both engines' additions, the counted integer text
// against writeDoubleText, and the redirected number items built in
// standard output's buffer against the line-fit rule.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "testing/engine_cases.h"
#include "testing/console_fixture.h"
#include "arith/exact_sum.h"
#include "arith/extended.h"
#include "output/number_text.h"
#include "output/print_statement.h"
#include "testing/number_items.h"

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
      {0, 120},           {-12, 30},         {0.5, 20},          {95, 10},
      {995, 10},          {99995, 10},       {9999990, 20},      {99999990, 20},
      {999999990, 20},    {1e15 - 5, 10},    {4503599627370494.0, 6}, {-0.0, 3},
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
    switch (random() % 10) {
      case 0: value = static_cast<double>(random() % 100000000); break;              // a new start below 10^8
      case 1: value = -static_cast<double>(random() % 1000); break;                 // negative
      case 2: value = static_cast<double>(random() % 1000) + 0.25; break;           // a fraction
      case 3: value = static_cast<double>(random() >> 14) * (random() % 2 ? 1 : 1e-3); break;  // large or odd
      case 4: value = value - 1; break;                                             // a step down
      case 5: break;                                                                // the same value again
      default: value = value + 1; break;                                            // the usual step
    }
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
    platform.flushStdout();
    return platform.stdoutBytes;
  }
};

TEST_F(RedirectedNumbers, LongCountsFollowTheLineFitRuleAcrossBufferFlushes) {
  for (uint8_t width : {80, 40}) {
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

}  // namespace
}  // namespace rangsum::testing
