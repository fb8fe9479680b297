// Types shared by every subsystem.
#pragma once

#include <cstdint>

namespace rangsum {

// Type code of a printed or entered value. The low four bits give the size
// class: 2 and 3 one 16-bit word, 4 four bytes, 8 eight bytes.
enum class ValueType : uint8_t {
  Integer = 2,
  String = 3,
  Single = 4,
  Double = 8,
};

// What follows a printed item.
enum class PrintSeparator : uint8_t {
  Comma = 0,      // to the next print zone, or end the line
  Semicolon = 1,  // nothing
  EndOfLine = 2,  // end the output line
};

// A 16-bit length and that many bytes of text, one byte per character.
struct CountedString {
  uint16_t length;
  const uint8_t* text;
};

// A counted string constant from a string literal (its NUL not counted).
template <uint16_t N>
inline CountedString countedString(const char (&text)[N]) {
  return CountedString{static_cast<uint16_t>(N - 1), reinterpret_cast<const uint8_t*>(text)};
}

}  // namespace rangsum
