// The processor's extended floating-point unit (x87), where the build target
// has one. Its registers hold the 80-bit extended format, which is what
// `long double` is on such targets. The operations below rely on the unit's
// precision field being set to a 64-bit significand and its rounding field to
// nearest (kRunControlWord below, which the arithmetic layer puts in place
// for the whole run): each one then rounds its exact result once in the
// register and once more where it stores a narrower type.
#pragma once

#include <cstdint>

#include "common/target.h"  // RANGSUM_HAVE_X87_UNIT: is there a unit on this target

#if RANGSUM_HAVE_X87_UNIT

#include <cmath>

namespace rangsum::x87 {

// The control word: bits 0-5 exception masks (invalid, denormal, zero
// divide, overflow, underflow, precision), bits 8-9 precision (11 = 64-bit
// significand), bits 10-11 rounding (00 = to nearest), bit 12 the infinity
// bit that later units ignore.
// The setting for a run: the system's 0x1332 (64-bit significand, rounding
// to nearest, infinity bit set) with every exception masked, also invalid
// operation, division by zero and overflow: the callers recognise an
// overflow from its infinite result and raise the RuntimeError themselves,
// which an exception trap could not do cleanly.
inline constexpr uint16_t kRunControlWord = 0x133F;

// The fields, for code that changes precision and rounding alone.
inline constexpr uint16_t kExceptionMasks = 0x003F;
inline constexpr uint16_t kPrecisionAndRounding = 0x0F00;
inline constexpr uint16_t kSixtyFourBitsToNearest = 0x0300;

uint16_t readControlWord();
void writeControlWord(uint16_t word);

// Sum of two Doubles formed in a register and stored as a Double. Exceptions
// stay masked, so an overflow shows as an infinite sum of finite operands;
// the caller reports it.
inline bool addDoubles(double a, double b, double& sum) {
  const double result = static_cast<double>(static_cast<long double>(a) + static_cast<long double>(b));
  if (std::isinf(result)) return false;
  sum = result;
  return true;
}

inline long double multiply(long double a, long double b) { return a * b; }
inline double toDouble(long double value) { return static_cast<double>(value); }

// Double to Single, to nearest even; false when the result is infinite.
inline bool toSingle(double value, float& single) {
  const float result = static_cast<float>(value);
  if (std::isinf(result)) return false;
  single = result;
  return true;
}

}  // namespace rangsum::x87

#endif
