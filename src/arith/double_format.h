// The Double format (IEEE binary64) as bits: the sign in bit 63, an 11-bit
// exponent field biased by 1023, a 52-bit fraction below it with the leading
// bit implied. Field 0 holds the zeros and the subnormals (fraction ×
// 2^-1074), field 7FFh the infinities (fraction 0) and the NaNs.
#pragma once

#include <bit>
#include <cstdint>

namespace rangsum::double_format {

inline constexpr int kFractionBits = 52;
inline constexpr int kPrecision = kFractionBits + 1;  // with the implied bit
inline constexpr int kBias = 1023;
inline constexpr int kMinExponent = 1 - kBias;  // of the normal values
inline constexpr int kMaxExponent = kBias;
inline constexpr int kSpecialField = 0x7FF;  // infinities and NaNs
inline constexpr uint64_t kSignBit = uint64_t{1} << 63;
inline constexpr uint64_t kFractionMask = (uint64_t{1} << kFractionBits) - 1;
inline constexpr uint64_t kLeadingBit = uint64_t{1} << kFractionBits;                // the implied bit, made explicit
inline constexpr uint64_t kExponentMask = uint64_t{kSpecialField} << kFractionBits;  // also +infinity
inline constexpr uint64_t kQuietBit = kLeadingBit >> 1;  // the fraction's top bit: a quiet NaN

constexpr uint64_t bitsOf(double value) { return std::bit_cast<uint64_t>(value); }
constexpr double fromBits(uint64_t bits) { return std::bit_cast<double>(bits); }
constexpr int exponentField(uint64_t bits) { return static_cast<int>((bits >> kFractionBits) & kSpecialField); }
constexpr uint64_t fractionOf(uint64_t bits) { return bits & kFractionMask; }
// An infinity or a NaN.
constexpr bool isSpecial(uint64_t bits) { return (bits & kExponentMask) == kExponentMask; }

}  // namespace rangsum::double_format
