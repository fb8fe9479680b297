// The character set of the text page on a terminal: every code 0..255 of the
// page has the glyph of the PC's built-in character set (code page 437). In a
// UTF-8 locale the terminal receives that glyph's UTF-8 form; elsewhere only
// printable ASCII passes and every other code shows as '?'.
#pragma once

#include <cstdint>

namespace rangsum {

// The Unicode code point of the glyph of page code c (0 shows as a blank).
uint16_t glyphCodePoint(uint8_t c);

// The bytes that draw page code c: 1 to 3 bytes, never a control byte.
struct GlyphBytes {
  uint8_t length;
  uint8_t bytes[3];
};
const GlyphBytes& glyphBytes(uint8_t c, bool utf8);

// The page code whose glyph is code point u, for typed non-ASCII characters;
// -1 when the character set has none. Codes 0..31 and 127 are never returned:
// a typed character never turns into a control code.
int pageCodeForCodePoint(uint32_t u);

// Is the locale in the environment (LC_ALL, else LC_CTYPE, else LANG) UTF-8?
bool localeIsUtf8(const char* lcAll, const char* lcCtype, const char* lang);

}  // namespace rangsum
