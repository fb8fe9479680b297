// The terminal device's pure pieces, without a terminal: how a byte that the
// line discipline translated while the shell's mode was in force is read
// back as the key that was typed.
#include "platform/posix/terminal_io.h"

#include <gtest/gtest.h>

namespace rangsum {
namespace {

TEST(TerminalIo, TypeAheadIsReadAsTyped) {
  using terminal::asTyped;
  using terminal::InputTranslation;
  struct Case {
    const char* name;
    InputTranslation translation;
    uint8_t delivered, typed;
  };
  // clang-format off
  const Case cases[] = {
      {"ICRNL: LF was Enter", {true, false, false}, '\n', '\r'},
      {"ICRNL: other bytes stay", {true, false, false}, 'a', 'a'},
      {"no translation", {false, false, false}, '\n', '\n'},
      {"INLCR alone: CR stays Enter", {false, true, false}, '\r', '\r'},
      {"ICRNL and INLCR swapped them", {true, true, false}, '\r', '\n'},
      {"ICRNL and INLCR swapped them back", {true, true, false}, '\n', '\r'},
      {"IGNCR: a CR was dropped, LF is LF", {true, false, true}, '\n', '\n'},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(asTyped(c.delivered, c.translation), c.typed) << c.name;
}

}  // namespace
}  // namespace rangsum
