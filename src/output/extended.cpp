// Provisional implementation on the x86-64 long double; replaced by the two
// engines (hardware unit and software emulation).
#include "output/extended.h"

#include <cmath>
#include <cstring>

namespace rangsum {
namespace {

ArithmeticEngine engine = ArithmeticEngine::Hardware;

long double toLong(Extended value) {
  unsigned char bytes[sizeof(long double)] = {};
  std::memcpy(bytes, &value.significand, 8);
  std::memcpy(bytes + 8, &value.signExponent, 2);
  long double result;
  std::memcpy(&result, bytes, sizeof result);
  return result;
}

Extended fromLong(long double value) {
  unsigned char bytes[sizeof(long double)];
  std::memcpy(bytes, &value, sizeof value);
  Extended result;
  std::memcpy(&result.significand, bytes, 8);
  std::memcpy(&result.signExponent, bytes + 8, 2);
  return result;
}

}  // namespace

bool hardwareArithmeticAvailable() { return true; }
void selectArithmeticEngine(ArithmeticEngine chosen) { engine = chosen; }
ArithmeticEngine selectedArithmeticEngine() { return engine; }

Extended extendedFromDouble(double value) { return fromLong(value); }
Extended extendedFromUnsigned(uint64_t value) { return fromLong(static_cast<long double>(value)); }
Extended multiply(Extended a, Extended b) { return fromLong(toLong(a) * toLong(b)); }
double extendedToDouble(Extended value) { return static_cast<double>(toLong(value)); }

bool addDoubles(double a, double b, double& sum) {
  long double wide = static_cast<long double>(a) + static_cast<long double>(b);
  double result = static_cast<double>(wide);
  if (std::isinf(result)) return false;
  sum = result;
  return true;
}

bool doubleToSingle(double value, float& single) {
  float result = static_cast<float>(value);
  if (std::isinf(result)) return false;
  single = result;
  return true;
}

void beginArithmetic() {}
void endArithmetic() {}

}  // namespace rangsum
