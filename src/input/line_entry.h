// Keyboard line entry: the editor in which the user types and edits one line
// of up to 255 characters. Redirected standard input feeds it byte by byte.
#pragma once

#include <cstdint>

namespace rangsum {

inline constexpr uint16_t kMaxLineLength = 255;
// Keys typed ahead of the screen are put into the line in batches of up to
// this many, one screen update per batch.
inline constexpr int kPendingKeyBatch = 16;

struct LineBuffer {
  uint8_t text[kMaxLineLength + 1] = {};  // NUL end mark at index lineLength
  uint16_t lineLength = 0;
  uint16_t linePosition = 0;
  bool insertMode = false;
  bool entryDone = false;
  uint8_t pendingKeys[kPendingKeyBatch] = {};
  uint8_t pendingCount = 0;
};

extern LineBuffer lineBuffer;

// Lets the user type one line; returns its text (NUL-terminated) and sets
// length. Returns only through Enter; the break key and the end of redirected
// input end the program from inside.
const uint8_t* readLine(uint16_t& length);

}  // namespace rangsum
