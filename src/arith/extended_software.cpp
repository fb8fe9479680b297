// The software arithmetic engine. Every operation works on the integer
// fields of its operands: the exact result is formed in a wider integer, then
// rounded to nearest, ties to even, using the bits below the last kept one
// as a 64-bit fraction (the top bit is the half).
#include "arith/extended_software.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <utility>

#include "arith/double_format.h"
#include "common/target.h"

namespace rangsum::software {
namespace {

namespace dbl = double_format;

constexpr uint64_t kTopBit = UINT64_C(1) << 63;
constexpr uint16_t kSignBit = 0x8000;
constexpr int kInfinityExponent = 0x7FFF;

// Whether kept must go up by one: the rest is above one half, or exactly one
// half and kept is odd.
bool roundsUp(uint64_t kept, uint64_t rest) { return rest > kTopBit || (rest == kTopBit && (kept & 1) != 0); }

// A 64-bit significand (leading bit at bit 63) rounded by the bits below it;
// a carry out of the top makes it 2^63 at the next exponent.
void roundSignificand(uint64_t& significand, uint64_t rest, int& exponent) {
  if (!roundsUp(significand, rest)) return;
  ++significand;
  if (significand == 0) {
    significand = kTopBit;
    ++exponent;
  }
}

WideProduct wideProduct(uint64_t a, uint64_t b) {
#if RANGSUM_HAVE_INT128
  __extension__ using Wide = unsigned __int128;
  const Wide product = static_cast<Wide>(a) * b;
  return {static_cast<uint64_t>(product >> 64), static_cast<uint64_t>(product)};
#else
  return multiplyHalves(a, b);
#endif
}

// A 128-bit working value for the addition of two Doubles.
struct Window {
  uint64_t high;
  uint64_t low;
};

// A positive value significand / 2^63 × 2^exponent (leading bit set) rounded
// into a binary format with `precision` significant bits and normal
// exponents from minExponent to maxExponent, subnormals included. Returns
// the format's bit pattern without its sign; the infinity pattern when the
// rounded value does not fit.
template <int precision, int minExponent, int maxExponent>
uint64_t roundIntoFormat(uint64_t significand, int exponent) {
  constexpr uint64_t infinity = static_cast<uint64_t>(maxExponent - minExponent + 2) << (precision - 1);
  if (exponent > maxExponent) return infinity;
  // Below the normal range the value is rounded once, at the fixed spacing
  // of the subnormals.
  const int shift = 64 - precision + (exponent < minExponent ? minExponent - exponent : 0);
  uint64_t kept = 0;
  uint64_t rest = 0;
  if (shift < 64) {
    kept = significand >> shift;
    rest = significand << (64 - shift);
  } else if (shift == 64) {
    rest = significand;
  }  // beyond: less than half of the smallest subnormal, rounds to zero
  if (roundsUp(kept, rest)) ++kept;
  // A carry into the next power of two raises the exponent field by itself.
  const int field = exponent < minExponent ? 0 : exponent - minExponent;
  const uint64_t bits = (static_cast<uint64_t>(field) << (precision - 1)) + kept;
  return bits >= infinity ? infinity : bits;
}

uint64_t roundIntoDouble(uint64_t significand, int exponent) {
  return roundIntoFormat<dbl::kPrecision, dbl::kMinExponent, dbl::kMaxExponent>(significand, exponent);
}

// A finite Double as its sign bit, a significand with the leading bit at bit
// 63 and the unbiased exponent; zero gives significand 0.
struct Unpacked {
  bool negative;
  uint64_t significand;
  int exponent;
};

Unpacked unpackFinite(uint64_t bits) {
  const bool negative = (bits >> 63) != 0;
  const int field = dbl::exponentField(bits);
  const uint64_t fraction = dbl::fractionOf(bits);
  if (field != 0) return {negative, kTopBit | (fraction << (63 - dbl::kFractionBits)), field - dbl::kBias};
  if (fraction == 0) return {negative, 0, 0};
  const int shift = std::countl_zero(fraction);
  // fraction × 2^-1074 with its leading bit moved to bit 63.
  return {negative, fraction << shift, 63 + dbl::kMinExponent - dbl::kFractionBits - shift};
}

}  // namespace

WideProduct multiplyHalves(uint64_t a, uint64_t b) {
  const uint64_t aLow = a & 0xFFFFFFFF, aHigh = a >> 32;
  const uint64_t bLow = b & 0xFFFFFFFF, bHigh = b >> 32;
  const uint64_t lowLow = aLow * bLow;
  const uint64_t lowHigh = aLow * bHigh;
  const uint64_t highLow = aHigh * bLow;
  const uint64_t highHigh = aHigh * bHigh;
  // The middle column: three 32-bit quantities, at most 2^34 in all.
  const uint64_t middle = (lowLow >> 32) + (lowHigh & 0xFFFFFFFF) + (highLow & 0xFFFFFFFF);
  return {highHigh + (lowHigh >> 32) + (highLow >> 32) + (middle >> 32), (middle << 32) | (lowLow & 0xFFFFFFFF)};
}

Extended extendedFromDouble(double value) {
  const uint64_t bits = dbl::bitsOf(value);
  const uint16_t sign = (bits >> 63) != 0 ? kSignBit : uint16_t{0};
  if (dbl::isSpecial(bits)) {
    // Infinity, or a NaN made quiet as the unit does when it loads one.
    const uint64_t fraction = dbl::fractionOf(bits);
    const uint64_t significand =
        fraction == 0 ? kTopBit : kTopBit | (kTopBit >> 1) | (fraction << (63 - dbl::kFractionBits));
    return {significand, static_cast<uint16_t>(sign | kInfinityExponent)};
  }
  const Unpacked u = unpackFinite(bits);
  if (u.significand == 0) return {0, sign};
  return {u.significand, static_cast<uint16_t>(sign | (u.exponent + kExtendedBias))};
}

Extended extendedFromUnsigned(uint64_t value) {
  if (value == 0) return {};
  const int shift = std::countl_zero(value);
  return {value << shift, static_cast<uint16_t>(kExtendedBias + 63 - shift)};
}

Extended multiply(Extended a, Extended b) {
  const uint16_t sign = (a.signExponent ^ b.signExponent) & kSignBit;
  if (a.significand == 0 || b.significand == 0) return {0, sign};
  // Both significands lie in [2^63, 2^64), so the product lies in
  // [2^126, 2^128): the leading bit is bit 127 or bit 126.
  const WideProduct p = wideProduct(a.significand, b.significand);
  int exponent = a.biasedExponent() + b.biasedExponent() - kExtendedBias;
  uint64_t significand;
  uint64_t rest;
  if ((p.high & kTopBit) != 0) {
    significand = p.high;
    rest = p.low;
    ++exponent;
  } else {
    significand = (p.high << 1) | (p.low >> 63);
    rest = p.low << 1;
  }
  roundSignificand(significand, rest, exponent);
  if (exponent >= kInfinityExponent) return {kTopBit, static_cast<uint16_t>(sign | kInfinityExponent)};
  if (exponent <= 0) return {0, sign};  // below the normal Extended range
  return {significand, static_cast<uint16_t>(sign | exponent)};
}

double extendedToDouble(Extended value) {
  const uint64_t sign = value.negative() ? kTopBit : 0;
  if (value.biasedExponent() == kInfinityExponent) {
    // Infinity, or a NaN kept quiet with the upper bits of its payload.
    if ((value.significand << 1) == 0) return dbl::fromBits(sign | dbl::kExponentMask);
    return dbl::fromBits(sign | dbl::kExponentMask | dbl::kQuietBit | ((value.significand << 1) >> 12));
  }
  if (value.significand == 0) return dbl::fromBits(sign);
  // Extended values whose leading bit is clear (the unit's denormals) are
  // normalised first; the exponent field 0 stands for the same scale as 1.
  int exponent = (value.biasedExponent() == 0 ? 1 : value.biasedExponent()) - kExtendedBias;
  uint64_t significand = value.significand;
  if ((significand & kTopBit) == 0) {
    const int shift = std::countl_zero(significand);
    significand <<= shift;
    exponent -= shift;
  }
  return dbl::fromBits(sign | roundIntoDouble(significand, exponent));
}

bool addDoubles(double a, double b, double& sum) {
  constexpr uint64_t magnitudeMask = ~dbl::kSignBit;
  constexpr uint64_t infinityBits = dbl::kExponentMask;
  uint64_t x = dbl::bitsOf(a);
  uint64_t y = dbl::bitsOf(b);
  if ((x & magnitudeMask) >= infinityBits || (y & magnitudeMask) >= infinityBits) {
    // Not met by the main routine: infinities and NaNs behave as in IEEE
    // arithmetic, where no rounding takes place.
    const double result = a + b;
    if (std::isinf(result)) return false;
    sum = result;
    return true;
  }
  // x is the operand of larger magnitude; the result takes its sign.
  if ((x & magnitudeMask) < (y & magnitudeMask)) std::swap(x, y);
  if ((y & magnitudeMask) == 0) {
    // -0 + -0 is -0, +0 with any other zero; a nonzero x is the sum.
    sum = dbl::fromBits((x & magnitudeMask) == 0 ? x & y : x);
    return true;
  }
  // Significands with their leading bit, exponent fields with subnormals at
  // the scale of field 1: the value is significand × 2^(field - 1075).
  const int fieldX = dbl::exponentField(x);
  const int fieldY = dbl::exponentField(y);
  const int exponentX = fieldX + (fieldX == 0 ? 1 : 0);
  const int exponentY = fieldY + (fieldY == 0 ? 1 : 0);
  const uint64_t significandX = dbl::fractionOf(x) | (fieldX != 0 ? dbl::kLeadingBit : 0);
  const uint64_t significandY = dbl::fractionOf(y) | (fieldY != 0 ? dbl::kLeadingBit : 0);
  const int distance = exponentX - exponentY;
  if (distance > 65) {
    // y is below half of the last place of a 64-bit significand of x, also
    // of the smaller place below a power of two: both roundings give x.
    sum = dbl::fromBits(x);
    return true;
  }
  // The exact sum in 128 bits: x's leading bit at bit 126 (bit 127 takes a
  // carry), y aligned to it. y's lowest bit stays at bit 9 or above, so
  // nothing is lost. The window's unit is 2^(exponentX - 1149).
  Window w{significandX << 10, 0};
  const int shift = 74 - distance;
  const Window v = shift >= 64 ? Window{significandY << (shift - 64), 0}
                               : Window{significandY >> (64 - shift), significandY << shift};
  if (((x ^ y) & kTopBit) == 0) {
    w.low = v.low;  // w.low was 0
    w.high += v.high;
  } else {
    w.high -= v.high + (v.low != 0 ? 1 : 0);
    w.low = 0 - v.low;
  }
  if (w.high == 0 && w.low == 0) {
    sum = 0.0;  // exact cancellation gives +0
    return true;
  }
  // First rounding: to a 64-bit significand, the leading bit at bit 63.
  const int top = w.high != 0 ? 127 - std::countl_zero(w.high) : 63 - std::countl_zero(w.low);
  int exponent = exponentX - 1149 + top;  // of the leading bit
  uint64_t significand;
  if (top <= 63) {
    significand = w.low << (63 - top);
  } else {
    const int drop = top - 63;  // 1 to 64
    significand = drop == 64 ? w.high : (w.high << (64 - drop)) | (w.low >> drop);
    const uint64_t rest = drop == 64 ? w.low : w.low << (64 - drop);
    roundSignificand(significand, rest, exponent);
  }
  // Second rounding: to Double, subnormals at their own precision.
  const uint64_t magnitude = roundIntoDouble(significand, exponent);
  if (magnitude == infinityBits) return false;
  sum = dbl::fromBits((x & dbl::kSignBit) | magnitude);
  return true;
}

bool doubleToSingle(double value, float& single) {
  const uint64_t bits = dbl::bitsOf(value);
  const uint32_t sign = static_cast<uint32_t>(bits >> 32) & 0x80000000;
  uint32_t result;
  if (dbl::isSpecial(bits)) {
    const uint64_t fraction = dbl::fractionOf(bits);
    if (fraction == 0) return false;  // an infinity stays infinite
    result = sign | 0x7FC00000 | static_cast<uint32_t>(fraction >> 29);
  } else {
    const Unpacked u = unpackFinite(bits);
    result = sign;
    if (u.significand != 0) {
      const uint64_t magnitude = roundIntoFormat<24, -126, 127>(u.significand, u.exponent);
      if (magnitude == UINT64_C(0x7F800000)) return false;
      result |= static_cast<uint32_t>(magnitude);
    }
  }
  std::memcpy(&single, &result, sizeof single);
  return true;
}

}  // namespace rangsum::software
