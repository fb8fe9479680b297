// Extended: binary floating point with a sign, a 15-bit exponent biased by
// 16383 and a 64-bit significand with an explicit leading bit (the x87
// 80-bit format). Number formatting and parsing scale in it; the main
// routine's additions are formed in it.
//
// Two engines give bit-identical results: the processor's extended unit,
// where the build target has one, and a portable integer emulation. The frame
// chooses one at start-up (software whenever NO87 is set). The operations
// dispatch inline on the chosen engine, so that the main routine's addition
// costs no more than a test and the operation itself.
//
// Operands: finite Doubles, and Extended values that are zero or normal.
// Results of multiply must stay inside the normal Extended range, which the
// power-of-ten scaling of finite Doubles and 19-digit mantissas always does.
//
// Floating-point exceptions are never unmasked: an overflow is recognised
// from the result (an infinite Double or Single from finite operands) and
// reported by the result of addDoubles and doubleToSingle, for the caller to
// raise RuntimeError 6 "Overflow".
#pragma once

#include <cstdint>
#include <cstring>

#include "arith/extended_format.h"
#include "arith/x87_unit.h"

namespace rangsum {

enum class ArithmeticEngine : uint8_t { Hardware, Software };

// Is there a processor extended unit on this build target?
constexpr bool hardwareArithmeticAvailable() { return RANGSUM_HAVE_X87_UNIT != 0; }
// Chooses the engine for all following operations (Hardware falls back to
// Software where there is none).
void selectArithmeticEngine(ArithmeticEngine engine);
ArithmeticEngine selectedArithmeticEngine();

// Exact conversions.
inline Extended extendedFromDouble(double value);
inline Extended extendedFromUnsigned(uint64_t value);

// The exact product rounded to 64 significant bits, to nearest, ties to even.
inline Extended multiply(Extended a, Extended b);

// Rounds to Double, to nearest, ties to even, with subnormal results rounded
// once at their own precision. A magnitude beyond the Double range gives an
// infinity (callers test the overflow threshold first).
inline double extendedToDouble(Extended value);

// The main routine's addition: the exact sum of a and b rounded to a 64-bit
// significand, then again to Double, both to nearest even. Returns false,
// leaving sum untouched, when the Double would be infinite (Overflow).
inline bool addDoubles(double a, double b, double& sum);

// Rounds a Double to Single, to nearest even. Returns false when the result
// would be infinite (Overflow).
inline bool doubleToSingle(double value, float& single);

// The x87 state around a run: beginArithmetic saves the unit's control word
// and sets a 64-bit significand and rounding to nearest, with every
// exception masked; endArithmetic puts back what was saved. Nothing to do
// where there is no unit.
void beginArithmetic();
void endArithmetic();

}  // namespace rangsum

// The engines and the inline dispatch between them.
#include "arith/extended_software.h"

namespace rangsum {

namespace detail {
// The engine in use; only selectArithmeticEngine writes it.
inline ArithmeticEngine activeEngine =
    hardwareArithmeticAvailable() ? ArithmeticEngine::Hardware : ArithmeticEngine::Software;

#if RANGSUM_HAVE_X87_UNIT
// The register image: the 80 bits, then zero padding up to the size of a
// long double (16 bytes, or 12 on 32-bit x86). It is built as one 16-byte
// vector, so that the unit's 10-byte load meets a single store of the whole
// image (two partial stores would stall the load), and taken apart by loads
// within the unit's 10-byte store.
typedef uint64_t RegisterImage __attribute__((vector_size(16)));
static_assert(sizeof(long double) >= 10 && sizeof(long double) <= sizeof(RegisterImage));

inline long double toRegister(Extended value) {
  const RegisterImage image = {value.significand, value.signExponent};
  long double wide;
  std::memcpy(&wide, &image, sizeof wide);
  return wide;
}

inline Extended fromRegister(long double wide) {
  Extended value;
  std::memcpy(&value.significand, &wide, 8);
  std::memcpy(&value.signExponent, reinterpret_cast<const unsigned char*>(&wide) + 8, 2);
  return value;
}

inline bool onHardware() { return activeEngine == ArithmeticEngine::Hardware; }
#else
constexpr bool onHardware() { return false; }
#endif
}  // namespace detail

inline Extended extendedFromDouble(double value) {
#if RANGSUM_HAVE_X87_UNIT
  if (detail::onHardware()) return detail::fromRegister(static_cast<long double>(value));
#endif
  return software::extendedFromDouble(value);
}

inline Extended extendedFromUnsigned(uint64_t value) {
#if RANGSUM_HAVE_X87_UNIT
  if (detail::onHardware()) return detail::fromRegister(static_cast<long double>(value));
#endif
  return software::extendedFromUnsigned(value);
}

inline Extended multiply(Extended a, Extended b) {
#if RANGSUM_HAVE_X87_UNIT
  if (detail::onHardware()) return detail::fromRegister(x87::multiply(detail::toRegister(a), detail::toRegister(b)));
#endif
  return software::multiply(a, b);
}

inline double extendedToDouble(Extended value) {
#if RANGSUM_HAVE_X87_UNIT
  if (detail::onHardware()) return x87::toDouble(detail::toRegister(value));
#endif
  return software::extendedToDouble(value);
}

inline bool addDoubles(double a, double b, double& sum) {
#if RANGSUM_HAVE_X87_UNIT
  if (detail::onHardware()) return x87::addDoubles(a, b, sum);
#endif
  return software::addDoubles(a, b, sum);
}

inline bool doubleToSingle(double value, float& single) {
#if RANGSUM_HAVE_X87_UNIT
  if (detail::onHardware()) return x87::toSingle(value, single);
#endif
  return software::doubleToSingle(value, single);
}

// Around the steps of a number's conversion that run on the processor's unit
// (the digit conversion's multiplication by a tenth, the reading's rounding
// to Double), the unit works with a 64-bit significand and rounds to
// nearest, its exception masks as found. The power-of-ten scaling itself is
// formed with integer arithmetic and does not depend on the setting. Returns
// the setting to put back, or -1 when nothing was changed (the software
// engine, or the unit already set so, as it is for the whole run).
inline int32_t enterScalingPrecision() {
#if RANGSUM_HAVE_X87_UNIT
  if (!detail::onHardware()) return -1;
  const uint16_t found = x87::readControlWord();
  const uint16_t wanted = static_cast<uint16_t>((found & ~x87::kPrecisionAndRounding) | x87::kSixtyFourBitsToNearest);
  if (wanted == found) return -1;
  x87::writeControlWord(wanted);
  return found;
#else
  return -1;
#endif
}

inline void leaveScalingPrecision([[maybe_unused]] int32_t saved) {
#if RANGSUM_HAVE_X87_UNIT
  if (saved >= 0) x87::writeControlWord(static_cast<uint16_t>(saved));
#endif
}

}  // namespace rangsum
