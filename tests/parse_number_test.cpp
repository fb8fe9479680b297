// Numeric text parsing: the accepted syntax, the values it gives for each
// target type, the errors Overflow and Type mismatch, the delimiter and the
// new position; a round-trip property over random Doubles; the two
// arithmetic engines against each other.
#include "input/parse_number.h"

#include <gtest/gtest.h>

#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "arith/extended.h"
#include "arith/power_of_ten.h"
#include "arith/x87_unit.h"
#include "frame/frame.h"
#include "output/number_text.h"
#include "testing/engines.h"

namespace rangsum {
namespace {

using VT = ValueType;
constexpr uint16_t kOverflow = error::kOverflow;
constexpr uint16_t kMismatch = error::kTypeMismatch;

// One call of parseNumber, run under catchRuntimeError so that a raised error
// comes back as its number.
struct Call {
  const uint8_t* text;
  uint16_t start;
  ValueType target;
  ParsedNumber result;
};

void convert(void* context) {
  Call* call = static_cast<Call*>(context);
  call->result = parseNumber(call->text, call->start, call->target);
}

// Errors are handed back only while the main routine is running.
class ParseNumber : public ::testing::Test {
 protected:
  void SetUp() override { frame.running = true; }
  void TearDown() override { frame.running = false; }

  static uint16_t parse(const std::string& text, ValueType target, ParsedNumber& result, uint16_t start = 0) {
    Call call{reinterpret_cast<const uint8_t*>(text.c_str()), start, target, {}};
    uint16_t error = catchRuntimeError(convert, &call);
    result = call.result;
    return error;
  }
};

// The value's bit pattern in the target's form.
uint64_t valueBits(const ParsedNumber& parsed, ValueType target) {
  // clang-format off
  switch (target) {
    case VT::Integer:
      return static_cast<uint16_t>(parsed.value.integer);
    case VT::Single:
      return std::bit_cast<uint32_t>(parsed.value.single);
    default:
      return std::bit_cast<uint64_t>(parsed.value.real);
  }
  // clang-format on
}

struct Case {
  std::string text;
  ValueType target;
  uint16_t error;  // 0 when a value is expected
  uint64_t bits;   // the expected value in the target's form
  uint8_t delimiter;
  int position;  // -1: at the end of the text
  uint16_t start = 0;
};

Case real(std::string text, double value, uint8_t delimiter = 0, int position = -1) {
  return {std::move(text), VT::Double, 0, std::bit_cast<uint64_t>(value), delimiter, position};
}
Case realBits(std::string text, uint64_t bits) { return {std::move(text), VT::Double, 0, bits, 0, -1}; }
Case single(std::string text, float value) {
  return {std::move(text), VT::Single, 0, std::bit_cast<uint32_t>(value), 0, -1};
}
Case integer(std::string text, int16_t value, uint8_t delimiter = 0, int position = -1) {
  return {std::move(text), VT::Integer, 0, static_cast<uint16_t>(value), delimiter, position};
}
Case fails(std::string text, uint16_t error, ValueType target = VT::Double) {
  return {std::move(text), target, error, 0, 0, -1};
}

std::string describe(const Case& c) {
  std::string shown;
  for (char text : c.text) {
    const auto ch = static_cast<unsigned char>(text);
    if (ch >= 32 && ch < 127) {
      shown += static_cast<char>(ch);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", ch);
      shown += escaped;
    }
  }
  return "\"" + shown + "\" target " + std::to_string(static_cast<int>(c.target));
}

// Every case on both arithmetic engines.
void checkCases(const std::vector<Case>& cases,
                uint16_t (*parse)(const std::string&, ValueType, ParsedNumber&, uint16_t)) {
  testing::onEachEngine([&](ArithmeticEngine engine) {
    SCOPED_TRACE(std::string(testing::engineName(engine)) + " engine");
    for (const Case& c : cases) {
      SCOPED_TRACE(describe(c));
      ParsedNumber parsed{};
      uint16_t error = parse(c.text, c.target, parsed, c.start);
      EXPECT_EQ(error, c.error);
      if (c.error != 0 || error != 0) continue;
      EXPECT_EQ(valueBits(parsed, c.target), c.bits);
      EXPECT_EQ(parsed.delimiter, c.delimiter);
      EXPECT_EQ(parsed.position, c.position < 0 ? c.text.size() : static_cast<size_t>(c.position));
    }
  });
}

// before, then count times c, then after.
std::string repeated(const char* before, size_t count, char c, const char* after) {
  std::string text(before);
  text.append(count, c);
  text.append(after);
  return text;
}

constexpr double kLargestDouble = std::numeric_limits<double>::max();
constexpr uint64_t kTwoTo63 = 0x43E0000000000000;  // 9223372036854775808

TEST_F(ParseNumber, WorkedExamples) {
  checkCases(
      {
          real("1.5", 1.5),
          real("  -12.5e3", -12500),
          real("1 2 3", 123),
          real("- 1 . 5 E - 3", -0.0015),
          real(".5", 0.5),
          real("5.", 5),
          realBits("", 0),
          realBits("-", 0),
          realBits("+", 0),
          realBits(".", 0),
          realBits("E5", 0),
          real("1E", 1),
          real("1E+", 1),
          real("1D2", 100),
          real("1d2", 100),
          real("1E2", 100),
          real("1+2", 1, '+', 2),
          real("12,5", 12, ',', 3),
          real("1.2.3", 1.2, '.', 4),
          real("ABC", 0, 'A', 1),
          fails("1e400", kOverflow),
          fails("1E99999", kOverflow),
          fails("1.79769313486232E308", kOverflow),
          real("1.7976931348623158E308", kLargestDouble),
          real("1e-400", 0),
          real("0.001E-99999", 0),
          real("12345678901234567890123", 1.2345678901234568e22),
          real("&HFF", 255),
          real("&hff", 255),
          real("&O17", 15),
          real("&17", 15),
          real("&H-1", -1),
          real("&H1G", 1, 'G', 4),
          real("&H 1F", 0, '1', 4),
          real("5%", 5),
          real("5&", 5),
          real("5#", 5),
          real("5!", 5),
          real("5@", 5),
          fails("40000%", kMismatch),
          fails("1.5%", kMismatch),
          fails("1.5&", kMismatch),
          fails("1E2@", kMismatch),
          fails("1.23456@", kMismatch),
          real("&HFFFF%", -1),
          real("%", 0),
      },
      parse);
}

TEST_F(ParseNumber, BlanksDelimiterAndPosition) {
  checkCases(
      {
          real("   ", 0, 0, 3),
          real(" \t\n7 \t\n", 7),
          real("1 000", 1000),
          // CR counts as a blank inside a decimal number only.
          real("1\t2\n3\r4", 1234),
          real("5 %", 5),
          real("1 e 2", 100),
          // Nothing is skipped inside a radix number nor after "&".
          real("& H1F", 0, 'H', 3),
          real("&HF %", 15, '%', 5),
          real("&H1 F", 1, 'F', 5),
          // The delimiter is upper-cased and the position moves past it.
          real("12x", 12, 'X', 3),
          real("7  ,8", 7, ',', 4),
          real("7\r", 7),
          Case{"1,-2", VT::Double, 0, std::bit_cast<uint64_t>(-2.0), 0, 4, 2},
          // A suffix consumes one character; a second one is the delimiter.
          real("5%%", 5, '%', 3),
          real("5#!", 5, '!', 3),
          real("5&&", 5, '&', 3),
          // A second point after a digit stays; before any digit it is taken.
          real("1..", 1, '.', 3),
          real("..5", 0, '5', 3),
          real("-.", 0),
          realBits("-0", 0),
          realBits("-0.000", 0),
          realBits("-0E5", 0),
          // A sign without a letter does not begin an exponent.
          real("1-2", 1, '-', 2),
      },
      parse);
}

TEST_F(ParseNumber, SignificantDigitsAndScale) {
  checkCases(
      {
          // The first 19 digits are exactly the midpoint between 2^63 and the
          // next Double: the dropped digits do not break the tie.
          realBits("9223372036854776832.1", kTwoTo63),
          realBits("9223372036854776833", kTwoTo63 + 1),
          realBits("92233720368547768320000000000E-10", kTwoTo63),
          // Leading zeros are not significant, before or after the point.
          real("0000000000000000000000000001.5", 1.5),
          real(".0000000000000000000000000015", 1.5e-27),
          real("123456789012345678901234567890E-29", 1.234567890123456789),
          // The smallest subnormal, and just above half of it.
          realBits("4.9406564584124654E-324", 1),
          realBits("2.4703282292062328E-324", 1),
          realBits("2.4703282292062327E-324", 0),
          realBits("2.2250738585072014E-308", 0x0010000000000000),
          realBits("2.2250738585072009E-308", 0x000FFFFFFFFFFFFF),
          // Exponents saturate at 32767 and the scale is held in range.
          realBits("1E-99999", 0),
          fails("100000000000000000000E32767", kOverflow),
          fails("1E32768", kOverflow),
          realBits(".00000000000000000001E-32768", 0),
          real("1E0000000000000000000000000000000000005", 1e5),
          real(repeated(".", 200, '0', "1E200"), 0.1),
          // A long mantissa does not move the limit: 10^100 x 10^-32767 is 0,
          // but 10^100 x 10^-400 is 1E-300.
          real(repeated("1", 100, '0', "E-400"), 1e-300),
          // Just below and at the overflow threshold 2^1024 - 2^970.
          real("1.797693134862315807E308", kLargestDouble),
          fails("1.797693134862315808E308", kOverflow),
          real("-1.7976931348623158E308", -kLargestDouble),
          fails("-1.79769313486232D+308", kOverflow),
          // Underflow keeps the sign that was read.
          realBits("-1e-400", 0x8000000000000000),
      },
      parse);
}

TEST_F(ParseNumber, ScanWindow) {
  // A number is read within 255 characters from its first one; the rest is
  // left for the delimiter test.
  const std::string digits255 = repeated("1", 254, '0', "");
  checkCases(
      {
          real(digits255, 1e254),
          real(repeated("1", 254, '0', "5"), 1e254, '5', 256),
          real(repeated("          1", 254, '0', "5"), 1e254, '5', 266),
          real(repeated("1", 254, '0', "%"), 1e254, '%', 256),
          real(repeated("1", 253, ' ', "23"), 12, '3', 256),
          real(repeated("&H", 252, '0', "F1"), 15, '1', 256),
      },
      parse);
}

TEST_F(ParseNumber, RadixNumbers) {
  checkCases(
      {
          // Values of 0..65535 count by their lower 16 bits, for every target.
          real("&H8000", -32768),
          single("&H8000", -32768.0f),
          integer("&H8000", -32768),
          real("&H7FFF", 32767),
          real("&HFFFF", -1),
          real("&H10000", 65536),
          fails("&H10000", kOverflow, VT::Integer),
          fails("&H10000%", kMismatch),
          // "&" keeps the full value and clears the 16-bit fit.
          real("&H8000&", 32768),
          fails("&H8000&", kOverflow, VT::Integer),
          real("&HFFFF&", 65535),
          real("&HFFFF&%", 65535, '%', 8),
          // The 32-bit pattern taken as signed; an integer only with the
          // expected sign.
          real("&HFFFFFFFF", -1),
          fails("&HFFFFFFFF&", kMismatch),
          real("&H80000000", -2147483648.0),
          fails("&H80000000&", kMismatch),
          real("&H-80000000&", -2147483648.0),
          real("&H7FFFFFFF&", 2147483647),
          real("&O37777777777", -1),
          real("&O18", 1, '8', 4),
          real("&H-", 0),
          fails("&H-&", kMismatch),
          fails("&&", kMismatch),
          real("&", 0),
          real("&hAbCdEf&", 0xABCDEF),
          real("&H+10", 16),
          // A digit that carries past 32 bits is applied in 32 bits, ends the
          // number, and the reading is no integer.
          real("&H123456789", 0x23456789),
          real("&H1000000001", 0, '1', 12),
          real("&O40000000000", 0),
          fails("&H123456789&", kMismatch),
          fails("&H123456789", kOverflow, VT::Integer),
          // "@" is accepted after a radix number.
          real("&HFF@", 255),
          real("&HFFFFFFFF@", -1),
      },
      parse);
}

TEST_F(ParseNumber, SuffixRules) {
  checkCases(
      {
          // "&" needs a whole number within the signed 32-bit range.
          real("2147483647&", 2147483647),
          fails("2147483648&", kMismatch),
          real("-2147483648&", -2147483648.0),
          fails("-2147483649&", kMismatch),
          fails("4294967296&", kMismatch),
          fails("99999999999&", kMismatch),
          fails("1E2&", kMismatch),
          fails("5.&", kMismatch),
          fails("-&", kMismatch),
          // "%" needs a whole number within the 16-bit range.
          real("32767%", 32767),
          real("-32768%", -32768),
          fails("32768%", kMismatch),
          fails("-32769%", kMismatch),
          fails("1E2%", kMismatch),
          real("5&%", 5, '%', 3),
          fails("+%", kMismatch),
          // "#" and "!" fit everything, also an overflowing decimal reading,
          // which then overflows in the conversion.
          real("1.5#", 1.5),
          real("1E2!", 100),
          fails("1e400#", kOverflow),
          fails("1e400%", kMismatch),
          // "@": no exponent letter, at most four places, value x 10^4 in 64 bits.
          real("1.2345@", 1.2345),
          fails("1.23450@", kMismatch),
          real("922337203685477.5807@", 922337203685477.5807),
          fails("922337203685477.5808@", kMismatch),
          real("-922337203685477.5808@", -922337203685477.5808),
          fails("-922337203685477.5809@", kMismatch),
          fails("1000000000000000@", kMismatch),
          real("000000000000000000000012.5@", 12.5),
          real(".0001@", 0.0001),
          fails("0.00000@", kMismatch),
          real("@", 0),
          fails("1E@", kMismatch),
      },
      parse);
}

TEST_F(ParseNumber, IntegerTarget) {
  checkCases(
      {
          integer("12345", 12345),
          integer("-32768", -32768),
          integer("1E2", 100),
          integer("&H-8000", -32768),
          // Through the Double, rounded to nearest, ties to even.
          integer("2.5", 2),
          integer("3.5", 4),
          integer("-2.5", -2),
          integer("-3.5", -4),
          integer("2.5000000000000005", 3),
          integer("0.5", 0),
          integer("-0.4", 0),
          integer("32767.4", 32767),
          integer("-32768.5", -32768),
          integer("5&", 5),
          integer(".1E1", 1),
          fails("32767.5", kOverflow, VT::Integer),
          fails("-32768.6", kOverflow, VT::Integer),
          fails("32768", kOverflow, VT::Integer),
          fails("40000", kOverflow, VT::Integer),
          fails("-40000", kOverflow, VT::Integer),
          fails("1E10", kOverflow, VT::Integer),
          fails("1E400", kOverflow, VT::Integer),
          integer("&HFFFFFFFF", -1),
          integer("&H-1", -1),
          integer("1,", 1, ',', 2),
      },
      parse);
}

TEST_F(ParseNumber, SingleTarget) {
  checkCases(
      {
          single("1.5", 1.5f),
          single("0.1", 0.1f),
          single("16777217", 16777216.0f),
          single("3.4028235E38", std::numeric_limits<float>::max()),
          // The Double first, then single precision: the midpoint between
          // 1 and its upper neighbour as a Single ties to even.
          single("1.000000059604644776", 1.0f),
          single("1.4E-45", std::numeric_limits<float>::denorm_min()),
          single("1E-50", 0.0f),
          single("&H7FFFFFFF", 2147483648.0f),
          fails("3.5E38", kOverflow, VT::Single),
          fails("-1E39", kOverflow, VT::Single),
          fails("1E400", kOverflow, VT::Single),
      },
      parse);
}

// For random Doubles the 17-significant-digit text reads back to the same
// Double, except where the rounding of the Extended scaling decides; then the
// result is a neighbour.
TEST_F(ParseNumber, SeventeenDigitRoundTrip) {
  std::mt19937_64 random(20261222);
  constexpr int kSamples = 200000;
  int differing = 0;
  for (int n = 0; n < kSamples; ++n) {
    double x;
    do {
      x = std::bit_cast<double>(random());
    } while (!std::isfinite(x));
    char text[40];
    std::snprintf(text, sizeof text, "%.16e", x);
    ParsedNumber parsed{};
    ASSERT_EQ(parse(text, VT::Double, parsed), 0) << text;
    ASSERT_EQ(parsed.delimiter, 0) << text;
    if (std::bit_cast<uint64_t>(parsed.value.real) == std::bit_cast<uint64_t>(x)) continue;
    ++differing;
    if (x == 0) continue;  // -0 reads as +0
    uint64_t got = std::bit_cast<uint64_t>(parsed.value.real);
    uint64_t want = std::bit_cast<uint64_t>(x);
    EXPECT_EQ(got > want ? got - want : want - got, 1u) << text;
  }
  std::printf("17-digit texts read back to a neighbour: %d of %d\n", differing, kSamples);
  EXPECT_LE(differing, kSamples / 1000);
}

// The printed form reads back: every text formatNumber gives for a Double
// parses to a value that prints as the same text, except the texts above the
// overflow threshold (that of the largest Double), which raise Overflow. The
// same for Singles; every Integer reads back to itself.
TEST_F(ParseNumber, PrintedTextsReadBack) {
  std::mt19937_64 random(5);
  std::vector<double> doubles = {kLargestDouble,
                                 -kLargestDouble,
                                 std::numeric_limits<double>::denorm_min(),
                                 std::numeric_limits<double>::min(),
                                 1e15,
                                 1e-16,
                                 0.1,
                                 2.0 / 3.0};
  for (int n = 0; n < 100000; ++n) {
    double x = std::bit_cast<double>(random());
    if (std::isfinite(x)) doubles.push_back(x);
  }
  int overflowing = 0;
  for (double x : doubles) {
    const std::string text = formatNumber(x).text;
    ParsedNumber parsed{};
    const uint16_t error = parse(text, VT::Double, parsed);
    if (error == kOverflow) {
      ++overflowing;
      EXPECT_EQ(text.substr(1), "1.79769313486232D+308") << text;
      continue;
    }
    ASSERT_EQ(error, 0) << text;
    EXPECT_EQ(parsed.delimiter, 0) << text;
    EXPECT_EQ(formatNumber(parsed.value.real).text, text);
  }
  EXPECT_GE(overflowing, 2);

  for (int n = 0; n < 100000; ++n) {
    float x = std::bit_cast<float>(static_cast<uint32_t>(random()));
    if (!std::isfinite(x)) continue;
    const std::string text = formatNumber(x).text;
    ParsedNumber parsed{};
    ASSERT_EQ(parse(text, VT::Single, parsed), 0) << text;
    EXPECT_EQ(formatNumber(parsed.value.single).text, text);
  }

  for (int value = -32768; value <= 32767; ++value) {
    const std::string text = formatNumber(static_cast<int16_t>(value)).text;
    ParsedNumber parsed{};
    ASSERT_EQ(parse(text, VT::Integer, parsed), 0) << text;
    ASSERT_EQ(parsed.value.integer, value) << text;
  }
}

#if RANGSUM_HAVE_X87_UNIT
// With the processor's unit set to a 53-bit significand before the call, the
// scaling still works with 64 bits (the results equal those under the run's
// own setting), and the setting found is back after a value is returned.
TEST_F(ParseNumber, ScalingPrecisionIsSetAndRestored) {
  const ArithmeticEngine original = selectedArithmeticEngine();
  selectArithmeticEngine(ArithmeticEngine::Hardware);
  const uint16_t runSetting = x87::readControlWord();
  const uint16_t doublePrecision = static_cast<uint16_t>((runSetting & ~x87::kPrecisionAndRounding) | 0x0200);
  std::mt19937_64 random(3);
  for (int n = 0; n < 20000; ++n) {
    char text[40];
    std::snprintf(text, sizeof text, "%019llu.E%d", static_cast<unsigned long long>(random() % 10000000000000000000u),
                  static_cast<int>(random() % 600) - 300);
    ParsedNumber expected{}, got{};
    const uint16_t expectedError = parse(text, VT::Double, expected);
    x87::writeControlWord(doublePrecision);
    const uint16_t error = parse(text, VT::Double, got);
    const uint16_t after = x87::readControlWord();
    x87::writeControlWord(runSetting);
    ASSERT_EQ(error, expectedError) << text;
    // A raised error resets the unit to the run's setting on its way out.
    if (error == 0) {
      ASSERT_EQ(after, doublePrecision) << text;
      ASSERT_EQ(valueBits(got, VT::Double), valueBits(expected, VT::Double)) << text;
    }
  }
  selectArithmeticEngine(original);
}
#endif

// A whole number below 2^32 is taken directly rather than scaled: the scaling
// of its padded mantissa must round to the same integer on both engines.
TEST(ParseNumberWholeNumbers, ScalingRoundsToTheInteger) {
  std::mt19937_64 random(11);
  testing::onEachEngine([&](ArithmeticEngine) {
    for (int n = 0; n < 300000; ++n) {
      const uint64_t value = n < 100000 ? static_cast<uint64_t>(n + 1) : (random() & UINT32_MAX) | 1;
      int digits = 0;
      uint64_t padded = value;
      for (uint64_t rest = value; rest != 0; rest /= 10) ++digits;
      for (int d = digits; d < 19; ++d) padded *= 10;
      const double scaled = extendedToDouble(scaleByPowerOfTen(extendedFromUnsigned(padded), digits - 19));
      ASSERT_EQ(scaled, static_cast<double>(value)) << value;
    }
  });
}

// Random texts under the hardware and the software engine: the same value
// bits or the same error.
TEST_F(ParseNumber, EnginesAgree) {
  std::mt19937_64 random(7);
  constexpr int kTexts = 50000;
  for (int n = 0; n < kTexts; ++n) {
    std::string text;
    if (random() % 4 == 0) text += '-';
    int digits = 1 + static_cast<int>(random() % 24);
    int pointAt = static_cast<int>(random() % static_cast<unsigned>(digits + 1));
    for (int d = 0; d < digits; ++d) {
      if (d == pointAt) text += '.';
      text += static_cast<char>('0' + random() % 10);
    }
    if (random() % 2 == 0) {
      text += 'E';
      text += std::to_string(static_cast<int>(random() % 700) - 350);
    }
    const ValueType target = random() % 4 == 0 ? VT::Single : VT::Double;
    ParsedNumber hardware{}, software{};
    const uint16_t hardwareError =
        testing::onEngine(ArithmeticEngine::Hardware, [&] { return parse(text, target, hardware); });
    const uint16_t softwareError =
        testing::onEngine(ArithmeticEngine::Software, [&] { return parse(text, target, software); });
    ASSERT_EQ(hardwareError, softwareError) << text;
    if (hardwareError == 0) {
      ASSERT_EQ(valueBits(hardware, target), valueBits(software, target)) << text;
    }
  }
}

}  // namespace
}  // namespace rangsum
