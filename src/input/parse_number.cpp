// Numeric text parsing: one numeric item of an input response.
//
// The steps, in the order they run:
//   1. skipItemBlanks; "&" starts a radix number, anything else a decimal one.
//   2. scanInteger and scanDecimal read the decimal text in one pass through
//      one character reader that steps over SPACE, TAB, LF and CR; or
//      scanRadix reads a hexadecimal or octal number, skipping nothing.
//      The decimal mantissa (19 significant digits, further digits dropped)
//      is scaled by its power of ten in Extended precision, tested against
//      the overflow threshold and rounded once to a Double.
//   3. The type suffix (& % # ! @) is checked, and a radix number takes its
//      16-bit form.
//   4. The value is converted to the target type.
//   5. skipItemBlanks again; the next character is the item delimiter.
//
// Nothing is allocated and nothing is kept from one call to the next.
#include "input/parse_number.h"

#include <bit>
#include <cstddef>

#include "arith/extended.h"
#include "arith/power_of_ten.h"
#include "common/target.h"  // little-endian: the result is put together as two words
#include "frame/frame.h"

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

constexpr uint64_t kInt64Magnitude = uint64_t{1} << 63;  // |INT64_MIN|
constexpr uint32_t kInt32Magnitude = uint32_t{1} << 31;  // |INT32_MIN|

// Character classes, one table entry per 8-bit character.
enum CharacterClass : uint8_t {
  kDigit = 1,        // "0" to "9"
  kItemBlank = 2,    // SPACE, TAB, LF: skipped before an item and before its delimiter
  kNumberBlank = 4,  // the same and CR: ignored inside a decimal number
  kLowerCase = 8,    // "a" to "z", compared upper-cased
};

constexpr struct CharacterTable {
  uint8_t classes[256] = {};
  constexpr CharacterTable() {
    for (int c = '0'; c <= '9'; ++c) classes[c] = kDigit;
    for (int c = 'a'; c <= 'z'; ++c) classes[c] = kLowerCase;
    classes[static_cast<int>(' ')] = kItemBlank | kNumberBlank;
    classes[static_cast<int>('\t')] = kItemBlank | kNumberBlank;
    classes[static_cast<int>('\n')] = kItemBlank | kNumberBlank;
    classes[static_cast<int>('\r')] = kNumberBlank;
  }
} kCharacters;

bool hasClass(uint8_t c, CharacterClass wanted) { return (kCharacters.classes[c] & wanted) != 0; }
bool isDecimalDigit(uint8_t c) { return hasClass(c, kDigit); }
uint8_t upperCase(uint8_t c) { return hasClass(c, kLowerCase) ? static_cast<uint8_t>(c - ('a' - 'A')) : c; }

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
  double real = 0.0;      // the Double of the reading, when it did not overflow
  bool overflow = false;  // the decimal value lies at or above the threshold
  // What the "@" test needs of a decimal reading, kept for it alone.
  bool exponentLetter = false;
  bool negative = false;
  uint32_t fractionDigits = 0;  // digits written after the point
  uint64_t mantissa = 0;        // M padded to 19 digits; 0 without a significant digit
  int32_t pointExponent = 0;    // i
  bool radix = false;
  uint32_t position = 0;  // where the number stopped
};

// The character reader of the decimal scans. peek() steps over the blanks in
// front of the next character and gives it upper-cased, or 0 at the end of
// the text or of the window; take() consumes the character that peek() gave.
// It never moves past the NUL that ends the text.
struct DecimalReader {
  const uint8_t* text;
  uint32_t position;
  uint32_t limit;

  uint8_t peek() {
    while (position < limit && hasClass(text[position], kNumberBlank)) ++position;
    return position < limit ? upperCase(text[position]) : 0;
  }
  void take() { ++position; }
};

// M as an Extended: exact, so the same on either engine; built directly, as
// the significand shifted up to its leading bit.
Extended exactExtended(uint64_t m) {
  const int shift = std::countl_zero(m);
  return Extended{m << shift, static_cast<uint16_t>(kExtendedBias + 63 - shift)};
}

bool atOrAboveOverflowThreshold(Extended v) {
  int exponent = v.biasedExponent();
  int threshold = kOverflowThreshold.biasedExponent();
  return exponent > threshold || (exponent == threshold && v.significand >= kOverflowThreshold.significand);
}

// The mantissa as it is read: M and the decimal exponent i of 0.d1d2... x 10^i.
struct Mantissa {
  uint64_t digits = 0;        // the significant digits taken so far
  int taken = 0;              // how many; 0 until the first significant digit
  int32_t pointExponent = 0;  // i

  // A digit in front of the point: every significant one raises i, also
  // those after the 19th, which are read and dropped (not rounded).
  void wholeDigit(uint32_t digit) {
    if (taken == 0 && digit == 0) return;  // a leading zero is not significant
    ++pointExponent;
    if (taken < kMantissaDigitLimit) {
      digits = digits * 10 + digit;
      ++taken;
    }
  }
  // A digit behind the point: a zero before the first significant digit
  // lowers i; the others only add to M, up to 19 of them.
  void fractionDigit(uint32_t digit) {
    if (taken == 0 && digit == 0) {
      --pointExponent;
    } else if (taken < kMantissaDigitLimit) {
      digits = digits * 10 + digit;
      ++taken;
    }
  }
};

// What the decimal scan read, before any arithmetic.
struct DecimalText {
  bool sign = false;  // a "+" or "-" was written
  bool negative = false;
  bool anyDigit = false;
  bool point = false;
  bool exponentLetter = false;
  uint32_t fractionDigits = 0;  // digits written after the point
  int32_t exponent = 0;         // the written exponent, saturated at ±32767
  Mantissa mantissa;
};

// Mantissa: digits, the decimal point, digits. A second point ends the
// number and stays when a digit came before it; without a digit it is
// consumed and ends the mantissa. Returns whether the number ended there.
bool readMantissa(DecimalReader& reader, DecimalText& text) {
  uint8_t c = reader.peek();
  while (isDecimalDigit(c)) {
    text.anyDigit = true;
    text.mantissa.wholeDigit(c - '0');
    reader.take();
    c = reader.peek();
  }
  if (c != '.') return false;
  text.point = true;
  reader.take();
  c = reader.peek();
  while (isDecimalDigit(c)) {
    text.anyDigit = true;
    ++text.fractionDigits;
    text.mantissa.fractionDigit(c - '0');
    reader.take();
    c = reader.peek();
  }
  if (c != '.') return false;
  if (text.anyDigit) return true;
  reader.take();
  return false;
}

// Exponent: "E" or "D", an optional sign, digits; it stays at 32767 once it
// would pass it. No digits means 0.
void readExponent(DecimalReader& reader, DecimalText& text) {
  uint8_t c = reader.peek();
  if (c != 'E' && c != 'D') return;
  text.exponentLetter = true;
  reader.take();
  c = reader.peek();
  bool exponentNegative = false;
  if (c == '+' || c == '-') {
    exponentNegative = c == '-';
    reader.take();
    c = reader.peek();
  }
  int32_t exponent = 0;
  while (isDecimalDigit(c)) {
    exponent = exponent * 10 + (c - '0');
    if (exponent > kExponentLimit) exponent = kExponentLimit;
    reader.take();
    c = reader.peek();
  }
  text.exponent = exponentNegative ? -exponent : exponent;
}

// The decimal text of one number: sign, mantissa, exponent.
void readDecimalText(DecimalReader& reader, DecimalText& text) {
  const uint8_t c = reader.peek();
  if (c == '+' || c == '-') {
    text.sign = true;
    text.negative = c == '-';
    reader.take();
  }
  if (!readMantissa(reader, text)) readExponent(reader, text);
}

// scanInteger: the digits alone, when there are no point and no letter. A
// digit that would carry them past 2^32 - 1 makes them no integer; so does a
// value outside the signed 32-bit range once the sign is applied. With at
// most 10 significant digits all of them are in M.
IntegerReading integerOf(const DecimalText& text) {
  IntegerReading integer;
  const Mantissa& mantissa = text.mantissa;
  if (!text.anyDigit || text.point || text.exponentLetter || mantissa.pointExponent > 10 ||
      mantissa.digits > UINT32_MAX)
    return integer;
  const uint32_t whole = static_cast<uint32_t>(mantissa.digits);
  if (whole > (text.negative ? kInt32Magnitude : kInt32Magnitude - 1)) return integer;
  integer.isInteger = true;
  integer.value = text.negative ? static_cast<int32_t>(0u - whole) : static_cast<int32_t>(whole);
  integer.fitsShort = integer.value >= -32768 && integer.value <= 32767;
  return integer;
}

// The magnitude M x 10^scale in Extended precision, tested against the
// overflow threshold and rounded once to a Double, subnormals included; the
// overflow itself is raised later, once the setting is back.
double scaleAndRound(uint64_t m, int32_t scale, bool& overflow) {
  if (scale < kMinimumScale) scale = kMinimumScale;
  if (scale > kMaximumScale) scale = kMaximumScale;
  const int32_t savedPrecision = enterScalingPrecision();
  const Extended v = scaleByPowerOfTen(exactExtended(m), scale);
  overflow = atOrAboveOverflowThreshold(v);
  const double magnitude = overflow ? 0.0 : extendedToDouble(v);
  leaveScalingPrecision(savedPrecision);
  return magnitude;
}

// scanInteger and scanDecimal, sharing one pass over the text: both read the
// same characters, and the number stops where the decimal scan stops.
void scanDecimal(DecimalReader& reader, Reading& out) {
  DecimalText text;
  readDecimalText(reader, text);
  out.position = reader.position;

  // Nothing read (no sign, digit, point or letter): the value 0 and the
  // integer 0. Blanks stepped over do not count.
  if (!text.sign && !text.anyDigit && !text.point && !text.exponentLetter) {
    out.integer = IntegerReading{0, true, true};
    out.real = 0.0;
    return;
  }

  out.integer = integerOf(text);
  out.exponentLetter = text.exponentLetter;
  out.negative = text.negative;
  out.fractionDigits = text.fractionDigits;
  const Mantissa& mantissa = text.mantissa;
  if (mantissa.taken == 0) {
    // No significant digit: +0, whatever the sign and the exponent.
    out.real = 0.0;
    return;
  }

  const uint64_t m =
      mantissa.digits * kPowersOfTen[static_cast<size_t>(kMantissaDigitLimit - mantissa.taken)];  // padded to 19 digits
  const int32_t i = mantissa.pointExponent;
  out.mantissa = m;
  out.pointExponent = i;

  if (out.integer.isInteger) {
    // A whole number below 2^32: the scaling, whose error stays under 2^-61
    // of the value, lands within half a Double unit of the integer and
    // rounds to it; take the integer directly.
    out.real = out.integer.value;
    return;
  }

  const double magnitude = scaleAndRound(m, text.exponent + i - kMantissaDigitLimit, out.overflow);
  out.real = text.negative ? -magnitude : magnitude;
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
  out.integer.value = signedValue;
  out.integer.isInteger = digits && !carried && (negative ? signedValue <= 0 : signedValue >= 0);
  out.integer.fitsShort = out.integer.isInteger && signedValue >= -32768 && signedValue <= 32767;
  out.real = signedValue;
}

// fourPlaceExact, for "@": no exponent letter, at most four digits written
// after the point, and the value times 10^4 within the signed 64-bit range.
// With at most four places and at most 15 digits in front of the point every
// digit is in M, and value x 10^4 = M / 10^(15 - i) exactly.
//
// A radix number is a whole number of at most 32 bits, with no exponent and
// no fraction, so it always meets the test: "@" is accepted after it.
bool fourPlaceExact(const Reading& reading) {
  if (reading.radix) return true;
  if (reading.exponentLetter || reading.fractionDigits > 4) return false;
  if (reading.mantissa == 0) return true;
  if (reading.pointExponent > 15) return false;
  const uint64_t scaled = reading.mantissa / kPowersOfTen[static_cast<size_t>(15 - reading.pointExponent)];
  return scaled <= (reading.negative ? kInt64Magnitude : kInt64Magnitude - 1);
}

// The result put together in two 64-bit words, so that it leaves in
// registers rather than through partial stores into memory.
struct PackedResult {
  uint64_t value;
  uint64_t rest;
};
static_assert(sizeof(ParsedNumber) == sizeof(PackedResult));
static_assert(offsetof(ParsedNumber, position) == 8 && offsetof(ParsedNumber, delimiter) == 10);

ParsedNumber packResult(uint64_t valueBits, uint16_t position, uint8_t delimiter) {
  return std::bit_cast<ParsedNumber>(PackedResult{valueBits, position | uint64_t{delimiter} << 16});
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

// Steps 1 and 2 after the blanks: "&" chooses a radix number ("&H" hex, "&O"
// or a bare "&" octal), anything else a decimal one.
void scanNumber(const uint8_t* response, uint32_t start, uint32_t limit, Reading& reading) {
  if (response[start] != '&') {
    DecimalReader reader{response, start, limit};
    scanDecimal(reader, reading);
    return;
  }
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
}

// Step 3: the type suffix right where the number stopped (a decimal scan has
// already stepped over the blanks in front of it), checked against the
// reading; a radix number takes its 16-bit form unless the suffix is "&".
// Returns the position after the suffix.
uint32_t applySuffix(const uint8_t* response, uint32_t limit, Reading& reading) {
  uint32_t at = reading.position;
  const uint8_t suffix = at < limit ? response[at] : 0;
  IntegerReading& integer = reading.integer;
  if (suffix == '&') {
    if (!integer.isInteger) raiseRuntimeError(error::kTypeMismatch);
    integer.fitsShort = false;
    return at + 1;
  }
  // A radix number of 0..65535 read as an integer (with digits, then)
  // counts by its lower 16 bits, signed.
  if (reading.radix && integer.isInteger && integer.value >= 0 && integer.value <= 65535) {
    integer.value = static_cast<int16_t>(static_cast<uint16_t>(integer.value));
    integer.fitsShort = true;
    reading.real = integer.value;
  }
  // clang-format off
  switch (suffix) {
    case '#':
    case '!':
      return at + 1;
    case '%':
      if (!integer.fitsShort) raiseRuntimeError(error::kTypeMismatch);
      return at + 1;
    case '@':
      if (!fourPlaceExact(reading)) raiseRuntimeError(error::kTypeMismatch);
      return at + 1;
    default:
      return at;
  }
  // clang-format on
}

// Step 4: the value in the target's form, as the bits of the value field.
uint64_t targetValueBits(const Reading& reading, ValueType target) {
  // clang-format off
  switch (target) {
    case ValueType::Integer: {
      if (reading.integer.fitsShort) return static_cast<uint16_t>(static_cast<int16_t>(reading.integer.value));
      if (reading.overflow) raiseRuntimeError(error::kOverflow);
      return static_cast<uint16_t>(roundToInteger(reading.real));
    }
    case ValueType::Single: {
      if (reading.overflow) raiseRuntimeError(error::kOverflow);
      float value;
      if (!doubleToSingle(reading.real, value)) raiseRuntimeError(error::kOverflow);
      return std::bit_cast<uint32_t>(value);
    }
    default:
      if (reading.overflow) raiseRuntimeError(error::kOverflow);
      return std::bit_cast<uint64_t>(reading.real);
  }
  // clang-format on
}

}  // namespace

uint16_t skipItemBlanks(const uint8_t* text, uint16_t position) {
  while (hasClass(text[position], kItemBlank)) ++position;
  return position;
}

ParsedNumber parseNumber(const uint8_t* response, uint16_t position, ValueType target) {
  // Steps 1 and 2: blanks in front of the item, then the number.
  const uint32_t start = skipItemBlanks(response, position);
  const uint32_t limit = start + kMaxScanLength;
  Reading reading;
  scanNumber(response, start, limit, reading);
  // Steps 3 and 4: the suffix and the target's form.
  uint32_t at = applySuffix(response, limit, reading);
  const uint64_t valueBits = targetValueBits(reading, target);

  // Step 5: the delimiter, upper-cased; the position moves past it, except
  // at the end of the text, where it stays on the NUL.
  at = skipItemBlanks(response, static_cast<uint16_t>(at));
  const uint8_t delimiter = upperCase(response[at]);
  if (delimiter != 0) ++at;
  return packResult(valueBits, static_cast<uint16_t>(at), delimiter);
}

}  // namespace rangsum
