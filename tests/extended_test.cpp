// The two arithmetic engines: bit-identical results over random and edge
// operands, and the rounding rules of each operation on chosen values, run
// on every engine the build has.
#include "arith/extended.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "arith/power_of_ten.h"
#include "testing/engine_cases.h"

namespace rangsum {

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stand in the namespace of
// Extended and outside the unnamed one below. Failures then show the value in hex instead of its
// raw bytes.
void PrintTo(const Extended& value, std::ostream* out) { *out << engine_cases::hex(value); }

namespace {

using engine_cases::bitsOf;
using engine_cases::doubleFromBits;

// This is 2^1024 - 2^971. Its last place is worth 2^971, so 2^970 is half a place, the amount that
// the overflow cases turn on.
constexpr double kLargest = 1.7976931348623157e308;
// This is 2^-1074, the spacing of the subnormal Doubles.
constexpr double kSmallestSubnormal = 4.9406564584124654e-324;
// This is 2^-1022; the next Double below it is the largest subnormal.
constexpr double kSmallestNormal = 2.2250738585072014e-308;

// The result is exact from 2^-1074 to 2^1023. Sums of two powers in the cases are exact too while
// they span at most 53 bits, as 2^-53 + 2^-105 does.
double power2(int exponent) { return std::ldexp(1.0, exponent); }

using testing::availableEngines;
using testing::engineName;

// Every test runs with the unit prepared as for a run and the hardware
// engine (where there is one) selected afterwards.
class ExtendedArithmetic : public ::testing::Test {
 protected:
  void SetUp() override { beginArithmetic(); }
  // A loop over the engines leaves its last one selected, and the selection outlives the test
  // object, so it is set back before the next test.
  void TearDown() override {
    selectArithmeticEngine(ArithmeticEngine::Hardware);
    endArithmetic();
  }
};

class EngineDifferential : public ExtendedArithmetic {
 protected:
  // With a single engine there is nothing to compare, and a skip in SetUp keeps the test body from
  // running.
  void SetUp() override {
    if (!hardwareArithmeticAvailable()) GTEST_SKIP() << "no extended unit on this target";
    ExtendedArithmetic::SetUp();
  }
};

// --- The two engines against each other -----------------------------------

TEST_F(EngineDifferential, RandomOperandsOfEveryOperation) {
  using engine_cases::Operation;
  const struct {
    Operation operation;
    uint64_t count;
  } runs[] = {
      {Operation::Addition, 2'000'000}, {Operation::Product, 1'000'000},  {Operation::Scaling, 500'000},
      {Operation::ToDouble, 1'000'000}, {Operation::FromDouble, 300'000}, {Operation::FromUnsigned, 300'000},
      {Operation::ToSingle, 1'000'000},
  };
  for (const auto& run : runs) {
    // The comparison returns text, empty when the engines agree, so a difference appears in the
    // failure message itself.
    EXPECT_EQ(engine_cases::firstMismatch(run.operation, 20261222, run.count), "") << engine_cases::name(run.operation);
  }
}

// Values where an operation changes behaviour, each against each.
std::vector<double> edgeDoubles() {
  // The values sit on or next to a limit: Double precision at 2^53, overflow around 2^970, the
  // subnormal range, and the limits of Single. FLT_MAX is 2^128 - 2^104, so 2^128 - 2^103 lies
  // half a place above it, and 2^-150 is half the smallest Single.
  std::vector<double> values = {0.0,
                                1.0,
                                3.0,
                                0.1,
                                power2(53),
                                power2(53) + 2,
                                power2(64),
                                kLargest,
                                std::nextafter(kLargest, 0.0),
                                power2(970),
                                power2(969),
                                power2(970) - power2(917),
                                kSmallestNormal,
                                std::nextafter(kSmallestNormal, 0.0),
                                kSmallestSubnormal,
                                3 * kSmallestSubnormal,
                                static_cast<double>(FLT_MAX),
                                std::ldexp(1.0, 128) - std::ldexp(1.0, 103),
                                std::nextafter(std::ldexp(1.0, 128) - std::ldexp(1.0, 103), 0.0),
                                std::ldexp(1.0, -149),
                                std::ldexp(1.0, -150),
                                std::nextafter(std::ldexp(1.0, -150), 1.0),
                                std::ldexp(1.0, -126),
                                1.0 + power2(-52),
                                power2(-53),
                                power2(-53) + power2(-105),
                                power2(-53) - power2(-106),
                                power2(-64),
                                1e308,
                                1e-308};
  // The size is taken before the loop because push_back makes the vector grow; tested against
  // values.size() the loop would not end. The 30 values become 60, with -0.0 among them.
  const size_t count = values.size();
  for (size_t i = 0; i < count; ++i) values.push_back(-values[i]);
  return values;
}

TEST_F(EngineDifferential, EdgeValuesAgainstEachOther) {
  const std::vector<double> values = edgeDoubles();
  for (double a : values) {
    EXPECT_EQ(engine_cases::compareFromDouble(a), "");
    EXPECT_EQ(engine_cases::compareToSingle(a), "");
    // Both orders of a pair are tried, 60 x 60 = 3600 additions, so an engine that treats its
    // operands unequally shows up.
    for (double b : values) EXPECT_EQ(engine_cases::compareAddition(a, b), "");
  }
}

TEST_F(EngineDifferential, EveryTableFactorTimesEdgeValues) {
  std::vector<Extended> operands;
  for (double value : edgeDoubles()) operands.push_back(extendedFromDouble(value));
  // 9999999999999999999 and UINT64_MAX need all 64 bits of the significand, which no operand made
  // from a Double does.
  for (uint64_t mantissa : {UINT64_C(1), UINT64_C(9999999999999999999), UINT64_C(1000000000000000000), UINT64_MAX}) {
    operands.push_back(extendedFromUnsigned(mantissa));
  }
  for (const auto* table : {&kPositivePowersOfTen, &kNegativePowersOfTen}) {
    for (int group = 0; group < 3; ++group) {
      // The third group is read up to digit 5, the first two up to 7. That gives 19 factors from
      // each table, and the index is one less than the digit.
      for (int digit = 1; digit <= (group == 2 ? 5 : 7); ++digit) {
        const Extended factor = (*table)[group][digit - 1];
        for (const Extended& v : operands) {
          EXPECT_EQ(engine_cases::compareProduct(v, factor), "");
          // The product goes on into the conversion to Double. Products such as 1e308 times ten
          // lie outside the range of a Double, so the conversion is also compared on values that
          // no Double operand could supply.
          const Extended product = multiply(v, factor);
          EXPECT_EQ(engine_cases::compareToDouble(product), "");
        }
      }
    }
  }
}

// --- Rounding rules, on every engine ----------------------------------------

struct AdditionCase {
  const char* what;
  double a;
  double b;
  // This is the expected return value of addDoubles. When it is false the sum below is not used,
  // and the caller's variable must stay as it was.
  bool fits;
  double sum;  // when it fits
};

// The sum is rounded to 64 bits and then to the 53 of a Double. In the first case the last of the
// 64 places is worth 2^-63, so 2^-105 is lost and 1 + 2^-53 remains, an exact half that goes to
// the even 1.0. One rounding would give 1 + 2^-52. In the same way kLargest + 2^970 - 2^917
// becomes the overflow threshold, because a 64-bit place up there is worth 2^960.
TEST_F(ExtendedArithmetic, AdditionRoundsTo64BitsThenToDouble) {
  // clang-format off
  const AdditionCase cases[] = {
      // Rounding the exact sum once would give a different Double here.
      {"just above a Double half, the 64-bit sum is the half: to even, down", 1.0, power2(-53) + power2(-105), true, 1.0},
      {"just below a Double half, the 64-bit sum is the half: to even, up", 1.0 + power2(-52), power2(-53) - power2(-106),
       true, 1.0 + power2(-51)},
      {"subtraction just below a half below 1: to even, 1", 1.0, -(power2(-54) + power2(-106)), true, 1.0},
      // Exact halves: both roundings agree.
      {"exact half, even below", 1.0, power2(-53), true, 1.0},
      {"exact half, even above", 1.0 + power2(-52), power2(-53), true, 1.0 + power2(-51)},
      {"2^53 + 1 rounds back to 2^53", power2(53), 1.0, true, power2(53)},
      {"2^53 + 3 rounds up to 2^53 + 4", power2(53) + 2, 1.0, true, power2(53) + 4},
      {"beyond a half: up", 1.0, power2(-53) + power2(-60), true, 1.0 + power2(-52)},
      {"exact", 1.5, 2.25, true, 3.75},
      {"opposite values cancel to +0", -2.5, 2.5, true, 0.0},
      {"counter step from a negative value", -1e300, 1.0, true, -1e300},
      {"subnormal plus subnormal", kSmallestSubnormal, 2 * kSmallestSubnormal, true, 3 * kSmallestSubnormal},
      {"smallest normal minus smallest subnormal", kSmallestNormal, -kSmallestSubnormal, true,
       std::nextafter(kSmallestNormal, 0.0)},
      {"largest subnormal plus smallest subnormal becomes normal", std::nextafter(kSmallestNormal, 0.0),
       kSmallestSubnormal, true, kSmallestNormal},
      // The top of the range.
      {"1E308 + 1E308 overflows", 1e308, 1e308, false, 0},
      {"-1E308 - 1E308 overflows", -1e308, -1e308, false, 0},
      {"largest plus half its last place overflows", kLargest, power2(970), false, 0},
      {"largest plus a quarter of its last place stays", kLargest, power2(969), true, kLargest},
      {"just under the half: the 64-bit sum is the half, so it overflows", kLargest, power2(970) - power2(917), false, 0},
      {"two 64-bit places under the threshold stays", kLargest, power2(970) - power2(961), true, kLargest},
      {"largest plus 1 stays", kLargest, 1.0, true, kLargest},
      {"largest minus largest", kLargest, -kLargest, true, 0.0},
  };
  // clang-format on
  for (ArithmeticEngine engine : availableEngines()) {
    selectArithmeticEngine(engine);
    for (const AdditionCase& c : cases) {
      SCOPED_TRACE(std::string(engineName(engine)) + ": " + c.what);
      // The 42 is a marker: after an overflow it must still be there, which shows that addDoubles
      // wrote nothing.
      double sum = 42.0;
      EXPECT_EQ(addDoubles(c.a, c.b, sum), c.fits);
      // The bits are compared because == takes +0 and -0 as equal.
      EXPECT_EQ(bitsOf(sum), bitsOf(c.fits ? c.sum : 42.0)) << sum;
    }
  }
}

// Zeros of opposite sign add up to +0 when rounding to nearest, and only two negative zeros give
// -0. The rule does not depend on the order of the operands, so both orders are listed.
TEST_F(ExtendedArithmetic, AdditionKeepsTheSignOfZeroSums) {
  const struct {
    double a, b, sum;
  } cases[] = {{0.0, 0.0, 0.0},  {-0.0, -0.0, -0.0}, {-0.0, 0.0, 0.0},
               {0.0, -0.0, 0.0}, {-0.0, 1.0, 1.0},   {-1.0, -0.0, -1.0}};
  for (ArithmeticEngine engine : availableEngines()) {
    selectArithmeticEngine(engine);
    for (const auto& c : cases) {
      double sum = 42.0;
      ASSERT_TRUE(addDoubles(c.a, c.b, sum));
      EXPECT_EQ(bitsOf(sum), bitsOf(c.sum)) << engineName(engine) << ": " << c.a << " + " << c.b;
    }
  }
}

struct ToDoubleCase {
  const char* what;
  Extended value;
  double result;
};

// Packs the sign into bit 15 and the biased exponent into the 15 bits below it. A value is its
// mantissa times 2^(exponent - 63) with the leading one stored, so 0xC000000000000000 with
// biased(0) is 1.5. Bias plus exponent must stay within 15 bits, or it would run into the sign.
constexpr uint16_t biased(int exponent, bool negative = false) {
  return static_cast<uint16_t>((negative ? 0x8000 : 0) | (kExtendedBias + exponent));
}

// A normal result drops 64 - 53 = 11 bits, so 0x400 in the mantissa is half a place and 0x800 a
// whole one. A subnormal result drops more and must still be rounded once. For 0xFFFFFFFFFFFFE801
// at 2^-1023 a place is 0x1000 and the remainder 0x801 is over half, so it goes up to 0x...F000.
// Rounded to 53 bits first it would become 0x...E800, an exact half, and fall to the even
// 0x...E000.
TEST_F(ExtendedArithmetic, ExtendedToDoubleRoundsOnceIncludingSubnormals) {
  const double infinity = std::numeric_limits<double>::infinity();
  // clang-format off
  const ToDoubleCase cases[] = {
      {"exact", {UINT64_C(0xC000000000000000), biased(0)}, 1.5},
      {"half of the last place, even: down", {UINT64_C(0x8000000000000400), biased(0)}, 1.0},
      {"half of the last place, odd: up", {UINT64_C(0x8000000000000C00), biased(0)}, 1.0 + power2(-51)},
      {"just over half: up", {UINT64_C(0x8000000000000401), biased(0)}, 1.0 + power2(-52)},
      {"carry into the next power of two", {UINT64_C(0xFFFFFFFFFFFFFC00), biased(0, true)}, -2.0},
      // The overflow threshold 2^1024 - 2^970.
      {"largest Double exactly", {UINT64_C(0xFFFFFFFFFFFFF800), biased(1023)}, kLargest},
      {"just below the threshold", {UINT64_C(0xFFFFFFFFFFFFFBFF), biased(1023)}, kLargest},
      {"at the threshold", {UINT64_C(0xFFFFFFFFFFFFFC00), biased(1023)}, infinity},
      {"negative, at the threshold", {UINT64_C(0xFFFFFFFFFFFFFC00), biased(1023, true)}, -infinity},
      {"far beyond", {UINT64_C(0x8000000000000000), biased(5000)}, infinity},
      // Subnormal results, rounded once at the subnormal spacing 2^-1074.
      {"smallest subnormal", {UINT64_C(0x8000000000000000), biased(-1074)}, kSmallestSubnormal},
      {"1.5 of the smallest: to even, 2", {UINT64_C(0xC000000000000000), biased(-1074)}, 2 * kSmallestSubnormal},
      {"2.5 of the smallest: to even, 2", {UINT64_C(0xA000000000000000), biased(-1073)}, 2 * kSmallestSubnormal},
      {"a little over 2.5: 3", {UINT64_C(0xA000000000000001), biased(-1073)}, 3 * kSmallestSubnormal},
      {"exactly half of the smallest: to even, 0", {UINT64_C(0x8000000000000000), biased(-1075)}, 0.0},
      {"just over half of the smallest", {UINT64_C(0x8000000000000001), biased(-1075)}, kSmallestSubnormal},
      {"0.75 of the smallest", {UINT64_C(0xC000000000000000), biased(-1075)}, kSmallestSubnormal},
      {"negative, just below half of the smallest: -0", {UINT64_C(0xFFFFFFFFFFFFFFFF), biased(-1076, true)}, -0.0},
      {"far below: 0", {UINT64_C(0xFFFFFFFFFFFFFFFF), biased(-1200)}, 0.0},
      {"just below the smallest normal rounds up to it", {UINT64_C(0xFFFFFFFFFFFFFFFF), biased(-1023)}, kSmallestNormal},
      {"largest subnormal, rounded from below", {UINT64_C(0xFFFFFFFFFFFFE801), biased(-1023)},
       std::nextafter(kSmallestNormal, 0.0)},
      {"zero", {}, 0.0},
      {"negative zero", {0, 0x8000}, -0.0},
  };
  // clang-format on
  for (ArithmeticEngine engine : availableEngines()) {
    selectArithmeticEngine(engine);
    for (const ToDoubleCase& c : cases) {
      // Overflow shows as an infinity in the result here, with no separate report, and the bit
      // comparison also tells -0 from 0.
      EXPECT_EQ(bitsOf(extendedToDouble(c.value)), bitsOf(c.result)) << engineName(engine) << ": " << c.what;
    }
  }
}

// A Double has 53 significant bits and the integers at most 64, so nothing is rounded. Except for
// zero the leading one is moved to bit 63 and the exponent makes up for the shift: the smallest
// subnormal is a single bit and becomes 2^63 with exponent -1074.
TEST_F(ExtendedArithmetic, ConversionsIntoExtendedAreExactAndNormalised) {
  const struct {
    const char* what;
    double value;
    Extended expected;
  } fromDouble[] = {
      {"1.0", 1.0, {UINT64_C(1) << 63, biased(0)}},
      {"-0.1", -0.1, {UINT64_C(0xCCCCCCCCCCCCD000), biased(-4, true)}},
      {"-0.0 keeps its sign", -0.0, {0, 0x8000}},
      {"largest Double", kLargest, {UINT64_C(0xFFFFFFFFFFFFF800), biased(1023)}},
      {"smallest subnormal is normalised", kSmallestSubnormal, {UINT64_C(1) << 63, biased(-1074)}},
      {"largest subnormal is normalised",
       std::nextafter(kSmallestNormal, 0.0),
       {UINT64_C(0xFFFFFFFFFFFFF000), biased(-1023)}},
  };
  // The exponent is the position of the highest set bit: 10 is binary 1010, so its top bit moves
  // from 3 to 63 and the exponent is 3. Zero has no such bit and is the empty Extended.
  const struct {
    uint64_t value;
    Extended expected;
  } fromUnsigned[] = {
      {0, {}},
      {1, {UINT64_C(1) << 63, biased(0)}},
      {10, {UINT64_C(0xA000000000000000), biased(3)}},
      {UINT64_MAX, {UINT64_MAX, biased(63)}},  // all 64 bits kept
      {UINT64_C(9999999999999999999), {UINT64_C(9999999999999999999), biased(63)}},
      {UINT64_C(1234567890123456789), {UINT64_C(1234567890123456789) << 3, biased(60)}},
  };
  for (ArithmeticEngine engine : availableEngines()) {
    selectArithmeticEngine(engine);
    for (const auto& c : fromDouble)
      EXPECT_EQ(extendedFromDouble(c.value), c.expected) << engineName(engine) << ": " << c.what;
    for (const auto& c : fromUnsigned)
      EXPECT_EQ(extendedFromUnsigned(c.value), c.expected) << engineName(engine) << ": " << c.value;
  }
}

// The 128-bit product of the mantissas is cut to its top 64 bits. For a tenth times ten,
// 0xCCCCCCCCCCCCCCCD x 10 is 2^67 + 2. The last place kept there is worth 16, so the 2 is below
// half and falls away, which leaves exactly 1.
TEST_F(ExtendedArithmetic, ProductsRoundTo64BitsToNearestEven) {
  const struct {
    const char* what;
    Extended a, b, product;
  } cases[] = {
      {"exact: 10 x 10",
       {UINT64_C(0xA000000000000000), biased(3)},
       {UINT64_C(0xA000000000000000), biased(3)},
       {UINT64_C(0xC800000000000000), biased(6)}},
      // 1.5 x (1 + 2^-63) = 1.5 + 1.5 x 2^-63: the last kept bit is odd
      // and the rest an exact half.
      {"exact half, odd: up",
       {UINT64_C(0xC000000000000000), biased(0)},
       {UINT64_C(0x8000000000000001), biased(0)},
       {UINT64_C(0xC000000000000002), biased(0)}},
      {"exact half, even: down",
       {UINT64_C(0xC000000000000000), biased(0)},
       {UINT64_C(0x8000000000000003), biased(0)},
       {UINT64_C(0xC000000000000004), biased(0)}},
      {"leading bit 127, rest below half",
       {UINT64_MAX, biased(0)},
       {UINT64_MAX, biased(0)},
       {UINT64_C(0xFFFFFFFFFFFFFFFE), biased(1)}},
      {"sign of the product",
       {UINT64_C(0xA000000000000000), biased(3, true)},
       {UINT64_C(0xC000000000000000), biased(-1)},
       {UINT64_C(0xF000000000000000), biased(2, true)}},
      {"tenth x 10 rounds to 1",
       {UINT64_C(0xCCCCCCCCCCCCCCCD), biased(-4)},
       {UINT64_C(0xA000000000000000), biased(3)},
       {UINT64_C(1) << 63, biased(0)}},
      {"zero times a value keeps the product's sign", {0, 0x8000}, {UINT64_C(1) << 63, biased(10)}, {0, 0x8000}},
  };
  for (ArithmeticEngine engine : availableEngines()) {
    selectArithmeticEngine(engine);
    for (const auto& c : cases) EXPECT_EQ(multiply(c.a, c.b), c.product) << engineName(engine) << ": " << c.what;
  }
}

// A Single keeps 24 bits, so at 1 its last place is 2^-23. 1 + 2^-24 is half a place and goes to
// the even 1, while 1 + 3 x 2^-24 is one and a half and goes up to 1 + 2^-22. A value too small
// for a Single counts as fitting and becomes a zero with its sign; only one too large is reported.
TEST_F(ExtendedArithmetic, DoubleToSingleRoundsAndReportsOverflow) {
  const float singleMax = FLT_MAX;
  // This is the smallest subnormal Single, and the spacing at which results below 2^-126 are
  // rounded.
  const float smallestSingle = std::ldexp(1.0f, -149);
  const struct {
    const char* what;
    double value;
    bool fits;
    float single;
  } cases[] = {
      {"0.1 to nearest", 0.1, true, 0.1f},
      {"exact half, even: down", 1.0 + std::ldexp(1.0, -24), true, 1.0f},
      {"exact half, odd: up", 1.0 + 3 * std::ldexp(1.0, -24), true, 1.0f + std::ldexp(1.0f, -22)},
      {"largest Single", singleMax, true, singleMax},
      {"just below the Single overflow boundary", std::nextafter(std::ldexp(1.0, 128) - std::ldexp(1.0, 103), 0.0),
       true, singleMax},
      {"at the Single overflow boundary", std::ldexp(1.0, 128) - std::ldexp(1.0, 103), false, 0},
      {"1E39 overflows", 1e39, false, 0},
      {"-1E39 overflows", -1e39, false, 0},
      {"the largest Double overflows", kLargest, false, 0},
      {"smallest subnormal Single", std::ldexp(1.0, -149), true, smallestSingle},
      {"half of it: to even, 0", std::ldexp(1.0, -150), true, 0.0f},
      {"just over half of it", std::nextafter(std::ldexp(1.0, -150), 1.0), true, smallestSingle},
      {"1.5 of it: to even, 2", 1.5 * std::ldexp(1.0, -149), true, 2 * smallestSingle},
      {"a subnormal Double: -0", -kSmallestSubnormal, true, -0.0f},
      {"1E-46: 0", 1e-46, true, 0.0f},
      {"just below the smallest normal Single rounds up to it", std::nextafter(std::ldexp(1.0, -126), 0.0), true,
       std::ldexp(1.0f, -126)},
  };
  for (ArithmeticEngine engine : availableEngines()) {
    selectArithmeticEngine(engine);
    for (const auto& c : cases) {
      // As with addDoubles, the marker must survive when the value does not fit.
      float single = 42.0f;
      EXPECT_EQ(doubleToSingle(c.value, single), c.fits) << engineName(engine) << ": " << c.what;
      EXPECT_EQ(bitsOf(single), bitsOf(c.fits ? c.single : 42.0f)) << engineName(engine) << ": " << c.what;
    }
  }
}

// The first case needs the carries between the partial products: (2^64 - 1)^2 is 2^128 - 2^65 + 1,
// so the high half is 2^64 - 2 and the low half 1. 2^63 x 2 has just the lowest bit of the high
// half set, and 0xFFFFFFFF squared still fits in the low half.
TEST(WideProduct, HalvesGiveTheFull128BitProduct) {
  const struct {
    uint64_t a, b, high, low;
  } cases[] = {
      {UINT64_MAX, UINT64_MAX, UINT64_C(0xFFFFFFFFFFFFFFFE), 1},
      {UINT64_C(1) << 63, 2, 1, 0},
      {UINT64_C(0xFFFFFFFF), UINT64_C(0xFFFFFFFF), 0, UINT64_C(0xFFFFFFFE00000001)},
      {UINT64_C(0x123456789ABCDEF0), UINT64_C(0x0FEDCBA987654321), UINT64_C(0x0121FA00AD77D742),
       UINT64_C(0x2236D88FE5618CF0)},
      {0, UINT64_MAX, 0, 0},
  };
  for (const auto& c : cases) {
    const software::WideProduct p = software::multiplyHalves(c.a, c.b);
    EXPECT_EQ(p.high, c.high) << std::hex << c.a << " x " << c.b;
    EXPECT_EQ(p.low, c.low) << std::hex << c.a << " x " << c.b;
  }
}

#if RANGSUM_HAVE_X87_UNIT
// A plain TEST without the fixture, because it calls beginArithmetic() and endArithmetic() itself
// and has to set the control word before the first of them.
TEST(ArithmeticControlWord, BeginSetsSixtyFourBitsToNearestAndEndRestores) {
  // The word is kept so that the last line can put it back for the tests that run later in this
  // process.
  const uint16_t original = x87::readControlWord();
  // A unit left at a 53-bit significand and rounding up: the additions would
  // round once, and upwards.
  const uint16_t foreign = 0x0A7F;
  // This must come before beginArithmetic(), which takes the word it finds as the one to restore.
  x87::writeControlWord(foreign);
  // Bits 8 and 9 must both be set afterwards for a 64-bit significand, and bits 10 and 11 clear
  // for rounding to nearest; 0x133F has them so.
  beginArithmetic();
  // Bits 6, 7 and 13-15 are reserved; the unit reads bit 6 back as set.
  EXPECT_EQ(x87::readControlWord() & 0x1F3F, 0x133F);
  // The sum has to go through the hardware unit, since the control word governs that unit's
  // rounding.
  selectArithmeticEngine(ArithmeticEngine::Hardware);
  double sum = 0;
  // With the foreign word still in force this sum would be rounded up to 1 + 2^-52. To 64 bits and
  // to nearest it becomes the half 1 + 2^-53, and then 1.
  ASSERT_TRUE(addDoubles(1.0, power2(-53) + power2(-105), sum));
  EXPECT_EQ(sum, 1.0);  // rounded twice, to nearest
  // What returns is the word found at the start, 53 bits and rounding up included, and not some
  // default.
  endArithmetic();
  EXPECT_EQ(x87::readControlWord(), foreign);
  x87::writeControlWord(original);
}
#endif

}  // namespace
}  // namespace rangsum
