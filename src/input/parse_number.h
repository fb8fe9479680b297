// Numeric text parsing: one numeric item of a response to an input
// statement, in decimal or with a radix prefix, with its type suffix.
#pragma once

#include <cstdint>

#include "frame/types.h"

namespace rangsum {

struct ParsedNumber {
  union {
    int16_t integer;
    float single;
    double real;
  } value;
  uint16_t position;  // just past the delimiter
  uint8_t delimiter;  // upper-cased; 0 at the end of the text
};

// Reads the number that starts at response[position] (a NUL-terminated text)
// for the target type (Integer, Single or Double). Raises run-time error 6
// "Overflow" or 13 "Type mismatch" through raiseRuntimeError.
ParsedNumber parseNumber(const uint8_t* response, uint16_t position, ValueType target);

}  // namespace rangsum
