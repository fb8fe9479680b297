// The number text stage: the printed text of Integer, Single and Double
// values. The writers put it into a text area supplied by the caller;
// formatNumber uses them with its one fixed area.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "common/target.h"  // little-endian: digit words are laid out low byte first
#include "common/types.h"
#include "output/decimal_digits.h"

namespace rangsum {

// 22 characters at most (-1.23456789012345D-308) and the terminating NUL.
inline constexpr int kNumberTextSize = 23;

// The text of a number: the sign position (" " or "-") and the number, at
// most 22 characters, in one fixed area that the next call overwrites.
struct NumberText {
  const char* text;  // NUL-terminated
  uint8_t length;
};
NumberText formatNumber(int16_t value);
NumberText formatNumber(float value);
NumberText formatNumber(double value);
// The same, for a value given by address and ValueType (2, 4 or 8); a
// String is not a number and gets the empty text.
NumberText formatNumber(const void* value, ValueType type);

// Each writes the text and its NUL into out[kNumberTextSize] and returns the
// length without the NUL.
int writeIntegerText(int16_t value, char* out);
int writeSingleText(float value, char* out);
int writeDoubleText(double value, char* out);

namespace detail {

// The character "0" in every byte of a word: a digit value 0 to 9 in a byte
// or'ed with it becomes the digit's character, and a word of digit
// characters xor'ed with it gives back the values.
inline constexpr uint64_t kZeros = 0x3030303030303030;

// The eight decimal digits of value < 10^8, leading zeros included, as the
// bytes of a little-endian word, the first digit in the lowest byte: every
// digit value 0 to 9 in its byte, not yet a character. The divisions work on
// all lanes of the word at once: first the two halves of four digits in
// 32-bit lanes, then their pairs in 16-bit lanes, then the digits in bytes.
// t * 10486 >> 20 is t / 100 for every t < 10^4, and u * 103 >> 10 is u / 10
// for every u < 100; no lane's product reaches into the next lane.
inline uint64_t eightDigitValues(uint32_t value) {
  const uint64_t quads = (value / 10000) | (uint64_t{value % 10000} << 32);
  const uint64_t hundreds = ((quads * 10486) >> 20) & 0x0000007F0000007F;
  const uint64_t pairs = hundreds | ((quads - hundreds * 100) << 16);
  const uint64_t tens = ((pairs * 103) >> 10) & 0x000F000F000F000F;
  return tens | ((pairs - tens * 10) << 8);
}

// The digits of 0 <= whole < 10^16 without leading zeros ("0" for zero)
// into out, which has room for 16 characters and 8 more bytes that may be
// overwritten; returns their number.
inline int writeWholeDigits(char* out, uint64_t whole) {
  if (whole < 100000000) {
    const uint64_t digits = eightDigitValues(static_cast<uint32_t>(whole));
    // Leading zero digits are the low zero bytes; zero itself keeps one.
    const int skipped = digits == 0 ? 7 : std::countr_zero(digits) / 8;
    const uint64_t characters = (digits | kZeros) >> (8 * skipped);
    std::memcpy(out, &characters, 8);
    return 8 - skipped;
  }
  const uint64_t high = whole / 100000000;
  const uint64_t highDigits = eightDigitValues(static_cast<uint32_t>(high));
  const int skipped = std::countr_zero(highDigits) / 8;  // high > 0
  const uint64_t highCharacters = (highDigits | kZeros) >> (8 * skipped);
  const uint64_t lowCharacters = eightDigitValues(static_cast<uint32_t>(whole - high * 100000000)) | kZeros;
  std::memcpy(out, &highCharacters, 8);
  std::memcpy(out + 8 - skipped, &lowCharacters, 8);
  return 16 - skipped;
}

}  // namespace detail

// Integer-valued Doubles with 0 <= |x| below this bound print as the sign
// position and their digits (the reasoning is at writeDoubleText).
inline constexpr double kIntegerShortcutLimit = 1e15;

// writeDoubleText's shortcut on its own, inline for the print statement's
// counting path: writes the text and its NUL into out[kNumberTextSize] and
// returns its length when value is an integer below the bound, else writes
// nothing and returns 0.
inline int writeWholeDoubleText(double value, char* out) {
  const double magnitude = value < 0 ? -value : value;
  if (!(magnitude < kIntegerShortcutLimit)) return 0;
  const uint64_t whole = static_cast<uint64_t>(magnitude);
  if (static_cast<double>(whole) != magnitude) return 0;
  out[0] = value < 0 ? '-' : ' ';
  const int length = 1 + detail::writeWholeDigits(out + 1, whole);
  out[length] = '\0';
  return length;
}

// The counting loop prints n, n + 1, n + 2, ...: the text of an integer one
// above the last one follows from the last one's digits by a decimal
// increment, without a conversion. A CountingText holds the digits of the
// last integer written through writeCountingText and the value that would
// follow it; it only ever saves work, the text is that of
// writeWholeDoubleText or writeDoubleText.
struct CountingText {
  // The integer one above `values`; NaN (equal to nothing) when there is
  // none below 10^8 - 1 to follow.
  double next = __builtin_nan("");
  // The eight digit values of next - 1, the last digit in the lowest byte.
  uint64_t values = 0;
};

// writeDoubleText with the counting shortcut: the same text and length.
// The step from the last integer is taken here; every other value goes
// through writeCountingTextAfresh, which also notes an integer to follow.
int writeCountingTextAfresh(double value, char* out, CountingText& last);
inline constexpr double kLastCountingValue = 99999998.0;  // its successor still has 8 digits
inline int writeCountingText(double value, char* out, CountingText& last) {
  // Every byte 0xF6: adding it and 1 turns a digit 9 into 0x100, which
  // leaves 0 and carries into the next byte, exactly as a decimal carry;
  // the carry stops at the first digit below 9.
  constexpr uint64_t kCarryBias = 0xF6F6F6F6F6F6F6F6;
  if (value != last.next) return writeCountingTextAfresh(value, out, last);
  // value = next - 1 + 1 is below 10^8, so not all eight digits of the last
  // integer are 9: the sum does not leave the word, and its lowest byte that
  // did not carry is not 0. The bytes below it are 0 now; it and those above
  // it got the bias, which comes off again without borrowing (each of them
  // is 0xF6 or more).
  const uint64_t biased = last.values + kCarryBias + 1;
  const unsigned carried = static_cast<unsigned>(__builtin_ctzll(biased)) / 8;
  const uint64_t values = biased - (kCarryBias << (8 * carried));
  last.values = values;
  last.next = value <= kLastCountingValue ? value + 1.0 : __builtin_nan("");
  // The digits without leading zeros: value >= 1, so the word is not 0.
  const unsigned count = 8 - static_cast<unsigned>(__builtin_clzll(values)) / 8;
  const uint64_t characters = (__builtin_bswap64(values) | detail::kZeros) >> (8 * (8 - count));
  out[0] = ' ';
  std::memcpy(out + 1, &characters, 8);
  out[1 + count] = '\0';
  return static_cast<int>(1 + count);
}

// The text of a 16-digit expansion (rounding, dropping zeros, the choice of
// form), for Double (15 digits, "D") or Single (7 digits, "E").
// writeDoubleText takes this path for every value outside its shortcut for
// integers.
int writeExpansionText(const DecimalExpansion& expansion, ValueType type, char* out);

// A Single widened to the Double of the same value; NaNs keep their payload
// and quiet bit (no conversion quiets a signalling NaN here).
double widenSingle(float value);

}  // namespace rangsum
