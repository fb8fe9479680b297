// Lines built in a fixed text area (the program's own lines on standard
// error, the refusal of an argument, the terminal renderer's updates): no
// allocation, and text that does not fit is cut.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace rangsum {

// Copies as much of text (length bytes) as fits between used and room into
// line; the new length of the line.
inline size_t appendText(char* line, size_t used, size_t room, const char* text, size_t length) {
  const size_t free = used < room ? room - used : 0;
  const size_t taken = length < free ? length : free;
  std::memcpy(line + used, text, taken);
  return used + taken;
}
inline size_t appendText(char* line, size_t used, size_t room, const char* text) {
  return appendText(line, used, room, text, std::strlen(text));
}
// The same into a byte buffer (a terminal update).
inline size_t appendText(uint8_t* bytes, size_t used, size_t room, const char* text) {
  return appendText(reinterpret_cast<char*>(bytes), used, room, text, std::strlen(text));
}

// The program's own line for standard error: "rangsum: <what>", then
// ": <reason>" where there is a reason (reason not null), then a line feed,
// which always fits (line holds room + 1 bytes). Its length.
inline size_t errorLineText(char* line, size_t room, const char* what, const char* reason, size_t reasonLength) {
  size_t used = appendText(line, 0, room, "rangsum: ");
  used = appendText(line, used, room, what);
  if (reason != nullptr) {
    used = appendText(line, used, room, ": ");
    used = appendText(line, used, room, reason, reasonLength);
  }
  line[used++] = '\n';
  return used;
}

}  // namespace rangsum
