// Built and run at configure time with the compiler and the flags of the
// build (see IeeeArithmeticCheck.cmake). Exits with 0 when the program's
// floating-point tests survive those flags; otherwise with the number of the
// test that the compiler folded away.
#include <cmath>

#include "arith/exact_sum.h"

namespace {

// Read at run time, so that the compiler cannot work the results out; what
// it may still do is rewrite the expressions by algebra the flags allow.
volatile double inputs[] = {1e16, 1.0, 1e308, 1.5e308};

}  // namespace

int main() {
  double sum = 0;
  // 1e16 + 1 needs rounding: its error term is 1. Regrouping the sums
  // (-fassociative-math with its companions, -funsafe-math-optimizations)
  // makes the error term 0, and the sum would be taken as exact.
  if (rangsum::exactSum(inputs[0], inputs[1], sum)) return 1;
  // 1e308 + 1.5e308 overflows: never an exact sum.
  if (rangsum::exactSum(inputs[2], inputs[3], sum)) return 2;
  // The engines recognise an overflow by its infinity; flags that assume
  // there is none (-ffinite-math-only, -fno-honor-infinities) drop the test.
  const double total = inputs[2] + inputs[3];
  if (!std::isinf(total)) return 3;
  return 0;
}
