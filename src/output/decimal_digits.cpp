// toDecimalDigits: the 16 significant decimal digits of a Double and its
// decimal exponent, computed by scaling in Extended precision into [0.1, 1)
// and taking the digits of the scaled value by exact fixed-point arithmetic.
#include "output/decimal_digits.h"

#include <cstring>

#include "arith/double_format.h"
#include "arith/extended.h"
#include "arith/extended_software.h"
#include "arith/power_of_ten.h"
#include "common/target.h"
#include "output/decimal_writer.h"

namespace rangsum {
namespace {

// 1 - 922·2^-64: a scaled value at or above it would reach 1 once the
// rounding addend is added, so it belongs to the next decimal exponent.
constexpr Extended kScaleLimit{0xFFFFFFFFFFFFFC66, kExtendedBias - 1};
// The Extended value nearest to 0.1 (slightly above it).
constexpr Extended kTenth{0xCCCCCCCCCCCCCCCD, kExtendedBias - 4};
// 922·2^-64 in units of 2^-72: about 0.49982 units of the 16th digit.
constexpr uint64_t kRoundingAddend = uint64_t{922} << 8;
constexpr uint64_t kTenToSixteen = 10000000000000000;

namespace dbl = double_format;
// The NaN the unit makes of an invalid operation: sign set, quiet, no payload.
constexpr uint64_t kIndefinitePattern = dbl::kSignBit | dbl::kExponentMask | dbl::kQuietBit;

// a >= b for two positive Extended values.
bool atLeast(Extended a, Extended b) {
  if (a.biasedExponent() != b.biasedExponent()) return a.biasedExponent() > b.biasedExponent();
  return a.significand >= b.significand;
}

SpecialValue classifySpecial(uint64_t bits) {
  if (dbl::fractionOf(bits) == 0) return SpecialValue::Infinity;
  if (bits == kIndefinitePattern) return SpecialValue::Indefinite;
  return (bits & dbl::kQuietBit) ? SpecialValue::QuietNan : SpecialValue::SignalingNan;
}

// floor((significand × 2^shift + roundingAddend) × 10^16 / 2^72) for a shift
// of 5 to 8: the fraction has at most 72 bits and the product fewer than 126.
uint64_t sixteenDigits(uint64_t significand, int shift) {
#if RANGSUM_HAVE_INT128
  __extension__ using Wide = unsigned __int128;
  const Wide fraction = (static_cast<Wide>(significand) << shift) + kRoundingAddend;
  return static_cast<uint64_t>((fraction * kTenToSixteen) >> 72);
#else
  // The fraction as high × 2^64 + low (high below 2^8). high × 10^16 plus
  // the upper word of low × 10^16 stays below 2^63; the lower word of that
  // product only falls below the 2^72 cut.
  uint64_t low = significand << shift;
  uint64_t high = significand >> (64 - shift);
  low += kRoundingAddend;
  if (low < kRoundingAddend) ++high;
  const software::WideProduct lowProduct = software::multiplyHalves(low, kTenToSixteen);
  return (high * kTenToSixteen + lowProduct.high) >> 8;
#endif
}

}  // namespace

int32_t exponentEstimate(int32_t biasedExponent, int32_t topBits) {
  // E·log10 2 and a linear fit of log10 of the significand, in units of
  // 2^-16; the constant 134312F4h removes the exponent bias. The arithmetic
  // shift floors towards minus infinity for negative totals.
  int32_t total = 19728 * biasedExponent + 77 * (biasedExponent >> 8) + 154 * topBits - 323162868;
  return total >> 16;
}

const char* specialDigits(SpecialValue special) {
  // clang-format off
  switch (special) {
    case SpecialValue::Infinity: return "1#INF";
    case SpecialValue::Indefinite: return "1#IND";
    case SpecialValue::QuietNan: return "1#QNAN";
    case SpecialValue::SignalingNan: return "1#SNAN";
    case SpecialValue::None: break;
  }
  // clang-format on
  return "";
}

DecimalExpansion expandDecimal(double x) {
  DecimalExpansion result;
  uint64_t bits = dbl::bitsOf(x);
  uint64_t magnitudeBits = bits & ~dbl::kSignBit;

  // Step 1: zero of either sign is " 0".
  if (magnitudeBits == 0) return result;

  // Step 2: the sign, and the fixed texts of infinities and NaNs.
  result.negative = (bits & dbl::kSignBit) != 0;
  if (dbl::isSpecial(bits)) {
    result.special = classifySpecial(bits);
    result.k = 1;
    return result;
  }

  // Step 3: |x| as an Extended (subnormals come out normalised). The
  // conversion is exact, so the integer routine gives the very Extended the
  // unit would, without a trip through the unit's 10-byte memory format
  // (whose store the following loads cannot take straight from the
  // processor's store queue).
  int32_t savedSetting = enterScalingPrecision();
  Extended y = software::extendedFromDouble(dbl::fromBits(magnitudeBits));
  int32_t topBits = static_cast<int32_t>(y.significand >> 56);

  // Step 4: k is the true exponent or one below it.
  int32_t k = exponentEstimate(y.biasedExponent(), topBits);

  // Step 5: v = y × 10^-k, between about 0.1001 and 1.0675.
  Extended v = scaleByPowerOfTen(y, -k);

  // Step 6: bring v below the scale limit.
  if (atLeast(v, kScaleLimit)) {
    ++k;
    v = multiply(v, kTenth);
  }
  leaveScalingPrecision(savedSetting);

  // Step 7: v × 2^72 is an integer below 2^72 - 922·2^8 (v >= 2^-4 has a
  // binary exponent of -4 to -1). The 16 digits of
  // floor((v + roundingAddend) × 10^16) are those that sixteen exact
  // multiplications of the 72-bit fraction by ten would give one by one;
  // one 128-bit product (below 2^126) yields them all at once.
  int shift = v.biasedExponent() - kExtendedBias + 9;
  result.digits = sixteenDigits(v.significand, shift);
  result.k = static_cast<int16_t>(k);
  return result;
}

DecimalDigits toDecimalDigits(double x) {
  DecimalExpansion expansion = expandDecimal(x);
  DecimalDigits result;
  result.sign = expansion.negative ? '-' : ' ';
  result.k = expansion.k;
  if (expansion.special != SpecialValue::None) {
    const char* text = specialDigits(expansion.special);
    result.length = static_cast<uint8_t>(std::strlen(text));
    std::memcpy(result.digits, text, result.length + 1);
    return result;
  }
  if (expansion.digits == 0) {
    result.digits[0] = '0';
    result.length = 1;
    return result;
  }
  // Step 8: all sixteen digits, then the trailing zeros dropped.
  decimal::writeSixteen(result.digits, expansion.digits);
  int length = 16;
  while (result.digits[length - 1] == '0') --length;
  result.digits[length] = '\0';
  result.length = static_cast<uint8_t>(length);
  return result;
}

}  // namespace rangsum
