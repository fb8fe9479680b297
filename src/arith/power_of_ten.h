// The powers of ten: the integer ones, and the Extended tables and scaling
// by a power of ten in Extended precision, shared by number formatting and
// numeric text parsing.
#pragma once

#include <array>
#include <cstdint>

#include "arith/extended.h"

namespace rangsum {

// The integer powers 10^0 .. 10^19, every one that fits 64 bits.
inline constexpr std::array<uint64_t, 20> kPowersOfTen = [] {
  std::array<uint64_t, 20> powers{};
  uint64_t power = 1;
  for (auto& entry : powers) {
    entry = power;
    power *= 10;
  }
  return powers;
}();

// v × 10^p for -383 <= p <= 383: |p| written in octal d0 + 8·d1 + 64·d2, one
// Extended multiplication by the table entry of each nonzero digit, in the
// order d0, d1, d2. p = 0 returns v unchanged.
Extended scaleByPowerOfTen(Extended v, int p);

// The tables: [group][digit - 1], group 0 = 10^d, 1 = 10^(8d), 2 = 10^(64d)
// (digits 1..5 only in group 2). The negative table holds the reciprocals.
extern const Extended kPositivePowersOfTen[3][7];
extern const Extended kNegativePowersOfTen[3][7];

}  // namespace rangsum
