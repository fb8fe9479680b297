// The fixed-area text writers of src/common: the bounded append, the
// program's line for standard error, the digits of a number. Text that does
// not fit is cut, never written past the room.
#include "common/line_text.h"

#include <gtest/gtest.h>

#include <string>

#include "common/digits.h"

namespace rangsum {
namespace {

TEST(Digits, WritesEveryBaseWithLeadingZerosAndIsCutAtTheRoom) {
  struct Case {
    uint32_t value, base;
    int minDigits;
    size_t room;
    const char* text;
  };
  // clang-format off
  const Case cases[] = {
      {0,          10, 1, 16, "0"},
      {9999,       10, 1, 16, "9999"},
      {4294967295, 10, 1, 16, "4294967295"},
      {0x1F3A,     16, 4, 16, "1F3A"},
      {0xB8,       16, 4, 16, "00B8"},   // the error line's offset
      {0,          16, 4, 16, "0000"},
      {12345,      10, 1, 3,  "123"},    // cut at the room, the leading digits kept
      {5,          2,  8, 16, "00000101"},
  };
  // clang-format on
  for (const Case& c : cases) {
    char text[20] = {};
    text[0] = '>';
    const size_t length = appendDigits(text, 1, c.room + 1, c.value, c.base, c.minDigits);
    EXPECT_EQ(std::string(text, length), std::string(">") + c.text) << c.value;
    EXPECT_EQ(text[length], '\0') << c.value;  // nothing written past the room
  }
}

TEST(LineText, TheErrorLineIsCutToItsRoomAndEndsInItsLineFeed) {
  char line[24];
  size_t length = errorLineText(line, sizeof line - 1, "write error", "Broken pipe", 11);
  EXPECT_EQ(std::string(line, length), "rangsum: write error: B\n");
  length = errorLineText(line, sizeof line - 1, "gone", nullptr, 0);
  EXPECT_EQ(std::string(line, length), "rangsum: gone\n");
  uint8_t bytes[6];
  length = appendText(bytes, 0, sizeof bytes, "\x1b[2J");
  length = appendText(bytes, length, sizeof bytes, "\x1b[H");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), length), "\x1b[2J\x1b[");
}

}  // namespace
}  // namespace rangsum
