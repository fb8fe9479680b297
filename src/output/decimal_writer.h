// Writing unsigned integers as decimal digit characters, two digits at a time
// from a table of the hundred pairs "00" to "99". Shared by the digit
// conversion and the number text.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "arith/power_of_ten.h"

namespace rangsum::decimal {

inline constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (size_t i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// The two digits of 0 <= pair < 100.
inline void writePair(char* out, uint32_t pair) { std::memcpy(out, &kDigitPairs[size_t{2} * pair], 2); }

// Exactly four digits of 0 <= value < 10^4, with leading zeros.
inline void writeFour(char* out, uint32_t value) {
  uint32_t high = value / 100;
  writePair(out, high);
  writePair(out + 2, value - high * 100);
}

// Exactly eight digits of 0 <= value < 10^8, with leading zeros.
inline void writeEight(char* out, uint32_t value) {
  uint32_t high = value / 10000;
  writeFour(out, high);
  writeFour(out + 4, value - high * 10000);
}

// Exactly sixteen digits of 0 <= value < 10^16, with leading zeros.
inline void writeSixteen(char* out, uint64_t value) {
  uint64_t high = value / 100000000;
  writeEight(out, static_cast<uint32_t>(high));
  writeEight(out + 8, static_cast<uint32_t>(value - high * 100000000));
}

// Number of decimal digits of value >= 1: the binary length times log10 2
// (1233 / 4096) gives the count or one more, a table compare settles it.
inline int digitCount(uint64_t value) {
  const int guess = static_cast<int>((std::bit_width(value) * 1233) >> 12);
  return guess + (value >= kPowersOfTen[static_cast<size_t>(guess)] ? 1 : 0);
}

// The digits of value without leading zeros ("0" for zero); returns their
// number. value < 10^19.
inline int writeUnsigned(char* out, uint64_t value) {
  if (value < 10) {
    out[0] = static_cast<char>('0' + value);
    return 1;
  }
  int count = digitCount(value);
  char* end = out + count;
  while (value >= 100) {
    uint64_t rest = value / 100;
    end -= 2;
    writePair(end, static_cast<uint32_t>(value - rest * 100));
    value = rest;
  }
  if (value >= 10) {
    writePair(end - 2, static_cast<uint32_t>(value));
  } else {
    end[-1] = static_cast<char>('0' + value);
  }
  return count;
}

}  // namespace rangsum::decimal
