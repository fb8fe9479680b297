// Number formatting: the digits and texts of Integers, Singles and Doubles,
// the integer shortcut against the general path, and the 16 digits against
// the exact decimal value.

#include <gmp.h>
#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "arith/extended.h"
#include "arith/x87_unit.h"
#include "output/decimal_digits.h"
#include "output/number_text.h"
#include "testing/engines.h"

namespace rangsum {
namespace {

constexpr double fromBits(uint64_t bits) { return std::bit_cast<double>(bits); }
constexpr float singleFromBits(uint32_t bits) { return std::bit_cast<float>(bits); }
uint64_t bitsOf(double value) { return std::bit_cast<uint64_t>(value); }

// Where Doubles are computed in the x87 registers (32-bit x86), loading a
// signalling NaN into one makes it quiet, and the library may do so on the
// way to its text (a Double result is also returned in such a register).
// The program itself never meets a signalling NaN: its values are entered
// numbers and their sums.
constexpr bool kSignallingNansMayTurnQuiet = FLT_EVAL_METHOD == 2;

// got is expected, or, where signalling NaNs may turn quiet, the quiet NaN's
// form of an expected signalling NaN's text.
bool sameOrQuietened(const std::string& got, std::string expected) {
  if (got == expected) return true;
  const size_t signalling = expected.find("SNAN");
  if (!kSignallingNansMayTurnQuiet || signalling == std::string::npos) return false;
  expected[signalling] = 'Q';
  return got == expected;
}

std::string hex(uint64_t bits) {
  char text[24];
  std::snprintf(text, sizeof text, "%016llX", static_cast<unsigned long long>(bits));
  return text;
}

std::string doubleText(double value) {
  NumberText text = formatNumber(value);
  EXPECT_EQ(std::strlen(text.text), text.length);
  return std::string(text.text, text.length);
}

// A well-mixed 64-bit value for each i (the splitmix64 finaliser).
uint64_t mix(uint64_t i) {
  uint64_t z = i + 0x9E3779B97F4A7C15;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
  return z ^ (z >> 31);
}

// Runs work(begin, end) over [0, count) split among a few threads.
void inThreads(uint64_t count, const std::function<void(uint64_t, uint64_t)>& work) {
  unsigned threads = std::max(2u, std::min(8u, std::thread::hardware_concurrency()));
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) {
    uint64_t begin = count * t / threads;
    uint64_t end = count * (t + 1) / threads;
    pool.emplace_back(work, begin, end);
  }
  for (auto& thread : pool) thread.join();
}

// The digits must not depend on the engine: each suite marked so runs on the
// processor's unit (where there is one) and on the software emulation.
class EachEngine : public ::testing::TestWithParam<ArithmeticEngine> {
 protected:
  void SetUp() override {
    saved_ = selectedArithmeticEngine();
    selectArithmeticEngine(GetParam());
  }
  void TearDown() override { selectArithmeticEngine(saved_); }

 private:
  ArithmeticEngine saved_ = ArithmeticEngine::Software;
};

std::string engineName(const ::testing::TestParamInfo<ArithmeticEngine>& info) {
  return info.param == ArithmeticEngine::Hardware ? "Hardware" : "Software";
}

#define RANGSUM_ON_EACH_ENGINE(suite) \
  INSTANTIATE_TEST_SUITE_P(Engines, suite, ::testing::ValuesIn(testing::availableEngines()), engineName)

// --- Doubles: worked examples and edges --------------------------------------

struct DoubleCase {
  const char* what;
  double value;
  const char* digits;
  int k;
  const char* text;
};

// clang-format off
const DoubleCase kDoubleCases[] = {
    // Zero and sign position
    {"zero", 0.0, "0", 0, " 0"},
    {"negative zero", fromBits(0x8000000000000000), "0", 0, " 0"},
    {"one", 1.0, "1", 1, " 1"},
    {"minus one", -1.0, "1", 1, "-1"},
    // No zero in front of the point
    {"half", 0.5, "5", 0, " .5"},
    {"minus half", -0.5, "5", 0, "-.5"},
    {"minus quarter", -0.25, "25", 0, "-.25"},
    {"0.1 + 0.2", fromBits(0x3FD3333333333334), "3", 0, " .3"},
    {"2/3", 2.0 / 3.0, "6666666666666666", 0, " .666666666666667"},
    {"hundred", 100.0, "1", 3, " 100"},
    {"12345.678", 12345.678, "12345678", 5, " 12345.678"},
    {"0.001", 0.001, "1", -2, " .001"},
    {"1.5e-5", 1.5e-5, "15", -4, " .000015"},
    // Switch to exponent form for large values
    {"10^14", 1e14, "1", 15, " 100000000000000"},
    {"15 nines", 999999999999999.0, "999999999999999", 15, " 999999999999999"},
    {"10^15", 1e15, "1", 16, " 1D+15"},
    {"10^16", 1e16, "1", 17, " 1D+16"},
    {"10^17", 1e17, "1", 18, " 1D+17"},
    {"15 digits", 123456789012345.0, "123456789012345", 15, " 123456789012345"},
    {"16 digits", 1234567890123456.0, "1234567890123456", 16, " 1.23456789012346D+15"},
    {"18 digits", 123456789012345678.0, "1234567890123457", 18, " 1.23456789012346D+17"},
    {"2^63", 9223372036854775808.0, "9223372036854776", 19, " 9.22337203685478D+18"},
    // Rounding moves the value into the other form
    {"rounds up to 10^14", 99999999999999.984375, "9999999999999998", 14, " 100000000000000"},
    {"rounds up to 10^15", 999999999999999.875, "9999999999999999", 15, " 1D+15"},
    // Switch to exponent form for small values
    {"10^-15", 1e-15, "1", -14, " .000000000000001"},
    {"10^-16", 1e-16, "1", -15, " 1D-16"},
    {"1.5e-15 needs 16 places", 1.5e-15, "15", -14, " 1.5D-15"},
    {"1.5e-16", 1.5e-16, "15", -15, " 1.5D-16"},
    // Exponent digits
    {"10^100", 1e100, "1", 101, " 1D+100"},
    {"10^-100", 1e-100, "1", -99, " 1D-100"},
    {"longest text", fromBits(0x8008E0A3A2BC3011), "123456789012345", -307, "-1.23456789012345D-308"},
    // Ends of the range
    {"largest", fromBits(0x7FEFFFFFFFFFFFFF), "1797693134862316", 309, " 1.79769313486232D+308"},
    {"smallest normal", fromBits(0x0010000000000000), "2225073858507201", -307, " 2.2250738585072D-308"},
    {"largest subnormal", fromBits(0x000FFFFFFFFFFFFF), "2225073858507201", -307, " 2.2250738585072D-308"},
    {"smallest subnormal", fromBits(0x0000000000000001), "4940656458412465", -323, " 4.94065645841247D-324"},
    // Two-stage rounding: 16 digits ...455, then 15 digits ...46
    {"nearest 0.12345678901234549", fromBits(0x3FBF9ADD3746F651), "1234567890123455", 0, " .123456789012346"},
    // An exact half at the 16th digit rounds down
    {"exact half", 1234567890123444.5, "1234567890123444", 16, " 1.23456789012344D+15"},
    {"exact half, unscaled", fromBits(0x3FB99A8000000000), "1000137329101562", 0, " .100013732910156"},
    // The rounding addend is 0.49982 of a unit: a rest of 0.50005 rounds
    // down, one of 0.50033 up
    {"rest 0.50005", fromBits(0x3FC52F3F93139A39), "1655044048449825", 0, " .165504404844983"},
    {"rest 0.50033", fromBits(0x3FCE6A7FBF3D2F0F), "2376250919136216", 0, " .237625091913622"},
    // Infinities and NaNs
    {"+infinity", fromBits(0x7FF0000000000000), "1#INF", 1, " 1.#INF"},
    {"-infinity", fromBits(0xFFF0000000000000), "1#INF", 1, "-1.#INF"},
    {"indefinite", fromBits(0xFFF8000000000000), "1#IND", 1, "-1.#IND"},
    {"positive empty quiet NaN", fromBits(0x7FF8000000000000), "1#QNAN", 1, " 1.#QNAN"},
    {"negative quiet NaN with payload", fromBits(0xFFF8000000000001), "1#QNAN", 1, "-1.#QNAN"},
    {"quiet NaN, low payload bit of top word", fromBits(0xFFF9000000000000), "1#QNAN", 1, "-1.#QNAN"},
    {"signalling NaN", fromBits(0x7FF0000000000001), "1#SNAN", 1, " 1.#SNAN"},
    {"negative signalling NaN", fromBits(0xFFF4000000000000), "1#SNAN", 1, "-1.#SNAN"},
};
// clang-format on

class DoubleFormat : public EachEngine {};
RANGSUM_ON_EACH_ENGINE(DoubleFormat);

TEST_P(DoubleFormat, DigitsAndTextOfWorkedExamplesAndEdges) {
  for (const DoubleCase& c : kDoubleCases) {
    SCOPED_TRACE(std::string(c.what) + " " + hex(bitsOf(c.value)));
    DecimalDigits digits = toDecimalDigits(c.value);
    EXPECT_EQ(std::string(digits.digits), c.digits);
    EXPECT_EQ(digits.length, std::strlen(c.digits));
    EXPECT_EQ(digits.k, c.k);
    EXPECT_EQ(digits.sign, c.text[0]);
    EXPECT_PRED2(sameOrQuietened, doubleText(c.value), c.text);
    EXPECT_LE(std::strlen(c.text), 22u);
  }
}

// --- Singles and Integers ----------------------------------------------------

struct SingleCase {
  const char* what;
  float value;
  const char* digits;  // of the widened Double
  int k;
  const char* text;
};

// clang-format off
const SingleCase kSingleCases[] = {
    {"zero", 0.0f, "0", 0, " 0"},
    {"negative zero", singleFromBits(0x80000000), "0", 0, " 0"},
    {"half", 0.5f, "5", 0, " .5"},
    {"12345.678", 12345.678f, "12345677734375", 5, " 12345.68"},
    {"10^14", 1e14f, "100000000376832", 15, " 1E+14"},
    {"2/3", 2.0f / 3.0f, "6666666865348816", 0, " .6666667"},
    {"2^24", 16777216.0f, "16777216", 8, " 1.677722E+07"},
    {"7 nines", 9999999.0f, "9999999", 7, " 9999999"},
    {"10^7", 1e7f, "1", 8, " 1E+07"},
    {"10^-7", 1e-7f, "1000000011686097", -6, " .0000001"},
    {"10^-8", 1e-8f, "999999993922529", -8, " 1E-08"},
    {"10^-15", 1e-15f, "1000000003627494", -14, " 1E-15"},
    // Widened exactly: the 16 digits are those of the binary value
    {"nearest 0.1", 0.1f, "1000000014901161", 0, " .1"},
    {"longest text", -1.234568e-38f, "123456804940375", -37, "-1.234568E-38"},
    {"largest", singleFromBits(0x7F7FFFFF), "3402823466385289", 39, " 3.402823E+38"},
    {"smallest subnormal", singleFromBits(0x00000001), "1401298464324817", -44, " 1.401298E-45"},
    {"+infinity", singleFromBits(0x7F800000), "1#INF", 1, " 1.#INF"},
    {"indefinite", singleFromBits(0xFFC00000), "1#IND", 1, "-1.#IND"},
    {"quiet NaN with payload", singleFromBits(0x7FC00001), "1#QNAN", 1, " 1.#QNAN"},
    {"signalling NaN stays signalling", singleFromBits(0x7FA00000), "1#SNAN", 1, " 1.#SNAN"},
};
// clang-format on

class SingleFormat : public EachEngine {};
RANGSUM_ON_EACH_ENGINE(SingleFormat);

TEST_P(SingleFormat, WidenedDigitsAndSevenDigitText) {
  for (const SingleCase& c : kSingleCases) {
    SCOPED_TRACE(std::string(c.what) + " " + hex(std::bit_cast<uint32_t>(c.value)));
    DecimalDigits digits = toDecimalDigits(widenSingle(c.value));
    EXPECT_PRED2(sameOrQuietened, std::string(digits.digits), c.digits);
    EXPECT_EQ(digits.k, c.k);
    NumberText text = formatNumber(c.value);
    EXPECT_PRED2(sameOrQuietened, std::string(text.text, text.length), c.text);
    EXPECT_LE(text.length, 13);
  }
}

TEST(IntegerFormat, SignPositionAndAllDigits) {
  const struct {
    int16_t value;
    const char* text;
  } cases[] = {
      {0, " 0"},      {5, " 5"},         {-5, "-5"},        {9, " 9"},          {10, " 10"},
      {-100, "-100"}, {12345, " 12345"}, {32767, " 32767"}, {-32767, "-32767"}, {-32768, "-32768"},
  };
  for (const auto& c : cases) {
    NumberText text = formatNumber(c.value);
    EXPECT_EQ(std::string(text.text, text.length), c.text) << c.value;
  }
}

TEST(FormatByValueType, ReadsTheValueOfEachTypeFromItsAddress) {
  int16_t integer = -32768;
  float single = 1e7f;
  double wide = 1e15;
  const struct {
    const void* value;
    ValueType type;
    const char* text;
  } cases[] = {
      {&integer, ValueType::Integer, "-32768"},
      {&single, ValueType::Single, " 1E+07"},
      {&wide, ValueType::Double, " 1D+15"},
      {"text", ValueType::String, ""},
  };
  for (const auto& c : cases) {
    NumberText text = formatNumber(c.value, c.type);
    EXPECT_EQ(std::string(text.text, text.length), c.text) << static_cast<int>(c.type);
  }
}

// --- The precision setting around the scaling --------------------------------

#if RANGSUM_HAVE_X87_UNIT
// Whatever precision and rounding the unit was left with, the scaling runs
// with a 64-bit significand to nearest, and the setting is back afterwards.
TEST(ScalingPrecision, SetForTheScalingAndPutBackAfter) {
  ArithmeticEngine savedEngine = selectedArithmeticEngine();
  selectArithmeticEngine(ArithmeticEngine::Hardware);
  const uint16_t original = x87::readControlWord();
  const uint16_t settings[] = {0x0000, 0x0200, 0x0C00, 0x0700};  // 24-bit, 53-bit, chop, 53-bit upward
  for (uint16_t setting : settings) {
    const uint16_t word = static_cast<uint16_t>((original & ~x87::kPrecisionAndRounding) | setting);
    x87::writeControlWord(word);
    DecimalDigits largest = toDecimalDigits(fromBits(0x7FEFFFFFFFFFFFFF));
    DecimalDigits smallest = toDecimalDigits(fromBits(0x0000000000000001));
    DecimalDigits twoStage = toDecimalDigits(fromBits(0x3FBF9ADD3746F651));
    const uint16_t after = x87::readControlWord();
    x87::writeControlWord(original);
    SCOPED_TRACE(setting);
    EXPECT_EQ(after, word);
    EXPECT_STREQ(largest.digits, "1797693134862316");
    EXPECT_STREQ(smallest.digits, "4940656458412465");
    EXPECT_STREQ(twoStage.digits, "1234567890123455");
  }
  selectArithmeticEngine(savedEngine);
}
#endif

// --- The text stage at its rounding and form thresholds ----------------------

struct ExpansionCase {
  uint64_t digits;
  int k;
  ValueType type;
  const char* text;
};

// clang-format off
const ExpansionCase kExpansionCases[] = {
    // Carry through all nines: one digit "1", one place up
    {9999999999999995, 0, ValueType::Double, " 1"},
    {9999999999999994, 0, ValueType::Double, " .999999999999999"},
    {9999999999999995, 15, ValueType::Double, " 1D+15"},
    {9999999999999995, -15, ValueType::Double, " .000000000000001"},
    {1299999999999995, 3, ValueType::Double, " 130"},
    {9999999500000000, 7, ValueType::Single, " 1E+07"},
    {9999999499999999, 7, ValueType::Single, " 9999999"},
    {1234565500000000, 0, ValueType::Single, " .1234566"},
    {1234565499999999, 0, ValueType::Single, " .1234565"},
    // Fifteen digits behind the point, and sixteen
    {1234567890123450, 0, ValueType::Double, " .123456789012345"},
    {1234567890123450, -1, ValueType::Double, " 1.23456789012345D-02"},
    {1000000000000000, -6, ValueType::Single, " .0000001"},
    {1000000000000000, -7, ValueType::Single, " 1E-08"},
    {1200000000000000, -6, ValueType::Single, " 1.2E-07"},
    // Digits on both sides; integers with zeros appended
    {1234567890123450, 8, ValueType::Double, " 12345678.9012345"},
    {1200000000000000, 15, ValueType::Double, " 120000000000000"},
    {1200000000000000, 7, ValueType::Single, " 1200000"},
    {1200000000000000, 8, ValueType::Single, " 1.2E+07"},
    // Exponent: sign, two digits, a third from 100 on
    {1000000000000000, 100, ValueType::Double, " 1D+99"},
    {1000000000000000, 101, ValueType::Double, " 1D+100"},
    {1000000000000000, -98, ValueType::Double, " 1D-99"},
    {1000000000000000, -99, ValueType::Double, " 1D-100"},
};
// clang-format on

TEST(NumberTextStage, RoundingCarriesAndFormThresholds) {
  for (const ExpansionCase& c : kExpansionCases) {
    DecimalExpansion expansion;
    expansion.digits = c.digits;
    expansion.k = static_cast<int16_t>(c.k);
    char text[kNumberTextSize];
    int length = writeExpansionText(expansion, c.type, text);
    EXPECT_EQ(std::string(text, static_cast<size_t>(length)), c.text) << c.digits << " k=" << c.k;
  }
}

// The text rules done literally on the digit string: the reference the
// integer rounding of the text stage must agree with.
std::string textFromDigitString(const DecimalDigits& digits, int displayDigits, char letter) {
  std::string d = digits.digits;
  std::string text(1, digits.sign);
  if (d.find('#') != std::string::npos) return text + d.substr(0, 1) + "." + d.substr(1);
  int e = d == "0" ? 0 : digits.k - static_cast<int>(d.size());
  if (static_cast<int>(d.size()) > displayDigits) {
    bool up = d[static_cast<size_t>(displayDigits)] >= '5';
    e += static_cast<int>(d.size()) - displayDigits;
    d.resize(static_cast<size_t>(displayDigits));
    if (up) {
      while (!d.empty() && d.back() == '9') {
        d.pop_back();
        ++e;
      }
      if (d.empty()) {
        d = "1";
      } else {
        ++d.back();
      }
    }
  }
  while (d.size() > 1 && d.back() == '0') {
    d.pop_back();
    ++e;
  }
  int n = static_cast<int>(d.size());
  int p = e + n;
  if (p <= displayDigits && -e <= displayDigits) {
    if (p <= 0) return text + "." + std::string(static_cast<size_t>(-p), '0') + d;
    if (p < n) return text + d.substr(0, static_cast<size_t>(p)) + "." + d.substr(static_cast<size_t>(p));
    return text + d + std::string(static_cast<size_t>(p - n), '0');
  }
  text += d.substr(0, 1);
  if (n > 1) text += "." + d.substr(1);
  int exponent = p - 1;
  char tail[16];
  std::snprintf(tail, sizeof tail, "%c%c%02d", letter, exponent >= 0 ? '+' : '-', std::abs(exponent));
  return text + tail;
}

TEST(NumberTextStage, AgreesWithDigitStringRoundingOverManyValues) {
  std::mt19937_64 random(20261222);
  std::uniform_real_distribution<double> unit(1.0, 10.0);
  std::uniform_int_distribution<int> decade(-18, 18);
  for (int i = 0; i < 300000; ++i) {
    double value;
    // clang-format off
    switch (i % 4) {
      case 0: {  // whole exponent range
        do value = fromBits(random()); while (!std::isfinite(value));
        break;
      }
      case 1:  // around the positional thresholds
        value = unit(random) * std::pow(10.0, decade(random));
        break;
      case 2:  // few digits
        value = static_cast<double>(random() % 100000) * std::pow(10.0, decade(random));
        break;
      default:  // runs of nines that carry
        value = (1e16 - static_cast<double>(random() % 64)) * std::pow(10.0, decade(random) - 16);
        break;
    }
    // clang-format on
    if (random() & 1) value = -value;
    DecimalDigits digits = toDecimalDigits(value);
    ASSERT_EQ(doubleText(value), textFromDigitString(digits, 15, 'D')) << hex(bitsOf(value));

    float single = static_cast<float>(value);
    if (i % 4 == 0) single = singleFromBits(static_cast<uint32_t>(random()));
    if (!std::isfinite(single)) continue;
    NumberText text = formatNumber(single);
    ASSERT_EQ(std::string(text.text, text.length), textFromDigitString(toDecimalDigits(widenSingle(single)), 7, 'E'))
        << std::bit_cast<uint32_t>(single);
  }
}

// --- The integer shortcut against the general path ---------------------------

// Checks the Double text of every value(i), i in [0, count), against the
// general digit path; returns the first mismatch's bit pattern or 0.
uint64_t firstShortcutMismatch(uint64_t count, const std::function<double(uint64_t)>& value) {
  std::atomic<uint64_t> mismatch{0};
  inThreads(count, [&](uint64_t begin, uint64_t end) {
    char shortcut[kNumberTextSize];
    char general[kNumberTextSize];
    for (uint64_t i = begin; i < end && mismatch.load(std::memory_order_relaxed) == 0; ++i) {
      for (double x : {value(i), -value(i)}) {
        writeDoubleText(x, shortcut);
        writeExpansionText(expandDecimal(x), ValueType::Double, general);
        if (std::strcmp(shortcut, general) != 0) mismatch = bitsOf(x) | 1;
      }
    }
  });
  return mismatch;
}

TEST(IntegerShortcut, EveryIntegerUpToTenMillion) {
  uint64_t mismatch = firstShortcutMismatch(10000001, [](uint64_t i) { return static_cast<double>(i); });
  EXPECT_EQ(mismatch, 0u) << "near " << hex(mismatch);
}

TEST(IntegerShortcut, RandomIntegersBelowTenToFifteenAndTheBound) {
  constexpr uint64_t kTenToFifteen = 1000000000000000;
  // Every digit count alike, then the last integers below the bound.
  uint64_t mismatch = firstShortcutMismatch(2000000, [](uint64_t i) {
    uint64_t low = 1;
    for (uint64_t digits = 1 + i % 15; digits > 1; --digits) low *= 10;
    return static_cast<double>(low + mix(i) % (9 * low));
  });
  EXPECT_EQ(mismatch, 0u) << "near " << hex(mismatch);
  mismatch = firstShortcutMismatch(100000, [](uint64_t i) { return static_cast<double>(kTenToFifteen - 1 - i); });
  EXPECT_EQ(mismatch, 0u) << "near " << hex(mismatch);
  EXPECT_EQ(doubleText(999999999999999.0), " 999999999999999");
  EXPECT_EQ(doubleText(-1e15), "-1D+15");
  EXPECT_EQ(doubleText(1e15 + 1), " 1D+15");
  EXPECT_EQ(doubleText(1e15 + 10), " 1.00000000000001D+15");
}

// --- The 16 digits against the exact decimal value ---------------------------

// 64-bit values into and out of GMP: its _ui functions take an unsigned
// long, which has 32 bits on 32-bit targets.
void setUnsigned64(mpz_t target, uint64_t value) { mpz_import(target, 1, -1, sizeof value, 0, 0, &value); }
uint64_t unsigned64Of(const mpz_t value) {
  uint64_t result = 0;
  if (mpz_sizeinbase(value, 2) <= 64) mpz_export(&result, nullptr, -1, sizeof result, 0, 0, value);
  return result;
}

// The exact value of |x| rounded half up to 16 significant digits.
class ExactDecimal {
 public:
  ExactDecimal() {
    mpz_inits(numerator_, denominator_, quotient_, scratch_, smallest_, largest_, nullptr);
    setUnsigned64(smallest_, 1000000000000000);
    setUnsigned64(largest_, 10000000000000000 - 1);
  }
  ~ExactDecimal() { mpz_clears(numerator_, denominator_, quotient_, scratch_, smallest_, largest_, nullptr); }

  // digits from 10^15 to 10^16 - 1, magnitude = digits × 10^(k - 16).
  void round16(double x, uint64_t& digits, int& k) {
    int exponent;
    double fraction = std::frexp(std::fabs(x), &exponent);
    uint64_t mantissa = static_cast<uint64_t>(std::ldexp(fraction, 53));  // exact
    int binary = exponent - 53;
    k = static_cast<int>(std::floor(std::log10(std::fabs(x)))) + 1;
    for (;;) {
      int scale = 16 - k;  // |x| × 10^scale should lie in [10^15, 10^16)
      setUnsigned64(numerator_, mantissa);
      mpz_set_ui(denominator_, 1);
      if (binary >= 0)
        mpz_mul_2exp(numerator_, numerator_, static_cast<mp_bitcnt_t>(binary));
      else
        mpz_mul_2exp(denominator_, denominator_, static_cast<mp_bitcnt_t>(-binary));
      mpz_ui_pow_ui(scratch_, 10, static_cast<unsigned long>(std::abs(scale)));
      if (scale >= 0)
        mpz_mul(numerator_, numerator_, scratch_);
      else
        mpz_mul(denominator_, denominator_, scratch_);
      mpz_fdiv_q(quotient_, numerator_, denominator_);
      if (mpz_cmp(quotient_, smallest_) < 0) {
        --k;
      } else if (mpz_cmp(quotient_, largest_) > 0) {
        ++k;
      } else {
        break;
      }
    }
    // floor(q + 1/2) = floor((2n + d) / 2d)
    mpz_mul_2exp(numerator_, numerator_, 1);
    mpz_add(numerator_, numerator_, denominator_);
    mpz_mul_2exp(denominator_, denominator_, 1);
    mpz_fdiv_q(quotient_, numerator_, denominator_);
    digits = unsigned64Of(quotient_);
    if (digits == 10000000000000000) {
      digits = 1000000000000000;
      ++k;
    }
  }

 private:
  mpz_t numerator_, denominator_, quotient_, scratch_;
  mpz_t smallest_, largest_;  // 10^15 and 10^16 - 1
};

class DecimalDigitsProperty : public EachEngine {};
RANGSUM_ON_EACH_ENGINE(DecimalDigitsProperty);

TEST_P(DecimalDigitsProperty, SixteenDigitsWithinOneUnitOfExactHalfUp) {
  constexpr uint64_t kValues = 1000000;
  std::atomic<uint64_t> differing{0};
  std::atomic<uint64_t> badValue{0};
  inThreads(kValues, [&](uint64_t begin, uint64_t end) {
    ExactDecimal exact;
    std::mt19937_64 random(begin + 1);
    uint64_t localDiffering = 0;
    for (uint64_t i = begin; i < end; ++i) {
      double x;
      do x = fromBits(random());
      while (!std::isfinite(x) || x == 0);
      DecimalDigits ours = toDecimalDigits(x);
      uint64_t digits = 0;
      for (int j = 0; j < 16; ++j)
        digits = digits * 10 + (j < ours.length ? static_cast<uint64_t>(ours.digits[j] - '0') : 0);
      uint64_t exactDigits;
      int exactK;
      exact.round16(x, exactDigits, exactK);
      // Difference in units of the 16th digit of the smaller exponent.
      // Both digit counts are below 10^16, so the differences fit 64 bits.
      int64_t difference;
      if (ours.k == exactK) {
        difference = static_cast<int64_t>(digits) - static_cast<int64_t>(exactDigits);
      } else if (ours.k == exactK + 1) {
        difference = static_cast<int64_t>(digits) * 10 - static_cast<int64_t>(exactDigits);
      } else if (ours.k + 1 == exactK) {
        difference = static_cast<int64_t>(digits) - static_cast<int64_t>(exactDigits) * 10;
      } else {
        difference = 100;
      }
      if (difference != 0) ++localDiffering;
      if (difference > 1 || difference < -1) badValue = bitsOf(x) | 1;
    }
    differing += localDiffering;
  });
  EXPECT_EQ(badValue.load(), 0u) << "more than one unit off at " << hex(badValue.load());
  double rate = static_cast<double>(differing.load()) / kValues;
  std::printf("16th digit differs from exact half-up rounding for %llu of %llu values (%.2f in 10,000)\n",
              static_cast<unsigned long long>(differing.load()), static_cast<unsigned long long>(kValues),
              rate * 10000);
  EXPECT_LT(rate, 0.001);
}

}  // namespace
}  // namespace rangsum
