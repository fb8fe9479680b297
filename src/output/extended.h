// Extended: binary floating point with a sign, a 15-bit exponent biased by
// 16383 and a 64-bit significand with an explicit leading bit (the x87
// 80-bit format). Number formatting and parsing scale in it; the main
// routine's additions are formed in it.
//
// Two engines give bit-identical results: the processor's extended unit,
// where the build target has one, and a portable integer emulation. The frame
// chooses one at start-up (software whenever NO87 is set).
#pragma once

#include <cstdint>

namespace rangsum {

struct Extended {
  uint64_t significand = 0;   // leading bit explicit; 0 only for zero
  uint16_t signExponent = 0;  // bit 15 sign, bits 14..0 exponent biased by 16383
  bool operator==(const Extended&) const = default;
  bool negative() const { return signExponent & 0x8000; }
  int biasedExponent() const { return signExponent & 0x7FFF; }
};

inline constexpr int kExtendedBias = 16383;

enum class ArithmeticEngine : uint8_t { Hardware, Software };

// Is there a processor extended unit on this build target?
bool hardwareArithmeticAvailable();
// Chooses the engine for all following operations (Hardware falls back to
// Software where there is none).
void selectArithmeticEngine(ArithmeticEngine engine);
ArithmeticEngine selectedArithmeticEngine();

// Exact conversions.
Extended extendedFromDouble(double value);
Extended extendedFromUnsigned(uint64_t value);

// The exact product rounded to 64 significant bits, to nearest, ties to even.
Extended multiply(Extended a, Extended b);

// Rounds to Double, to nearest, ties to even, with subnormal results rounded
// once at their own precision. A magnitude beyond the Double range gives an
// infinity (callers test the overflow threshold first).
double extendedToDouble(Extended value);

// The main routine's addition: the exact sum of a and b rounded to a 64-bit
// significand, then again to Double, both to nearest even. Returns false,
// leaving sum untouched, when the Double would be infinite (Overflow).
bool addDoubles(double a, double b, double& sum);

// Rounds a Double to Single, to nearest even. Returns false when the result
// would be infinite (Overflow).
bool doubleToSingle(double value, float& single);

// The x87 state around a run: sets the unit to a 64-bit significand and
// rounding to nearest at start-up and puts back what was found at the end.
void beginArithmetic();
void endArithmetic();

}  // namespace rangsum
