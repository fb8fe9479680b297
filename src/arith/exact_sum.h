// The quick way through the main routine's additions: a sum that the
// processor's Double addition forms exactly needs neither of the two
// roundings, so both engines would store that very Double.
#pragma once

#include "common/target.h"

namespace rangsum {

// Puts a + b into sum and returns true when that Double is the exact sum;
// returns false, sum unspecified, when it is not (the caller then adds with
// the engine, which also recognises an overflow).
//
// Why the result is the engine's: s = a + b rounded to nearest, and
// err = (a - (s - bv)) + (b - bv) with bv = s - a, is the error-free sum of
// two floating-point numbers: with rounding to nearest and no overflow,
// s + err = a + b exactly, in every exponent range including the subnormal
// one. So err == 0 means that s is the exact sum. An exact sum that is a
// Double is unchanged by rounding it to a 64-bit significand and unchanged
// again by rounding that to Double, whatever the engine; zero sums keep the
// sign that rounding to nearest gives them on every engine (+0 unless both
// operands are -0). If any step overflowed, an infinity enters err, which
// then is an infinity or a NaN and never equals 0, so an overflowing sum
// always goes to the engine.
//
// This needs Double arithmetic done in Double registers with rounding to
// nearest (RANGSUM_HAVE_DOUBLE_EVALUATION, with the processor's default
// rounding, which this program never changes); elsewhere every sum goes to
// the engine.
inline bool exactSum(double a, double b, double& sum) {
#if RANGSUM_HAVE_DOUBLE_EVALUATION
  const double s = a + b;
  const double bv = s - a;
  const double err = (a - (s - bv)) + (b - bv);
  sum = s;
  return err == 0.0;
#else
  (void)a;
  (void)b;
  (void)sum;
  return false;
#endif
}

}  // namespace rangsum
