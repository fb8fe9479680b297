// The whole program at a terminal that answers the start-up questions in
// hostile ways (late, split past the Esc timeout, in 8-bit form, twice,
// malformed, unterminated), that sends reports of modes another program
// left on, and whose line discipline queued Ctrl-D typed before the start:
// none of it becomes a key, and the entries typed after it give the total.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/pty_program.h"
#include "testing/wait.h"

namespace rangsum::testing {
namespace {

std::string show(const std::string& bytes) { return ::testing::PrintToString(bytes); }

struct Piece {
  std::string bytes;
  int gapBeforeMs = 0;  // a gap before it, longer than the Esc time where it matters
};

// The program asks, the terminal sends the pieces, the user types 1 Enter
// 3 Enter: the run gives the total 6 without a bell, a "Redo from start"
// or *Break*.
void expectTheTotal(const char* name, const std::vector<Piece>& pieces, bool afterThePrompt) {
  PtyProgram tty(80, 25);
  tty.start(PtyStreams{});
  ASSERT_TRUE(tty.readUntil("\x1b[6n")) << name;
  if (afterThePrompt) {
    ASSERT_TRUE(tty.readUntil("\x1b[?25h")) << name;  // no answer in time: the entry is open
  }
  for (const Piece& piece : pieces) {
    if (piece.gapBeforeMs > 0) pauseMs(piece.gapBeforeMs);
    tty.type(piece.bytes);
  }
  tty.type("1\r3\r");
  EXPECT_EQ(tty.wait(5000), 0) << name;
  const std::string& shown = tty.received();
  EXPECT_NE(shown.find("TOPLAM   : 6"), std::string::npos) << name << " " << show(shown);
  EXPECT_EQ(shown.find("Redo"), std::string::npos) << name << " " << show(shown);
  EXPECT_EQ(shown.find('\a'), std::string::npos) << name << ": a bell " << show(shown);
  EXPECT_EQ(shown.find("Break"), std::string::npos) << name;
  EXPECT_TRUE(tty.settingsAsAtStart()) << name;
}

TEST(StartupAnswers, NoFormOfTheAnswersBecomesAKey) {
  const std::string style = "\x1bP1$r2 q\x1b\\";
  // clang-format off
  const struct {
    const char* name;
    std::vector<Piece> pieces;
    bool afterThePrompt;
  } cases[] = {
      {"split 100 ms after its Esc", {{"\x1bP"}, {"1$r2 q\x1b\\\x1b", 0}, {"[1;1R", 100}}, false},
      {"8-bit CSI, DCS and ST", {{"\x90" "1$r2 q" "\x9c" "\x9b" "1;1R"}}, false},
      {"answered twice", {{style + "\x1b[1;1R" + style + "\x1b[1;1R"}}, false},
      {"DECXCPR form", {{style + "\x1b[?1;1R"}}, false},
      {"an overlong position report", {{style + "\x1b[" + std::string(40, '0') + "1;1R"}}, false},
      {"style answer without its terminator", {{"\x1bP1$r2 q\x1b[1;1R"}}, false},
      {"late: after the program gave up waiting", {{style + "\x1b[1;1R", 0}}, true},
      {"late and split", {{"\x1b[", 0}, {"1;1R", 100}}, true},
      {"an unfinished report, then the keys", {{"\x1b[1;1", 0}, {"", 700}}, true},
  };
  // clang-format on
  for (const auto& c : cases) expectTheTotal(c.name, c.pieces, c.afterThePrompt);
}

// Mouse reports and an OSC colour answer arriving during the first entry,
// as when another program left those modes on or asked that question.
TEST(StartupAnswers, ReportsOfOtherProgramsAreDropped) {
  const std::string answers = "\x1bP1$r2 q\x1b\\\x1b[1;1R";
  expectTheTotal("X10 and UTF-8 mouse, OSC colour",
                 {{answers}, {"\x1b[M !!\x1b[M \xc4\x80\xc4\x80\x1b]11;rgb:0000/0000/0000\x1b\\", 50}}, false);
}

// Ctrl-D typed before the program starts is queued by the line discipline
// as a NUL: it is read back as Ctrl-D (a character of the entry, erased
// here by Backspace), not as the break key.
TEST(StartupAnswers, CtrlDTypedAheadIsCtrlD) {
  PtyProgram tty(80, 25);
  tty.start(PtyStreams{}, "\x04");
  ASSERT_TRUE(tty.readUntil("\x1b[6n"));
  tty.type("\x1bP1$r2 q\x1b\\\x1b[1;1R");
  ASSERT_TRUE(tty.readUntil("\xe2\x99\xa6")) << show(tty.received());  // the diamond, 04h on the page
  tty.type(
      "\x7f"
      "1\r3\r");
  EXPECT_EQ(tty.wait(5000), 0);
  EXPECT_EQ(tty.received().find("Break"), std::string::npos) << show(tty.received());
  EXPECT_NE(tty.received().find("TOPLAM"), std::string::npos);
}

}  // namespace
}  // namespace rangsum::testing
