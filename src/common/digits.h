// The one writer of an unsigned number's digits into a fixed text area: the
// terminal renderer's numbers in its control sequences, an error code in a
// line on standard error, the error line's hexadecimal address. No
// allocation; digits that do not fit are cut.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rangsum {

// Writes value in base (2 to 16; capitals above 9), at least minDigits
// digits (leading zeros), into text from used on, as far as room allows;
// the new length.
template <typename Char>
constexpr size_t appendDigits(Char* text, size_t used, size_t room, uint32_t value, uint32_t base = 10,
                              int minDigits = 1) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  char digits[32] = {};
  int count = 0;
  do {
    digits[count++] = kDigits[value % base];
    value /= base;
  } while ((value != 0 || count < minDigits) && count < static_cast<int>(sizeof digits));
  while (count > 0 && used < room) text[used++] = static_cast<Char>(digits[--count]);
  return used;
}

}  // namespace rangsum
