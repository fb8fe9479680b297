// formatNumber: the printed text of Integer, Single and Double values. A sign
// position (blank or "-"), then the number in positional form when it needs
// no more than displayDigits digits on either side of the point, otherwise in
// exponent form with the letter "D" (Double) or "E" (Single).
#include "output/number_text.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "arith/double_format.h"
#include "output/decimal_digits.h"
#include "output/decimal_writer.h"

namespace rangsum {
namespace {

// The one text area that every call of formatNumber overwrites.
char textArea[kNumberTextSize];

// The number of digits without the trailing "0"s, of `count` digits standing
// at the end of a 16-character buffer behind leading "0"s, eight at a time:
// in a little-endian word of eight digit characters the last one is the top
// byte. The first of the digits is not "0", so one of the two words has a
// nonzero byte.
int significantLength(const char (&buffer)[16], int count) {
  uint64_t word;
  std::memcpy(&word, buffer + 8, 8);
  word ^= detail::kZeros;
  int end = 16;
  if (word == 0) {
    std::memcpy(&word, buffer, 8);
    word ^= detail::kZeros;
    end = 8;
  }
  return end - std::countl_zero(word) / 8 - (16 - count);
}

// The digits field "1#INF" etc. with k = 1 is laid out like any digit string
// with one digit in front of the point: "1.#INF". Returns the end of the text.
char* writeSpecialText(SpecialValue special, char* p) {
  const char* digits = specialDigits(special);
  size_t rest = std::strlen(digits + 1);
  *p++ = digits[0];
  *p++ = '.';
  std::memcpy(p, digits + 1, rest);
  return p + rest;
}

// The digits of a nonzero expansion rounded to the display digits, without
// their trailing zeros.
struct DisplayDigits {
  char buffer[16];
  const char* digits;  // the first of them, never "0"
  int count;           // how many are significant
  int before;          // P: digits in front of the point
};

// Rounds the 16 digits half up to kDisplayDigits. A carry through all nines
// gives 10^kDisplayDigits: the single digit "1" one place up.
template <int kDisplayDigits>
void roundToDisplayDigits(const DecimalExpansion& expansion, DisplayDigits& out) {
  constexpr uint64_t kDivisor = kPowersOfTen[16 - kDisplayDigits];
  uint64_t rounded = (expansion.digits + kDivisor / 2) / kDivisor;
  out.before = expansion.k;
  if (rounded == kPowersOfTen[kDisplayDigits]) {
    rounded = kPowersOfTen[kDisplayDigits - 1];
    ++out.before;
  }
  decimal::writeSixteen(out.buffer, rounded);
  out.digits = out.buffer + 16 - kDisplayDigits;
  out.count = significantLength(out.buffer, kDisplayDigits);
}

// Positional form: no "0" in front of the point (.5, .05), the point only
// where digits follow it, zeros up to the point (1500). Returns the end.
inline char* writePositional(const char* digits, int count, int before, char* p) {
  if (before <= 0) {
    *p++ = '.';
    std::memset(p, '0', static_cast<size_t>(-before));
    p += -before;
    std::memcpy(p, digits, static_cast<size_t>(count));
    return p + count;
  }
  if (before < count) {
    std::memcpy(p, digits, static_cast<size_t>(before));
    p += before;
    *p++ = '.';
    std::memcpy(p, digits + before, static_cast<size_t>(count - before));
    return p + (count - before);
  }
  std::memcpy(p, digits, static_cast<size_t>(count));
  p += count;
  std::memset(p, '0', static_cast<size_t>(before - count));
  return p + (before - count);
}

// Exponent form: d1[.d2...dn], the letter, the exponent's sign, its hundreds
// digit only from 100 on, always its tens and units. Returns the end.
inline char* writeExponentForm(const DisplayDigits& d, char letter, char* p) {
  *p++ = d.digits[0];
  if (d.count > 1) {
    *p++ = '.';
    std::memcpy(p, d.digits + 1, static_cast<size_t>(d.count - 1));
    p += d.count - 1;
  }
  *p++ = letter;
  int exponent = d.before - 1;
  *p++ = exponent >= 0 ? '+' : '-';
  uint32_t magnitude = static_cast<uint32_t>(exponent >= 0 ? exponent : -exponent);
  if (magnitude >= 100) {
    *p++ = static_cast<char>('0' + magnitude / 100);
    magnitude %= 100;
  }
  decimal::writePair(p, magnitude);
  return p + 2;
}

// The text of an expansion: the sign position, then a special value, "0",
// or the rounded digits in positional form when they need at most
// kDisplayDigits places on either side of the point, else in exponent form.
template <int kDisplayDigits>
int writeRealText(const DecimalExpansion& expansion, char letter, char* out) {
  char* p = out;
  *p++ = expansion.negative ? '-' : ' ';
  if (expansion.special != SpecialValue::None) {
    p = writeSpecialText(expansion.special, p);
  } else if (expansion.digits == 0) {
    *p++ = '0';
  } else {
    DisplayDigits d;
    roundToDisplayDigits<kDisplayDigits>(expansion, d);
    // In locals the counts carry this test's bounds into writePositional, and
    // its short copies are compiled inline (read from d, each was a library call).
    const int before = d.before, count = d.count;
    if (before <= kDisplayDigits && count - before <= kDisplayDigits) {
      p = writePositional(d.digits, count, before, p);
    } else {
      p = writeExponentForm(d, letter, p);
    }
  }
  *p = '\0';
  return static_cast<int>(p - out);
}

}  // namespace

int writeExpansionText(const DecimalExpansion& expansion, ValueType type, char* out) {
  if (type == ValueType::Single) return writeRealText<7>(expansion, 'E', out);
  return writeRealText<15>(expansion, 'D', out);
}

int writeIntegerText(int16_t value, char* out) {
  out[0] = value < 0 ? '-' : ' ';
  uint32_t magnitude = value < 0 ? static_cast<uint32_t>(-static_cast<int32_t>(value)) : static_cast<uint32_t>(value);
  int length = 1 + decimal::writeUnsigned(out + 1, magnitude);
  out[length] = '\0';
  return length;
}

double widenSingle(float value) {
  uint32_t bits = std::bit_cast<uint32_t>(value);
  if ((bits & 0x7F800000) != 0x7F800000) return static_cast<double>(value);  // exact
  // Infinity or NaN: sign, all exponent bits, the 23 fraction bits on top of
  // the 52.
  namespace dbl = double_format;
  const uint64_t wide =
      (uint64_t{bits >> 31} << 63) | dbl::kExponentMask | (uint64_t{bits & 0x7FFFFF} << (dbl::kFractionBits - 23));
  return dbl::fromBits(wide);
}

int writeSingleText(float value, char* out) { return writeRealText<7>(expandDecimal(widenSingle(value)), 'E', out); }

int writeDoubleText(double value, char* out) {
  // writeWholeDoubleText: the shortcut for integer-valued Doubles with 0 <= |x| < 10^15: the text is
  // the sign position and the integer's decimal digits, which is the text
  // the general path gives. Why:
  //
  // Let I = |x| have d <= 15 digits, 10^(d-1) <= I < 10^d, so the exact
  // I·10^-d lies in [0.1, 1 - 10^-15]. The exponent estimate is d or d - 1.
  // Scaling by 10^-k takes at most two table factors (k <= 15 has two octal
  // digits) and the scale-limit test at most one multiplication by tenth.
  // Each factor is within a relative 2^-64 of its exact value and each
  // product is rounded within 2^-64, so the scaled v is within a relative
  // 6·2^-64 < 3.3·10^-19 of I·10^-d. Hence:
  // - the scale-limit test multiplies by tenth exactly when the estimate was
  //   d - 1: for k = d, v <= (1 - 10^-15)(1 + 3.3·10^-19) stays below the
  //   limit 1 - 5.0·10^-17; for k = d - 1, v >= 1 - 3.3·10^-19 is above it;
  // - v·10^16 lies within 10^16 · 3.3·10^-19 < 0.004 of the integer
  //   I·10^(16-d), and with the rounding addend (0.49982 of a unit) the floor
  //   of the digit extraction is that integer (0.004 < 0.49982 and
  //   0.49982 + 0.004 < 1).
  // So the 16 digits are I's d digits followed by 16 - d >= 1 zeros, with
  // k = d. Rounding to 15 digits looks at the 16th digit, a zero, and leaves
  // the digits alone (no carry, even for fifteen 9s); the zeros drop; there
  // are d <= 15 digits in front of the point and none behind it, so the
  // positional form writes exactly I's digits.
  //
  // The bound is exact: an integer from 10^15 on has 16 or more digits, all
  // 16 leading ones show in the expansion, and with 16 digits in front of
  // the point the text takes the exponent form whatever its 16th digit is
  // (10^15 prints as 1D+15, 10^15 + 10 as 1.00000000000001D+15). Zero and -0
  // both give " 0", as the digit conversion has it.
  const int whole = writeWholeDoubleText(value, out);
  if (whole != 0) return whole;
  return writeRealText<15>(expandDecimal(value), 'D', out);
}

int writeCountingTextAfresh(double value, char* out, CountingText& last) {
  const int length = writeWholeDoubleText(value, out);
  if (length == 0) return writeRealText<15>(expandDecimal(value), 'D', out);
  // An integer: a count may go on from it.
  if (value >= 0 && value <= kLastCountingValue) {
    last.values = __builtin_bswap64(detail::eightDigitValues(static_cast<uint32_t>(value)));
    last.next = value + 1.0;
  }
  return length;
}

NumberText formatNumber(int16_t value) {
  int length = writeIntegerText(value, textArea);
  return NumberText{textArea, static_cast<uint8_t>(length)};
}

NumberText formatNumber(float value) {
  int length = writeSingleText(value, textArea);
  return NumberText{textArea, static_cast<uint8_t>(length)};
}

NumberText formatNumber(double value) {
  int length = writeDoubleText(value, textArea);
  return NumberText{textArea, static_cast<uint8_t>(length)};
}

NumberText formatNumber(const void* value, ValueType type) {
  // clang-format off
  switch (type) {
    case ValueType::Integer: {
      int16_t integer;
      std::memcpy(&integer, value, sizeof integer);
      return formatNumber(integer);
    }
    case ValueType::Single: {
      float single;
      std::memcpy(&single, value, sizeof single);
      return formatNumber(single);
    }
    case ValueType::Double: {
      double wide;
      std::memcpy(&wide, value, sizeof wide);
      return formatNumber(wide);
    }
    case ValueType::String:
      break;
  }
  // clang-format on
  // A String is not a number: an empty text.
  textArea[0] = '\0';
  return NumberText{textArea, 0};
}

}  // namespace rangsum
