// End to end: the screen demo in a real terminal (tmux) shows exactly what
// the same routine leaves on the in-memory page, at every terminal size, and
// the terminal is restored on every way out.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <utility>
#include <vector>

#include "terminal/terminal_glyphs.h"
#include "testing/memory_platform.h"
#include "testing/routine_harness.h"
#include "testing/screen_demo.h"
#include "testing/tmux_harness.h"

namespace rangsum {
namespace {

using testing::TmuxSession;

const std::string kDemo = std::string("LC_ALL=C.UTF-8 ") + SCREEN_DEMO_PATH;

struct TypedKey {
  const char* tmuxName;  // as send-keys names it
  Keystroke expected;    // what the decoder must make of it
};

// Keys typed into the echo loop, with the PC keystrokes they must become.
// clang-format off
const std::vector<TypedKey> kTypedKeys = {
    {"Left", {0, 0x4B}},   {"Right", {0, 0x4D}}, {"Up", {0, 0x48}},     {"Down", {0, 0x50}},
    {"C-Left", {0, 0x73}}, {"C-Right", {0, 0x74}}, {"Home", {0, 0x47}}, {"End", {0, 0x4F}},
    {"C-End", {0, 0x75}},  {"IC", {0, 0x52}},    {"DC", {0, 0x53}},     {"PPage", {0, 0x49}},
    {"NPage", {0, 0x51}},  {"F1", {0, 0x3B}},    {"F5", {0, 0x3F}},     {"F10", {0, 0x44}},
    {"F11", {0, 0x85}},    {"F12", {0, 0x86}},   {"BSpace", {0x08, 0}}, {"Tab", {0x09, 0}},
    {"Enter", {0x0D, 0}},  {"Escape", {0x1B, 0}}, {"C-s", {0x13, 0}},
    {"C-p", {0x10, 0}},    {"C-z", {0x1A, 0}},   {"C-\\", {0x1C, 0}},
};
// clang-format on

struct Size {
  int columns, rows;
};

// The page the routine leaves on the in-memory platform for that display and
// those keys, stopped where it waits for the next key.
MemoryPlatform& expectedPage(MemoryPlatform& memory, Size size, const std::vector<Keystroke>& keys) {
  memory.display.columns = static_cast<uint8_t>(std::min(size.columns, 255));
  memory.display.rows = static_cast<uint8_t>(size.rows);
  memory.page.reset(memory.display.columns, memory.display.rows);  // the display's own page
  for (const Keystroke& key : keys) memory.pressKey(key.character, key.scanCode);
  demo::countLimit = 0;
  testing::runRoutine(memory, demo::routine);
  return memory;
}

std::string utf8Row(const MemoryPlatform& memory, int row, int columns) {
  std::string text;
  for (int column = 1; column <= std::min<int>(columns, memory.page.columns()); ++column) {
    const GlyphBytes& glyph = glyphBytes(memory.page.cell(row, column).character, true);
    text.append(reinterpret_cast<const char*>(glyph.bytes), glyph.length);
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Terminal rows against page rows: the page in the top-left cells, clipped,
// from page row top + 1 on.
void expectScreenShowsPage(TmuxSession& session, const MemoryPlatform& memory, const char* when, int top = 0) {
  const std::vector<std::string> screen = session.screen();
  const int rows = std::min<int>(session.rows(), memory.page.rows());
  for (int row = 1; row <= rows; ++row)
    EXPECT_EQ(screen.at(static_cast<size_t>(row - 1)), utf8Row(memory, row + top, session.columns()))
        << when << ", row " << row;
  for (int row = rows + 1; row <= session.rows(); ++row)
    EXPECT_EQ(screen.at(static_cast<size_t>(row - 1)), "") << when << ", row " << row;
}

class TerminalSizes : public testing::TmuxTest, public ::testing::WithParamInterface<Size> {};

TEST_P(TerminalSizes, ShowsThePageAndDecodesKeys) {
  const Size size = GetParam();
  TmuxSession session(size.columns, size.rows, kDemo);
  ASSERT_TRUE(session.waitForText("keys:")) << session.screenText();
  std::vector<Keystroke> keys;
  for (const TypedKey& key : kTypedKeys) {
    session.sendKeys({key.tmuxName});
    keys.push_back(key.expected);
  }
  ASSERT_TRUE(session.waitSettled());
  MemoryPlatform memory;
  expectedPage(memory, size, keys);
  expectScreenShowsPage(session, memory, "echo loop");
  const TmuxSession::Cursor cursor = session.cursor();
  EXPECT_TRUE(cursor.visible);
  EXPECT_EQ(cursor.row, memory.page.cursorRow);
  EXPECT_EQ(cursor.column, memory.page.cursorColumn);
  // The key-label row is the page's last row, shown where the terminal has it.
  if (size.rows >= memory.page.rows()) {
    EXPECT_EQ(session.screen()[memory.page.rows() - 1].substr(0, 10), "1       2 ");
  }

  session.sendKeys({"q"});
  EXPECT_EQ(session.waitForExit(), 0);
  EXPECT_EQ(session.sttyAfter(), session.sttyBefore());
  ASSERT_TRUE(session.waitSettled());
  // The text stays; the key labels are gone; the cursor is visible at the
  // start of the row after the output position (the shell's text begins a
  // row of its own), on the bottom row after the terminal scrolled.
  const std::vector<std::string> after = session.screen();
  const int behindText = memory.page.cursorColumn > 1 ? 1 : 0;
  const int scrolled = behindText != 0 && memory.page.cursorRow >= size.rows ? 1 : 0;
  EXPECT_EQ(after[0], utf8Row(memory, 1 + scrolled, size.columns));
  if (size.rows >= memory.page.rows()) {
    EXPECT_EQ(after[memory.page.rows() - 1], "");
  }
  EXPECT_TRUE(session.cursor().visible);
  EXPECT_EQ(session.cursor().row, std::min(memory.page.cursorRow + behindText, size.rows));
  EXPECT_EQ(session.cursor().column, 1);
}

INSTANTIATE_TEST_SUITE_P(Sizes, TerminalSizes,
                         ::testing::Values(Size{80, 25}, Size{80, 24}, Size{40, 25}, Size{80, 50}, Size{132, 43}),
                         [](const auto& paramInfo) {
                           return std::to_string(paramInfo.param.columns) + "x" + std::to_string(paramInfo.param.rows);
                         });

class TerminalRun : public testing::TmuxTest {};

// Every way out leaves the settings as they were and the cursor visible.
TEST_F(TerminalRun, OnEveryWayOut) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;  // typed in the echo loop
    const char* keyWaitText;        // shown before the key that ends the key wait
    int signal;                     // sent mid-entry instead of keys; 0 = none
    int status;
  };
  // clang-format off
  const Case cases[] = {
      {"error line and key wait", {"e"}, "Hit any key to return to system", 0, 255},
      {"Ctrl-C: the break path", {"C-c"}, "Hit any key to return to system", 0, 0},
      {"Ctrl-Break (NUL): the break path", {"C-Space"}, "Hit any key to return to system", 0, 0},
      {"SIGTERM mid-entry", {}, nullptr, SIGTERM, 128 + SIGTERM},
      {"SIGHUP mid-entry", {}, nullptr, SIGHUP, 128 + SIGHUP},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TmuxSession session(80, 25, kDemo);
    ASSERT_TRUE(session.waitForText("keys:"));
    if (c.signal != 0) {
      ASSERT_TRUE(session.waitSettled());
      ASSERT_TRUE(session.signalCommand(c.signal));
    }
    if (!c.keys.empty()) session.sendKeys(c.keys);
    if (c.keyWaitText != nullptr) {
      ASSERT_TRUE(session.waitForText(c.keyWaitText)) << session.screenText();
      EXPECT_EQ(session.answerKeyWait(), c.status);
    } else {
      EXPECT_EQ(session.waitForExit(), c.status);
    }
    EXPECT_EQ(session.sttyAfter(), session.sttyBefore());
    ASSERT_TRUE(session.waitSettled());
    EXPECT_TRUE(session.cursor().visible);
    EXPECT_NE(session.screenText().find("keys:"), std::string::npos) << "the text stays";
  }
}

// A count that never ends: where no key is read, the terminal's interrupt
// and quit keys end it by their signals, and the terminal is restored.
TEST_F(TerminalRun, SignalKeysEndACountThatRunsOn) {
  for (const auto& [key, status] : {std::pair{"C-c", 128 + SIGINT}, std::pair{"C-\\", 128 + SIGQUIT}}) {
    SCOPED_TRACE(key);
    TmuxSession session(80, 25, kDemo + " count 2000000000");
    ASSERT_TRUE(session.waitForText("0  "));  // values are running past
    session.sendKeys({key});
    EXPECT_EQ(session.waitForExit(), status);
    EXPECT_EQ(session.sttyAfter(), session.sttyBefore());
    ASSERT_TRUE(session.waitSettled());
    EXPECT_TRUE(session.cursor().visible);
  }
}

// A long count on the screen: the final screen is exact.
TEST_F(TerminalRun, LongCountEndsWithTheExactPage) {
  constexpr int kLimit = 30000;
  TmuxSession session(80, 25, kDemo + " count " + std::to_string(kLimit));
  ASSERT_EQ(session.waitForExit(), 0);
  ASSERT_TRUE(session.waitSettled());
  MemoryPlatform memory;
  demo::countLimit = kLimit;
  testing::runRoutine(memory, demo::routine);
  expectScreenShowsPage(session, memory, "after the count");
  EXPECT_EQ(session.cursor().row, memory.page.cursorRow);
  EXPECT_EQ(session.cursor().column, memory.page.cursorColumn);
}

// A terminal made smaller while the program runs: the page keeps its
// geometry, the terminal shows its top-left part with the cursor's row in view.
TEST_F(TerminalRun, ResizedTerminalShowsThePageClipped) {
  const Size size{80, 25};
  TmuxSession session(80, 25, kDemo);
  ASSERT_TRUE(session.waitForText("keys:"));
  session.sendKeys({"Left"});
  session.resize(60, 20);
  ASSERT_TRUE(session.waitSettled());
  MemoryPlatform memory;
  expectedPage(memory, size, {Keystroke{0, 0x4B}});
  const int top = memory.page.cursorRow - 20;
  expectScreenShowsPage(session, memory, "60x20", top);
  EXPECT_EQ(session.cursor().row, 20);
  session.sendKeys({"q"});
  EXPECT_EQ(session.waitForExit(), 0);
  EXPECT_EQ(session.sttyAfter(), session.sttyBefore());
}

}  // namespace
}  // namespace rangsum
