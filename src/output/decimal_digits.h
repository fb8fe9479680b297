// The 16-digit decimal expansion of a Double, as one integer: the stage that
// toDecimalDigits and the number text both build on.
#pragma once

#include <cstdint>

namespace rangsum {

// Infinities and NaNs, which have a fixed text in place of digits.
enum class SpecialValue : uint8_t {
  None,
  Infinity,      // "1#INF"
  Indefinite,    // "1#IND": the negative quiet NaN with an empty payload
  QuietNan,      // "1#QNAN"
  SignalingNan,  // "1#SNAN"
};

struct DecimalExpansion {
  // The 16 digits d1..d16 as an integer from 10^15 to 10^16 - 1, trailing
  // zeros included; 0 for zero.
  uint64_t digits = 0;
  int16_t k = 0;          // magnitude = 0.d1d2...d16 × 10^k; 1 for specials
  bool negative = false;  // sign "-" (never for zero)
  SpecialValue special = SpecialValue::None;
};

// Sign, class and the 16 digits of x (toDecimalDigits without the
// dropping of trailing zeros).
DecimalExpansion expandDecimal(double x);

struct DecimalDigits {
  char sign = ' ';       // ' ' or '-'
  char digits[17] = {};  // 1..16 digits, NUL-terminated; "0" for zero; or "1#INF" etc.
  uint8_t length = 0;    // number of characters in digits
  int16_t k = 0;         // magnitude = 0.d1d2...dn × 10^k
};

// The 16 significant digits of a Double, rounded by adding 0.49982 of a unit
// of the 16th digit to the value scaled into [0.1, 1), trailing zeros dropped.
DecimalDigits toDecimalDigits(double x);

// The text that stands in the digits field for a special value ("1#INF" ...).
const char* specialDigits(SpecialValue special);

// The first estimate of k from the biased Extended exponent E and the top
// eight significand bits T (128..255) of |x|.
int32_t exponentEstimate(int32_t biasedExponent, int32_t topBits);

}  // namespace rangsum
