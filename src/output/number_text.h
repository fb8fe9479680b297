// The number text stage: writes the printed form of a value into a text area
// supplied by the caller. formatNumber uses these with its one fixed area.
#pragma once

#include <cstdint>

#include "frame/types.h"
#include "output/decimal_digits.h"

namespace rangsum {

// 22 characters at most (-1.23456789012345D-308) and the terminating NUL.
inline constexpr int kNumberTextSize = 23;

// Each writes the text and its NUL into out[kNumberTextSize] and returns the
// length without the NUL.
int writeIntegerText(int16_t value, char* out);
int writeSingleText(float value, char* out);
int writeDoubleText(double value, char* out);

// The text of a 16-digit expansion (rounding, dropping zeros, the choice of
// form), for Double (15 digits, "D") or Single (7 digits, "E").
// writeDoubleText takes this path for every value outside its shortcut for
// integers.
int writeExpansionText(const DecimalExpansion& expansion, ValueType type, char* out);

// A Single widened to the Double of the same value; NaNs keep their payload
// and quiet bit (no conversion quiets a signalling NaN here).
double widenSingle(float value);

}  // namespace rangsum
