// Numeric text parsing: one numeric item of an input response.
//
// The steps, in the order they run:
//   1. skipBlanks; "&" starts a radix number, anything else a decimal one.
//   2. scanInteger and scanDecimal read the decimal text in one pass through
//      one character reader that steps over SPACE, TAB, LF and CR; or
//      scanRadix reads a hexadecimal or octal number, skipping nothing.
//   3. The decimal mantissa (19 significant digits, further digits dropped)
//      is scaled by its power of ten in Extended precision, tested against
//      the overflow threshold and rounded once to a Double.
//   4. The type suffix (& % # ! @) is checked, and a radix number takes its
//      16-bit form.
//   5. The value is converted to the target type.
//   6. skipBlanks again; the next character is the item delimiter.
//
// Nothing is allocated and nothing is kept from one call to the next. The
// Extended operations always round to a 64-bit significand, to nearest, so
// no precision setting has to be changed around the scaling.
#include "input/parse_number.h"

#include "frame/frame.h"
#include "output/extended.h"
#include "output/power_of_ten.h"

namespace rangsum {
namespace {

// A number is read within this many characters from its first one; the end
// of the window acts like the end of the text.
constexpr uint32_t kMaxScanLength = 255;
// Significant digits that make up the decimal mantissa.
constexpr int kMantissaDigitLimit = 19;
// The largest value a written exponent reaches; further digits change nothing.
constexpr int32_t kExponentLimit = 32767;
// The power of ten applied to the mantissa is held within these limits: below
// them every mantissa rounds to 0, above them every mantissa overflows.
constexpr int32_t kMinimumScale = -346;
constexpr int32_t kMaximumScale = 314;
// 2^1024 - 2^970, the midpoint between the largest finite Double and 2^1024:
// an Extended at or above it rounds to infinity as a Double.
constexpr Extended kOverflowThreshold{0xFFFFFFFFFFFFFC00u, kExtendedBias + 1023};

constexpr uint64_t kPowersOfTen[20] = {
    1u,
    10u,
    100u,
    1000u,
    10000u,
    100000u,
    1000000u,
    10000000u,
    100000000u,
    1000000000u,
    10000000000u,
    100000000000u,
    1000000000000u,
    10000000000000u,
    100000000000000u,
    1000000000000000u,
    10000000000000000u,
    100000000000000000u,
    1000000000000000000u,
    10000000000000000000u,
};

constexpr uint64_t kInt64Magnitude = uint64_t{1} << 63;  // |INT64_MIN|
constexpr uint32_t kInt32Magnitude = uint32_t{1} << 31;  // |INT32_MIN|

uint8_t upperCase(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - ('a' - 'A')) : c; }

// Blanks around an item: SPACE, TAB, LF.
bool isItemBlank(uint8_t c) { return c == ' ' || c == '\t' || c == '\n'; }
// Blanks ignored inside a decimal number: the same and CR.
bool isNumberBlank(uint8_t c) { return isItemBlank(c) || c == '\r'; }

bool isDecimalDigit(uint8_t c) { return c >= '0' && c <= '9'; }

uint32_t skipBlanks(const uint8_t* text, uint32_t position) {
  while (isItemBlank(text[position])) ++position;
  return position;
}

// The integer view of the text: its 32-bit value, whether it is written as a
// whole number that fits 32 bits, and whether it fits 16 bits.
struct IntegerReading {
  int32_t value = 0;
  bool isInteger = false;
  bool fitsShort = false;
};

// What one scan found, decimal or radix.
struct Reading {
  IntegerReading integer;
  double real = 0.0;        // the Double of the reading, when it did not overflow
  bool overflow = false;    // the decimal value lies at or above the threshold
  bool fourPlaceExact = false;
  bool radix = false;
  bool radixDigits = false;  // a radix number with at least one digit
  uint32_t position = 0;     // where the number stopped
};

// The character reader of the decimal scans. peek() steps over the blanks in
// front of the next character and gives it upper-cased, or 0 at the end of
// the text or of the window; take() consumes the character that peek() gave.
struct DecimalReader {
  const uint8_t* text;
  uint32_t position;
  uint32_t limit;

  uint8_t peek() {
    while (position < limit && isNumberBlank(text[position])) ++position;
    return position < limit ? upperCase(text[position]) : 0;
  }
  void take() { ++position; }
};

bool atOrAboveOverflowThreshold(Extended v) {
  int exponent = v.biasedExponent();
  int threshold = kOverflowThreshold.biasedExponent();
  return exponent > threshold || (exponent == threshold && v.significand >= kOverflowThreshold.significand);
}

// scanInteger and scanDecimal, sharing one pass over the text: both read the
// same characters, and the number stops where the decimal scan stops.
void scanDecimal(DecimalReader& reader, Reading& out) {
  bool consumed = false;  // a sign, digit, point or exponent letter was taken
  bool negative = false;
  uint8_t c = reader.peek();
  if (c == '+' || c == '-') {
    negative = c == '-';
    reader.take();
    consumed = true;
    c = reader.peek();
  }

  // scanInteger: the digits in front of anything else, unsigned in 32 bits.
  uint32_t whole = 0;
  bool wholeDigits = false;
  bool wholeOpen = true;  // still reading whole digits
  bool wholeCarried = false;

  // scanDecimal: M and the decimal exponent i of 0.d1d2... x 10^i.
  uint64_t mantissa = 0;
  int taken = 0;  // significant digits held in the mantissa
  bool significant = false;
  int32_t pointExponent = 0;  // i
  bool point = false;
  uint32_t fractionDigits = 0;  // digits written after the point
  bool anyDigit = false;
  bool ended = false;  // a second point ended the number

  for (;;) {
    if (isDecimalDigit(c)) {
      uint32_t digit = c - '0';
      anyDigit = true;
      if (wholeOpen) {
        if (whole > (UINT32_MAX - digit) / 10) {
          wholeCarried = true;
          wholeOpen = false;
        } else {
          whole = whole * 10 + digit;
          wholeDigits = true;
        }
      }
      if (point) ++fractionDigits;
      if (!significant && digit == 0) {
        if (point) --pointExponent;  // a zero between the point and the first significant digit
      } else {
        significant = true;
        if (taken < kMantissaDigitLimit) {
          mantissa = mantissa * 10 + digit;
          ++taken;
        }  // further digits are read and dropped, not rounded
        if (!point) ++pointExponent;
      }
    } else if (c == '.') {
      wholeOpen = false;
      if (point) {
        // A second point: left in place to end the number after a digit;
        // consumed to end the mantissa when no digit came before it.
        if (anyDigit) {
          ended = true;
          break;
        }
        reader.take();
        consumed = true;
        c = reader.peek();
        break;
      }
      point = true;
    } else {
      break;
    }
    reader.take();
    consumed = true;
    c = reader.peek();
  }

  bool exponentLetter = false;
  int32_t exponent = 0;
  if (!ended && (c == 'E' || c == 'D')) {
    exponentLetter = true;
    reader.take();
    consumed = true;
    c = reader.peek();
    bool exponentNegative = false;
    if (c == '+' || c == '-') {
      exponentNegative = c == '-';
      reader.take();
      c = reader.peek();
    }
    while (isDecimalDigit(c)) {
      exponent = exponent * 10 + (c - '0');
      if (exponent > kExponentLimit) exponent = kExponentLimit;
      reader.take();
      c = reader.peek();
    }
    if (exponentNegative) exponent = -exponent;
  }
  out.position = reader.position;

  if (!consumed) {
    // Nothing read: the value 0 and the integer 0.
    out.integer = IntegerReading{0, true, true};
    out.real = 0.0;
    out.fourPlaceExact = true;
    return;
  }

  // The integer view: whole digits only, no carry past 32 bits, no point and
  // no exponent letter, and in the signed 32-bit range once the sign is on.
  IntegerReading integer;
  integer.isInteger = wholeDigits && !wholeCarried && !point && !exponentLetter &&
                      whole <= (negative ? kInt32Magnitude : kInt32Magnitude - 1);
  if (integer.isInteger) {
    integer.value = negative ? static_cast<int32_t>(0u - whole) : static_cast<int32_t>(whole);
    integer.fitsShort = integer.value >= -32768 && integer.value <= 32767;
  }
  out.integer = integer;

  if (!significant) {
    // No significant digit: +0, whatever the sign and the exponent.
    out.real = 0.0;
    out.fourPlaceExact = !exponentLetter && fractionDigits <= 4;
    return;
  }

  mantissa *= kPowersOfTen[kMantissaDigitLimit - taken];  // padded to 19 digits

  // "@" needs no exponent letter, at most four places after the point, and
  // the value times 10^4 in the signed 64-bit range. With at most four places
  // and at most 15 digits in front of the point every digit is in M, and
  // value x 10^4 = M / 10^(15 - i) exactly.
  if (!exponentLetter && fractionDigits <= 4 && pointExponent <= 15) {
    uint64_t scaled = mantissa / kPowersOfTen[15 - pointExponent];
    out.fourPlaceExact = scaled <= (negative ? kInt64Magnitude : kInt64Magnitude - 1);
  }

  int32_t scale = exponent + pointExponent - kMantissaDigitLimit;
  if (scale < kMinimumScale) scale = kMinimumScale;
  if (scale > kMaximumScale) scale = kMaximumScale;
  Extended v = scaleByPowerOfTen(extendedFromUnsigned(mantissa), scale);
  if (atOrAboveOverflowThreshold(v)) {
    out.overflow = true;
    return;
  }
  double magnitude = extendedToDouble(v);  // the one rounding, subnormals included
  out.real = negative ? -magnitude : magnitude;
}

// scanRadix after the prefix, from `position`: no blanks are skipped.
//
// A digit that would carry the value past 32 bits is consumed, applied in
// 32 bits like every other digit (the pattern wraps), and ends the number;
// the reading is then not an integer, and its value for a Double or Single
// target is that 32-bit pattern taken as a signed number, the same rule as
// for every radix reading.
void scanRadix(const uint8_t* text, uint32_t position, uint32_t limit, uint32_t radix, Reading& out) {
  auto at = [&](uint32_t p) -> uint8_t { return p < limit ? upperCase(text[p]) : 0; };
  out.radix = true;
  bool negative = false;
  uint8_t c = at(position);
  if (c == '+' || c == '-') {
    negative = c == '-';
    c = at(++position);
  }
  uint32_t value = 0;
  bool digits = false;
  bool carried = false;
  for (;;) {
    uint32_t digit;
    if (isDecimalDigit(c)) {
      digit = c - '0';
    } else if (c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      break;
    }
    if (digit >= radix) break;
    digits = true;
    carried = value > (UINT32_MAX - digit) / radix;
    value = value * radix + digit;  // 32-bit arithmetic
    c = at(++position);
    if (carried) break;
  }
  if (negative) value = 0u - value;
  int32_t signedValue = static_cast<int32_t>(value);
  out.position = position;
  out.radixDigits = digits;
  out.integer.value = signedValue;
  out.integer.isInteger = digits && !carried && (negative ? signedValue <= 0 : signedValue >= 0);
  out.integer.fitsShort = out.integer.isInteger && signedValue >= -32768 && signedValue <= 32767;
  out.real = signedValue;
  // A whole number read in a radix has no exponent and no fraction, and any
  // 32-bit value times 10^4 fits 64 bits: "@" is accepted after it.
  out.fourPlaceExact = true;
}

// Round to nearest, ties to even, into the 16-bit range; Overflow outside it.
int16_t roundToInteger(double value) {
  if (!(value > -32769.0 && value < 32768.0)) raiseRuntimeError(error::kOverflow);
  // Within this range floor and the difference are exact.
  double floor = static_cast<double>(static_cast<int32_t>(value));
  if (floor > value) floor -= 1.0;
  double rest = value - floor;
  int32_t result = static_cast<int32_t>(floor);
  if (rest > 0.5 || (rest == 0.5 && (result & 1) != 0)) ++result;
  if (result < -32768 || result > 32767) raiseRuntimeError(error::kOverflow);
  return static_cast<int16_t>(result);
}

}  // namespace

ParsedNumber parseNumber(const uint8_t* response, uint16_t position, ValueType target) {
  // Step 1: blanks in front of the item; "&" chooses a radix number.
  uint32_t start = skipBlanks(response, position);
  uint32_t limit = start + kMaxScanLength;
  Reading reading;
  if (response[start] == '&') {
    uint32_t next = start + 1;
    uint8_t letter = next < limit ? upperCase(response[next]) : 0;
    uint32_t radix = 8;
    if (letter == 'H') {
      radix = 16;
      ++next;
    } else if (letter == 'O') {
      ++next;
    }
    scanRadix(response, next, limit, radix, reading);
  } else {
    DecimalReader reader{response, start, limit};
    scanDecimal(reader, reading);
  }

  // Step 2: the suffix right where the number stopped (a decimal scan has
  // already stepped over the blanks in front of it).
  uint32_t at = reading.position;
  uint8_t suffix = at < limit ? response[at] : 0;
  IntegerReading& integer = reading.integer;
  if (suffix == '&') {
    if (!integer.isInteger) raiseRuntimeError(error::kTypeMismatch);
    ++at;
    integer.fitsShort = false;
  } else {
    // A radix number of 0..65535 counts by its lower 16 bits, signed.
    if (reading.radix && integer.isInteger && reading.radixDigits && integer.value >= 0 &&
        integer.value <= 65535) {
      integer.value = static_cast<int16_t>(static_cast<uint16_t>(integer.value));
      integer.fitsShort = true;
      reading.real = integer.value;
    }
    switch (suffix) {
      case '#':
      case '!':
        ++at;
        break;
      case '%':
        if (!integer.fitsShort) raiseRuntimeError(error::kTypeMismatch);
        ++at;
        break;
      case '@':
        if (!reading.fourPlaceExact) raiseRuntimeError(error::kTypeMismatch);
        ++at;
        break;
      default:
        break;
    }
  }

  // Step 3: the value in the target's form.
  ParsedNumber result{};
  switch (target) {
    case ValueType::Integer:
      if (integer.fitsShort) {
        result.value.integer = static_cast<int16_t>(integer.value);
      } else {
        if (reading.overflow) raiseRuntimeError(error::kOverflow);
        result.value.integer = roundToInteger(reading.real);
      }
      break;
    case ValueType::Single:
      if (reading.overflow) raiseRuntimeError(error::kOverflow);
      if (!doubleToSingle(reading.real, result.value.single)) raiseRuntimeError(error::kOverflow);
      break;
    default:
      if (reading.overflow) raiseRuntimeError(error::kOverflow);
      result.value.real = reading.real;
      break;
  }

  // Step 4: the delimiter, upper-cased; the position moves past it, except
  // at the end of the text, where it stays on the NUL.
  at = skipBlanks(response, at);
  result.delimiter = upperCase(response[at]);
  if (result.delimiter != 0) ++at;
  result.position = static_cast<uint16_t>(at);
  return result;
}

}  // namespace rangsum
