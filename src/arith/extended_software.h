// The software arithmetic engine: Extended arithmetic and the conversions
// between Extended, Double and Single done with integer operations only. Its
// results are bit for bit those of the processor's extended unit set to a
// 64-bit significand and rounding to nearest, for the operands the system
// uses: finite Doubles, and Extended values that are zero or normal with
// products inside the Extended range.
#pragma once

#include <cstdint>

#include "arith/extended_format.h"

namespace rangsum::software {

Extended extendedFromDouble(double value);
Extended extendedFromUnsigned(uint64_t value);
Extended multiply(Extended a, Extended b);
double extendedToDouble(Extended value);
bool addDoubles(double a, double b, double& sum);
bool doubleToSingle(double value, float& single);

// 64 x 64 -> 128-bit product from 32-bit halves, for targets without a
// 128-bit integer type (and as the reference the tests compare against).
struct WideProduct {
  uint64_t high;
  uint64_t low;
};
WideProduct multiplyHalves(uint64_t a, uint64_t b);

}  // namespace rangsum::software
