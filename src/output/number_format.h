// Number formatting: the printed text of Integer, Single and Double values,
// from a 16-digit decimal expansion computed in Extended precision.
#pragma once

#include <cstdint>

#include "common/types.h"

namespace rangsum {

struct DecimalDigits {
  char sign = ' ';       // ' ' or '-'
  char digits[17] = {};  // 1..16 digits, NUL-terminated; "0" for zero; or "1#INF" etc.
  uint8_t length = 0;    // number of characters in digits
  int16_t k = 0;         // magnitude = 0.d1d2...dn × 10^k
};

// The 16 significant digits of a Double, rounded by adding 0.49982 of a unit
// of the 16th digit to the value scaled into [0.1, 1), trailing zeros dropped.
DecimalDigits toDecimalDigits(double x);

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

}  // namespace rangsum
