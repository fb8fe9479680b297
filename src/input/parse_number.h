// Numeric text parsing: one numeric item of a response to an input
// statement, in decimal or with a radix prefix, with its type suffix.
#pragma once

#include <cstdint>

#include "common/types.h"

namespace rangsum {

// Aligned to 8 also where a Double inside a structure is aligned to 4 (32-bit
// x86), so that it is the two 64-bit words the parser puts it together from.
struct alignas(8) ParsedNumber {
  union {
    int16_t integer;
    float single;
    double real;
  } value;
  uint16_t position;  // just past the delimiter; on the NUL when the delimiter is 0
  uint8_t delimiter;  // upper-cased; 0 at the end of the text
};

// Reads the number that starts at response[position] (a NUL-terminated text
// shorter than 65535 characters) for the target type (Integer, Single; any
// other type reads as Double). Text that is no number reads as 0 and becomes
// the delimiter. Raises run-time error 6 "Overflow" or 13 "Type mismatch"
// through raiseRuntimeError; nothing else fails, and nothing is allocated.
ParsedNumber parseNumber(const uint8_t* response, uint16_t position, ValueType target);

// The position of the first character at or after `position` that is not a
// blank between the items of a response (SPACE, TAB, LF).
uint16_t skipItemBlanks(const uint8_t* text, uint16_t position);

}  // namespace rangsum
