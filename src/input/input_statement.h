// The input statement: prompt, entry, item checks, "Redo from start", and
// the values handed to their variables only once the whole line is accepted.
#pragma once

#include <cstdint>

#include "common/types.h"

namespace rangsum {

// The variable of a String item: a length and up to 255 bytes of text (an
// entry never holds more).
struct StringValue {
  uint16_t length = 0;
  uint8_t text[255] = {};
};

// InputItemList flags.
inline constexpr uint8_t kSuppressQuestionMark = 0x01;
inline constexpr uint8_t kStayOnLine = 0x02;

// list: 16-bit little-endian count (items + 1), flags byte, one ValueType
// byte per item.
void inputStatement(CountedString prompt, const uint8_t* list);
// destination: int16_t*, float*, double* or (for String) a StringValue*.
void storeInputValue(ValueType type, void* destination);
void endInputStatement();

}  // namespace rangsum
