// Operands for comparing the two arithmetic engines, shared by the engine
// test and the long differential run: random values concentrated where the
// roundings decide (halfway points of both the 64-bit and the 53-bit
// rounding of a sum, the subnormal ranges, the overflow boundaries), plus
// every power-of-ten factor. Each comparison runs the same operands through
// both engines and reports the first pair of results that differ in any
// bit, with the operands in hexadecimal.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "arith/extended.h"
#include "arith/power_of_ten.h"
#include "testing/engines.h"

// clang-format off
namespace rangsum::engine_cases {

inline uint64_t bitsOf(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

inline double doubleFromBits(uint64_t bits) {
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

inline uint32_t bitsOf(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

inline std::string hex(uint64_t bits) {
  char text[24];
  std::snprintf(text, sizeof text, "%016llX", static_cast<unsigned long long>(bits));
  return text;
}

inline std::string hex(Extended value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X:", static_cast<unsigned>(value.signExponent));
  return text + hex(value.significand);
}

inline std::string hex(double value) { return hex(bitsOf(value)); }

using testing::onEngine;

class OperandSource {
 public:
  explicit OperandSource(uint64_t seed) : random_(seed) {}

  uint64_t bits() { return random_(); }
  int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  bool coin() { return (random_() & 1) != 0; }

  // A finite Double with a uniformly drawn exponent field (subnormals and
  // zero included), random fraction and sign.
  double anyFinite() {
    uint64_t pattern = bits();
    const uint64_t field = static_cast<uint64_t>(between(0, 0x7FE));
    pattern = (pattern & ~(UINT64_C(0x7FF) << 52)) | (field << 52);
    return doubleFromBits(pattern);
  }

  // A Double whose 53-bit significand has few distinct bits: runs of ones
  // or zeros at either end, where carries and exact halves arise.
  double patterned(int exponent) {
    uint64_t significand = (UINT64_C(1) << 52) | (bits() & ((UINT64_C(1) << 52) - 1));
    switch (between(0, 3)) {
      case 0: significand |= (UINT64_C(1) << between(0, 52)) - 1; break;                       // low ones
      case 1: significand &= ~((UINT64_C(1) << between(0, 52)) - 1); break;                    // low zeros
      case 2: significand |= ((UINT64_C(1) << 53) - 1) & ~((UINT64_C(1) << between(0, 52)) - 1); break;  // high ones
      default: break;
    }
    const double value = std::ldexp(static_cast<double>(significand), exponent - 52);
    return coin() ? -value : value;
  }

  // Two Doubles whose sum lands on or next to a rounding boundary: b is the
  // size of a's last places, shifted so that its bits fall around the 53rd
  // and the 64th bit of the sum.
  void nearBoundarySum(double& a, double& b) {
    const int exponent = between(-1060, 1023);
    a = patterned(exponent);
    const int offset = between(-2, 70);
    b = patterned(exponent - 52 - offset + between(-1, 1));
    if (coin()) b = doubleFromBits(bitsOf(b) ^ (UINT64_C(1) << 63));
    if (!std::isfinite(a)) a = 1.0;
    if (!std::isfinite(b)) b = 1.0;
  }

  // A normal Extended with a random significand and an unbiased exponent
  // between low and high.
  Extended extended(int low, int high) {
    uint64_t significand = bits() | (UINT64_C(1) << 63);
    switch (between(0, 3)) {
      case 0: significand |= (UINT64_C(1) << between(0, 63)) - 1; break;
      case 1: significand &= ~((UINT64_C(1) << between(0, 63)) - 1); break;
      default: break;
    }
    const uint16_t sign = coin() ? 0x8000 : 0;
    return {significand, static_cast<uint16_t>(sign | (kExtendedBias + between(low, high)))};
  }

  const Extended& tableFactor() {
    const int group = between(0, 2);
    const int digit = between(1, group == 2 ? 5 : 7);
    return (coin() ? kPositivePowersOfTen : kNegativePowersOfTen)[group][digit - 1];
  }

 private:
  std::mt19937_64 random_;
};

// The comparisons. Each returns "" when the engines agree on all cases.

inline std::string compareAddition(double a, double b) {
  const double untouched = doubleFromBits(UINT64_C(0x7FF4000000000001));
  double hardwareSum = untouched;
  double softwareSum = untouched;
  const bool hardwareFits = onEngine(ArithmeticEngine::Hardware, [&] { return addDoubles(a, b, hardwareSum); });
  const bool softwareFits = onEngine(ArithmeticEngine::Software, [&] { return addDoubles(a, b, softwareSum); });
  if (hardwareFits == softwareFits && bitsOf(hardwareSum) == bitsOf(softwareSum)) return "";
  return "addDoubles(" + hex(a) + ", " + hex(b) + "): hardware " + (hardwareFits ? hex(hardwareSum) : "overflow") +
         ", software " + (softwareFits ? hex(softwareSum) : "overflow");
}

inline std::string compareProduct(Extended a, Extended b) {
  const Extended hardware = onEngine(ArithmeticEngine::Hardware, [&] { return multiply(a, b); });
  const Extended software = onEngine(ArithmeticEngine::Software, [&] { return multiply(a, b); });
  if (hardware == software) return "";
  return "multiply(" + hex(a) + ", " + hex(b) + "): hardware " + hex(hardware) + ", software " + hex(software);
}

inline std::string compareToDouble(Extended value) {
  const double hardware = onEngine(ArithmeticEngine::Hardware, [&] { return extendedToDouble(value); });
  const double software = onEngine(ArithmeticEngine::Software, [&] { return extendedToDouble(value); });
  if (bitsOf(hardware) == bitsOf(software)) return "";
  return "extendedToDouble(" + hex(value) + "): hardware " + hex(hardware) + ", software " + hex(software);
}

inline std::string compareFromDouble(double value) {
  const Extended hardware = onEngine(ArithmeticEngine::Hardware, [&] { return extendedFromDouble(value); });
  const Extended software = onEngine(ArithmeticEngine::Software, [&] { return extendedFromDouble(value); });
  if (hardware == software) return "";
  return "extendedFromDouble(" + hex(value) + "): hardware " + hex(hardware) + ", software " + hex(software);
}

inline std::string compareFromUnsigned(uint64_t value) {
  const Extended hardware = onEngine(ArithmeticEngine::Hardware, [&] { return extendedFromUnsigned(value); });
  const Extended software = onEngine(ArithmeticEngine::Software, [&] { return extendedFromUnsigned(value); });
  if (hardware == software) return "";
  return "extendedFromUnsigned(" + hex(value) + "): hardware " + hex(hardware) + ", software " + hex(software);
}

inline std::string compareToSingle(double value) {
  float hardwareSingle = -1.0f;
  float softwareSingle = -1.0f;
  const bool hardwareFits = onEngine(ArithmeticEngine::Hardware, [&] { return doubleToSingle(value, hardwareSingle); });
  const bool softwareFits = onEngine(ArithmeticEngine::Software, [&] { return doubleToSingle(value, softwareSingle); });
  if (hardwareFits == softwareFits && bitsOf(hardwareSingle) == bitsOf(softwareSingle)) return "";
  return "doubleToSingle(" + hex(value) + "): hardware " +
         (hardwareFits ? hex(static_cast<uint64_t>(bitsOf(hardwareSingle))) : "overflow") + ", software " +
         (softwareFits ? hex(static_cast<uint64_t>(bitsOf(softwareSingle))) : "overflow");
}

// The scaling forms its products with integer arithmetic on both engines;
// the unit's side is the same chain of table factors multiplied by the
// chosen engine's multiply.
inline Extended scaledByEngineProducts(Extended v, int p) {
  const Extended(&table)[3][7] = p > 0 ? kPositivePowersOfTen : kNegativePowersOfTen;
  unsigned magnitude = static_cast<unsigned>(p > 0 ? p : -p);
  for (int group = 0; group < 3; ++group, magnitude >>= 3) {
    if ((magnitude & 7) != 0) v = multiply(v, table[group][(magnitude & 7) - 1]);
  }
  return v;
}

inline std::string compareScaling(Extended v, int p) {
  const Extended hardware = onEngine(ArithmeticEngine::Hardware, [&] { return scaledByEngineProducts(v, p); });
  const Extended software = onEngine(ArithmeticEngine::Software, [&] { return scaleByPowerOfTen(v, p); });
  if (hardware == software) return "";
  return "scaleByPowerOfTen(" + hex(v) + ", " + std::to_string(p) + "): hardware " + hex(hardware) + ", software " +
         hex(software);
}

// One operation's random cases, count of them drawn from the seed.
enum class Operation { Addition, Product, Scaling, ToDouble, FromDouble, FromUnsigned, ToSingle };

inline const char* name(Operation operation) {
  switch (operation) {
    case Operation::Addition: return "addDoubles";
    case Operation::Product: return "multiply";
    case Operation::Scaling: return "scaleByPowerOfTen";
    case Operation::ToDouble: return "extendedToDouble";
    case Operation::FromDouble: return "extendedFromDouble";
    case Operation::FromUnsigned: return "extendedFromUnsigned";
    case Operation::ToSingle: return "doubleToSingle";
  }
  return "";
}

inline std::string firstMismatch(Operation operation, uint64_t seed, uint64_t count) {
  OperandSource source(seed);
  constexpr double largest = 1.7976931348623157e308;
  for (uint64_t i = 0; i < count; ++i) {
    std::string mismatch;
    switch (operation) {
      case Operation::Addition: {
        double a, b;
        switch (i % 4) {
          case 0: a = source.anyFinite(); b = source.anyFinite(); break;
          case 1: source.nearBoundarySum(a, b); break;
          case 2:  // around the top of the range, where the sum may overflow
            a = source.coin() ? largest : std::nextafter(largest, 0.0) ;
            b = source.patterned(source.between(960, 1023));
            if (source.coin()) { a = -a; b = -b; }
            break;
          default:  // subnormal and tiny operands
            a = doubleFromBits(source.bits() & ((UINT64_C(1) << source.between(1, 60)) - 1));
            b = doubleFromBits(source.bits() & (((UINT64_C(1) << source.between(1, 60)) - 1) | (UINT64_C(1) << 63)));
            break;
        }
        mismatch = compareAddition(a, b);
        break;
      }
      case Operation::Product: {
        const Extended a = i % 2 == 0 ? source.extended(-2000, 2000) : extendedFromDouble(source.anyFinite());
        const Extended b = i % 3 == 0 ? source.extended(-2000, 2000) : source.tableFactor();
        mismatch = compareProduct(a, b);
        break;
      }
      case Operation::Scaling: {
        // A Double being formatted, or a 19-digit mantissa being parsed.
        const Extended v = i % 2 == 0 ? extendedFromDouble(source.anyFinite())
                                      : extendedFromUnsigned(source.bits() % UINT64_C(10000000000000000000));
        mismatch = compareScaling(v, source.between(-383, 383));
        break;
      }
      case Operation::ToDouble:
        mismatch = compareToDouble(source.extended(-1100, 1030));
        break;
      case Operation::FromDouble:
        mismatch = compareFromDouble(source.anyFinite());
        break;
      case Operation::FromUnsigned:
        mismatch = compareFromUnsigned(source.bits() >> source.between(0, 63));
        break;
      case Operation::ToSingle: {
        double value = i % 2 == 0 ? source.patterned(source.between(-160, 130)) : source.anyFinite();
        if (i % 5 == 0) {  // exact halves of the Single rounding
          value = doubleFromBits((bitsOf(value) & ~((UINT64_C(1) << 29) - 1)) | (UINT64_C(1) << 28));
        }
        mismatch = compareToSingle(value);
        break;
      }
    }
    if (!mismatch.empty()) return mismatch;
  }
  return "";
}

}  // namespace rangsum::engine_cases
// clang-format on
