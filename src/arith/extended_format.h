// The Extended format: a sign, a 15-bit exponent biased by 16383 and a
// 64-bit significand with an explicit leading bit, the register format of
// the processor's extended floating-point unit.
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

}  // namespace rangsum
