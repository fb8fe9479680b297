// The Windows program's screens under wine against the Linux program's: the
// same keys typed into each in a tmux window of the same size, then the
// screens (rows and cursor) compared, not the bytes, since wine's console
// draws in its own way. Each step waits until both screens have settled.
// Home and End are sent as CSI H and CSI F, the only forms wine's console
// takes. Ctrl-C is typed only once the keys before it show: wine's console
// leaves the terminal's ISIG on (also while the program reads Ctrl-C as a
// key), so the terminal turns Ctrl-C into SIGINT, of which wine makes the
// control event, and throws away the keys that wine has not read yet.
// Left out, since wine cannot show them: the cursor shapes (wine ignores
// the cursor size), a resize (no buffer-size event reaches the program)
// and Ctrl-Break (a terminal cannot send it).
//
// Runs where RANGSUM_WINDOWS_BINARY names a script that starts rangsum.exe
// under wine (the windows build's tests set it), skipped elsewhere.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "testing/process_runner.h"
#include "testing/tmux_harness.h"

namespace rangsum::testing {
namespace {

// One step: text typed as it is, or keys by tmux's names, then the screen
// settles; with waitFor, until it shows that text.
struct Step {
  std::string text;
  std::vector<std::string> keys;
  std::string waitFor;
};

struct ScreenCase {
  const char* name;
  int columns, rows;
  std::vector<Step> steps;
  bool answerKeyWait;  // the run ends in the key wait, answered at the end
};

const std::string kHome = "\x1b[H", kEnd = "\x1b[F";

struct Shown {
  std::vector<std::string> rows;
  TmuxSession::Cursor cursor;
  int exitStatus;
};

Shown run(const std::string& program, const ScreenCase& c) {
  TmuxSession session(c.columns, c.rows, "'" + program + "'");
  Shown shown{};
  EXPECT_TRUE(session.waitForText("BIRINCI", 30000)) << program;
  session.waitSettled(300);
  for (const Step& step : c.steps) {
    if (!step.text.empty()) session.sendText(step.text);
    if (!step.keys.empty()) session.sendKeys(step.keys);
    if (!step.waitFor.empty()) {
      EXPECT_TRUE(session.waitForText(step.waitFor, 20000)) << program << ": " << step.waitFor;
    }
    session.waitSettled(300);
  }
  shown.exitStatus = c.answerKeyWait ? session.answerKeyWait() : session.waitForExit(500);
  session.waitSettled(300);
  shown.rows = session.screen();
  shown.cursor = session.cursor();
  return shown;
}

std::string asText(const std::vector<std::string>& rows) {
  std::string text;
  for (const std::string& row : rows) text += row + "\n";
  return text;
}

class WineScreens : public TmuxTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(WineScreens, ShowWhatTheLinuxProgramShows) {
  const char* windows = std::getenv("RANGSUM_WINDOWS_BINARY");
  if (windows == nullptr) GTEST_SKIP() << "RANGSUM_WINDOWS_BINARY names no Windows program";
  const ScreenCase& c = GetParam();
  const Shown native = run(programPath(), c);
  const Shown wine = run(windows, c);
  EXPECT_EQ(asText(wine.rows), asText(native.rows));
  EXPECT_EQ(wine.cursor.row, native.cursor.row);
  EXPECT_EQ(wine.cursor.column, native.cursor.column);
  EXPECT_EQ(wine.exitStatus, native.exitStatus);
}

// clang-format off
const std::vector<Step> kEditing = {
    {"12345", {}, ""}, {"", {"Left", "Left"}, ""}, {"", {"Insert"}, ""}, {"9", {}, ""}, {kHome, {}, ""},
    {"", {"Delete"}, ""}, {kEnd, {}, ""}, {"", {"BSpace"}, ""}, {"", {"C-Left"}, ""}, {"", {"Enter"}, "IKINCI"},
    {"1", {}, ""}, {"", {"Tab"}, ""}, {"", {"Escape"}, ""}, {"2", {"Enter"}, "TOPLAM"}};

INSTANTIATE_TEST_SUITE_P(Cases, WineScreens, ::testing::Values(
    ScreenCase{"EditingAt80x25", 80, 25, kEditing, false},
    ScreenCase{"EditingAt40x25", 40, 25, kEditing, false},
    ScreenCase{"EditingAt80x24", 80, 24, kEditing, false},
    ScreenCase{"BreakAndTheKeyWait", 80, 25, {{"12", {}, ": 12"}, {"", {"C-c"}, "Hit any key"}}, true},
    ScreenCase{"Overflow", 80, 25, {{"1.5D308", {"Enter"}, "IKINCI"}, {"1.5D308", {"Enter"}, "Overflow"}}, true},
    ScreenCase{"ACountThatScrolls", 80, 25, {{"1", {"Enter"}, "IKINCI"}, {"400", {"Enter"}, "TOPLAM"}}, false},
    ScreenCase{"APasteOf300Characters", 80, 25, {{std::string(299, '7') + "8", {}, "78"}, {"", {"C-c"}, "Hit any key"}}, true}),
    [](const ::testing::TestParamInfo<ScreenCase>& caseInfo) { return std::string(caseInfo.param.name); });
// clang-format on

// What only the Windows program does: Ctrl-C outside an entry and the key
// wait ends the run with the status of an interrupted Windows program,
// 0xC000013A, which a shell under wine sees as its low byte, 58.
class WineConsole : public TmuxTest {
 protected:
  // Answers the two prompts with 1 and 1D12, a count that runs until it is
  // ended, and returns once it counts (the entries have scrolled away).
  static ::testing::AssertionResult startEndlessCount(TmuxSession& session) {
    if (!session.waitForText("BIRINCI", 30000)) return ::testing::AssertionFailure() << session.screenText();
    session.waitSettled(300);  // as in run(): keys typed before the entry starts may be lost
    session.sendText("1");
    session.sendKeys({"Enter"});
    if (!session.waitForText("IKINCI", 20000)) return ::testing::AssertionFailure() << session.screenText();
    session.sendText("1D12");
    session.sendKeys({"Enter"});
    if (!session.waitUntil([](const std::string& shown) { return shown.find("BIRINCI") == std::string::npos; },
                           20000)) {
      return ::testing::AssertionFailure() << session.screenText();
    }
    return ::testing::AssertionSuccess();
  }
};

TEST_F(WineConsole, CtrlCDuringACountEndsTheRunAsAnInterruptedProgram) {
  const char* windows = std::getenv("RANGSUM_WINDOWS_BINARY");
  if (windows == nullptr) GTEST_SKIP() << "RANGSUM_WINDOWS_BINARY names no Windows program";
  const std::string program = windows;
  TmuxSession session(80, 25, "'" + program + "'");
  ASSERT_TRUE(startEndlessCount(session));
  session.sendKeys({"C-c"});
  EXPECT_EQ(session.waitForExit(20000), 0xC000013A & 0xFF) << session.screenText();
  EXPECT_EQ(session.screenText().find("TOPLAM"), std::string::npos);
}

// Keys typed ahead during a count, then Ctrl-C: the end lands while the
// screen is being brought up to date, and the console is still given back:
// the cursor shown, at the start of the row below the count's last.
TEST_F(WineConsole, CtrlCWithKeysTypedAheadGivesTheConsoleBack) {
  const char* windows = std::getenv("RANGSUM_WINDOWS_BINARY");
  if (windows == nullptr) GTEST_SKIP() << "RANGSUM_WINDOWS_BINARY names no Windows program";
  const std::string program = windows;
  TmuxSession session(80, 25, "'" + program + "'");
  ASSERT_TRUE(startEndlessCount(session));
  for (int burst = 0; burst < 40; ++burst) session.sendText("abcdefgh");
  session.sendKeys({"C-c"});
  ASSERT_EQ(session.waitForExit(20000), 0xC000013A & 0xFF) << session.screenText();
  session.waitSettled(300);
  const std::vector<std::string> rows = session.screen();
  const TmuxSession::Cursor cursor = session.cursor();
  // The shell's line starts on a fresh row: column 1 of a blank row below
  // the count's text, nothing below it.
  EXPECT_TRUE(cursor.visible);
  EXPECT_EQ(cursor.column, 1) << "row " << cursor.row << "\n" << session.screenText();
  ASSERT_GE(cursor.row, 2);
  bool textAbove = false;
  for (size_t row = 0; row < rows.size(); ++row) {
    if (row + 1 < static_cast<size_t>(cursor.row)) {
      textAbove = textAbove || !rows[row].empty();
    } else {
      EXPECT_TRUE(rows[row].empty()) << "row " << row + 1 << "\n" << session.screenText();
    }
  }
  EXPECT_TRUE(textAbove) << session.screenText();
}

}  // namespace
}  // namespace rangsum::testing
