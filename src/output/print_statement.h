// The print statement: one item, a number or a counted string, then its
// separator, with the line-fit rule and print zones of 14 columns.
#pragma once

#include "frame/types.h"

namespace rangsum {

inline constexpr int kPrintZoneWidth = 14;

// value points at an int16_t, float, double or CountedString for the type.
void printItem(const void* value, ValueType type, PrintSeparator separator);
void printItem(double value, PrintSeparator separator);
void printItem(CountedString text, PrintSeparator separator);

}  // namespace rangsum
