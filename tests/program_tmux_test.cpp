// The whole program at a real terminal: a private tmux server runs the binary
// in a pane of a given size; keys are typed with send-keys and the screen is
// read back with capture-pane.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "testing/case_names.h"
#include "testing/files.h"
#include "testing/number_items.h"
#include "testing/process_runner.h"
#include "testing/prompts.h"
#include "testing/tmux_harness.h"

namespace rangsum::testing {
namespace {

struct Size {
  int columns, rows;
};
const Size kSizes[] = {{80, 25}, {80, 24}, {40, 25}};

std::string sizeName(const Size& size) { return std::to_string(size.columns) + "x" + std::to_string(size.rows); }

// The output lines of a count from `first` to `last` (integers), wrapped at
// `width` by the line-fit rule: an item that would pass the right edge starts
// a new line.
std::vector<std::string> countLines(int first, int last, int width) {
  std::vector<std::string> lines(1);
  for (int k = first; k <= last; ++k) {
    const std::string item = numberItem(k);
    if (lines.back().size() + item.size() > static_cast<size_t>(width) && !lines.back().empty()) lines.emplace_back();
    lines.back() += item;
  }
  if (lines.back().size() + 1 > static_cast<size_t>(width)) lines.emplace_back();
  lines.back() += " ";
  return lines;
}

// Answers the key wait, once the program has shown that it waits for a key.
int answerKeyWait(TmuxSession& session, const std::string& key) {
  EXPECT_EQ(session.waitForExit(500), -1) << "the program waits for a key";
  return session.answerKeyWait(key);
}

// Types the two entries at their prompts.
void enterBoth(TmuxSession& session, const std::string& first, const std::string& second, const std::string& where) {
  ASSERT_TRUE(session.waitForText("BIRINCI")) << where;
  session.sendText(first);
  session.sendKeys({"Enter"});
  ASSERT_TRUE(session.waitForText("IKINCI")) << where;
  session.sendText(second);
  session.sendKeys({"Enter"});
}

std::string trimmed(std::string line) {
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

class ProgramAtTerminal : public TmuxTest {
 protected:
  static std::string command() { return "LANG=C.UTF-8 " + programPath(); }
};

TEST_F(ProgramAtTerminal, OneToThreeLeavesTheTotalOnTheScreen) {
  for (const Size& size : kSizes) {
    TmuxSession session(size.columns, size.rows, command());
    enterBoth(session, "1", "3", sizeName(size));
    if (HasFatalFailure()) return;
    EXPECT_EQ(session.waitForExit(), 0) << sizeName(size);
    session.waitSettled();
    const std::vector<std::string> screen = session.screen();
    EXPECT_EQ(screen[0], trimmed(kFirstPrompt + "1")) << sizeName(size);
    EXPECT_EQ(screen[1], trimmed(kSecondPrompt + "3")) << sizeName(size);
    EXPECT_EQ(screen[2], " 1  2  3") << sizeName(size);
    EXPECT_EQ(screen[3], "TOPLAM   : 6") << sizeName(size);
    EXPECT_EQ(screen[4], "") << sizeName(size);
    const TmuxSession::Cursor cursor = session.cursor();
    EXPECT_EQ(cursor.row, 5) << sizeName(size);
    EXPECT_EQ(cursor.column, 1) << sizeName(size);
    EXPECT_TRUE(cursor.visible) << sizeName(size);
    EXPECT_EQ(session.sttyAfter(), session.sttyBefore()) << sizeName(size);
  }
}

TEST_F(ProgramAtTerminal, CtrlCDuringTheFirstEntryBreaks) {
  for (const Size& size : kSizes) {
    TmuxSession session(size.columns, size.rows, command());
    ASSERT_TRUE(session.waitForText("BIRINCI")) << sizeName(size);
    session.sendText("12");
    session.sendKeys({"C-c"});
    ASSERT_TRUE(session.waitForText("Hit any key to return to system")) << sizeName(size);
    std::vector<std::string> screen = session.screen();
    EXPECT_EQ(screen[0], kFirstPrompt + "12*Break*") << sizeName(size);
    EXPECT_EQ(screen[1], "Hit any key to return to system") << sizeName(size);
    EXPECT_EQ(answerKeyWait(session, "x"), 0) << sizeName(size);
    EXPECT_EQ(session.sttyAfter(), session.sttyBefore()) << sizeName(size);
  }
}

TEST_F(ProgramAtTerminal, OverflowShowsTheErrorLineAndWaitsForAKey) {
  for (const Size& size : kSizes) {
    TmuxSession session(size.columns, size.rows, command());
    enterBoth(session, "1E308", "1E308", sizeName(size));
    if (HasFatalFailure()) return;
    ASSERT_TRUE(session.waitForText("Hit any key")) << sizeName(size);
    std::string line = "Overflow in module RANGSUM  at address 1F3A:00B8";
    std::vector<std::string> expected = {" 1D+308"};
    for (size_t at = 0; at < line.size(); at += static_cast<size_t>(size.columns))
      expected.push_back(line.substr(at, static_cast<size_t>(size.columns)));
    expected.push_back("");
    expected.push_back("Hit any key to return to system");
    std::vector<std::string> screen = session.screen();
    for (size_t i = 0; i < expected.size(); ++i)
      EXPECT_EQ(screen[2 + i], expected[i]) << sizeName(size) << " row " << 3 + i;
    EXPECT_EQ(answerKeyWait(session, "Enter"), 255) << sizeName(size);
    EXPECT_EQ(session.sttyAfter(), session.sttyBefore()) << sizeName(size);
  }
}

TEST_F(ProgramAtTerminal, TheLastScreenOfALongCountIsExact) {
  for (const Size& size : kSizes) {
    TmuxSession session(size.columns, size.rows, command());
    enterBoth(session, "1", "2000", sizeName(size));
    if (HasFatalFailure()) return;
    ASSERT_EQ(session.waitForExit(), 0) << sizeName(size);
    session.waitSettled();
    std::vector<std::string> lines = countLines(1, 2000, size.columns);
    lines.push_back("TOPLAM   : 2001000 ");
    lines.push_back("");  // the row the cursor ends on
    // The print area is every row but the last of a 25-row page.
    const size_t printArea = 24;
    std::vector<std::string> expected(lines.end() - static_cast<long>(printArea), lines.end());
    std::vector<std::string> screen = session.screen();
    for (size_t row = 0; row < printArea && row < screen.size(); ++row)
      EXPECT_EQ(screen[row], trimmed(expected[row])) << sizeName(size) << " row " << row + 1;
    if (size.rows == 25) {
      EXPECT_EQ(screen[24], "") << "the key-label row is blank";
    }
  }
}

TEST_F(ProgramAtTerminal, RedirectedOutputWhileTypingAtTheTerminal) {
  char path[] = "/tmp/rangsum-output-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  {
    TmuxSession session(80, 25, command() + " > " + path);
    // The prompt goes to the file only: wait for the screen to be cleared.
    session.waitSettled();
    session.sendText("1");
    session.sendKeys({"Enter"});
    session.waitSettled();
    session.sendText("3");
    session.sendKeys({"Enter"});
    ASSERT_EQ(session.waitForExit(), 0);
    session.waitSettled();
    const std::vector<std::string> screen = session.screen();
    EXPECT_EQ(screen[0], "1");
    EXPECT_EQ(screen[1], "3");
    EXPECT_EQ(screen[2], "");
    EXPECT_EQ(session.sttyAfter(), session.sttyBefore());
  }
  EXPECT_EQ(slurp(path), kFirstPrompt + "1\r\n" + kSecondPrompt + "3\r\n 1  2  3  \r\nTOPLAM   : 6 \r\n");
  std::remove(path);
}

// Editing at a real terminal: keys as the terminal sends them, the entry as
// the screen shows it before Enter. Each case is a session of its own, at 80
// and at 40 columns, so that ctest runs them side by side.
struct EditingCase {
  const char* name;
  std::vector<std::string> keys;  // "@Name" is a tmux key name, anything else literal text
  std::string entry;              // the entry as the screen shows it
  int cursorIndex;                // the cursor's index in the entry
};

// clang-format off
const EditingCase kEditingCases[] = {
    {"InsertMode", {"1234", "@Left", "@Left", "@Insert", "X"}, "12X34", 3},
    {"OverwriteMode", {"1234", "@Left", "@Left", "X"}, "12X4", 3},
    {"HomeThenDelete", {"1234", "@Home", "@Delete"}, "234", 0},
    {"BackspaceAtTheSecondCharacter", {"1234", "@Home", "@Right", "@BSpace"}, "234", 0},
    {"EndThenType", {"1234", "@Left", "@Left", "@End", "5"}, "12345", 5},
    {"WordLeft", {"AB CD", "@C-Left"}, "AB CD", 3},
    {"WordLeftTwice", {"AB CD", "@C-Left", "@C-Left"}, "AB CD", 0},
    {"WordRightOverAComma", {"AB, CD", "@Home", "@C-Right"}, "AB, CD", 4},
    {"EscapeErasesTheEntry", {"123", "@Escape", "9"}, "9", 1},
    {"CtrlEErasesToTheEnd", {"12345", "@Left", "@Left", "@C-e"}, "123", 3},
    {"TabToTheNextStop", {"1", "@Tab", "2"}, "1       2", 9},
    {"FunctionKeysAreIgnored", {"12", "@F1", "@F12", "3"}, "123", 3},
};
// clang-format on

class ProgramAtTerminalEditing : public ProgramAtTerminal,
                                 public ::testing::WithParamInterface<std::tuple<EditingCase, int>> {};

TEST_P(ProgramAtTerminalEditing, EditingKeys) {
  const auto& [c, columns] = GetParam();
  TmuxSession session(columns, 25, command());
  ASSERT_TRUE(session.waitForText("BIRINCI"));
  for (const std::string& key : c.keys) {
    if (key[0] == '@') {
      session.sendKeys({key.substr(1)});
    } else {
      session.sendText(key);
    }
  }
  session.waitSettled();
  const std::string expectedRows = kFirstPrompt + c.entry;
  const std::vector<std::string> screen = session.screen();
  std::string got = screen[0];
  if (expectedRows.size() > static_cast<size_t>(columns)) got += screen[1];
  EXPECT_EQ(got, trimmed(expectedRows)) << columns << " columns, entry " << c.entry;
  const int cell = static_cast<int>(kFirstPrompt.size()) + c.cursorIndex;
  const TmuxSession::Cursor cursor = session.cursor();
  EXPECT_EQ(cursor.row, 1 + cell / columns) << columns << " columns, entry " << c.entry;
  EXPECT_EQ(cursor.column, 1 + cell % columns) << columns << " columns, entry " << c.entry;
  session.sendKeys({"C-c"});
  session.waitForText("Hit any key");
  EXPECT_EQ(answerKeyWait(session, "x"), 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, ProgramAtTerminalEditing,
                         ::testing::Combine(::testing::ValuesIn(kEditingCases), ::testing::Values(80, 40)),
                         [](const auto& paramInfo) {
                           return std::string(std::get<0>(paramInfo.param).name) + "At" +
                                  std::to_string(std::get<1>(paramInfo.param)) + "Columns";
                         });

TEST_F(ProgramAtTerminal, AnEntryWrappingOverTwoRowsEdits) {
  TmuxSession session(40, 25, command());
  ASSERT_TRUE(session.waitForText("BIRINCI"));
  // 27 columns of prompt and 20 of entry: the entry wraps after 13 digits.
  session.sendText("12345678901234567890");
  session.sendKeys({"Home"});
  session.sendText("9");  // overwrite the first digit
  session.sendKeys({"End"});
  for (int i = 0; i < 8; ++i) session.sendKeys({"Left"});  // back over the row boundary
  session.sendKeys({"Delete"});
  session.waitSettled();
  std::vector<std::string> screen = session.screen();
  // The thirteenth digit, in the last column of the first row, is deleted.
  EXPECT_EQ(screen[0], kFirstPrompt + "9234567890124");
  EXPECT_EQ(screen[1], "567890");
  const TmuxSession::Cursor cursor = session.cursor();
  EXPECT_EQ(cursor.row, 1);
  EXPECT_EQ(cursor.column, 40);
  // Enter inside the entry: the line end starts from the cursor's row, so the
  // next prompt is written over the entry's second row.
  session.sendKeys({"Enter"});
  ASSERT_TRUE(session.waitForText("IKINCI"));
  screen = session.screen();
  EXPECT_EQ(screen[1], "IKINCI SAYIYI GIRIN      :");
}

}  // namespace
}  // namespace rangsum::testing
