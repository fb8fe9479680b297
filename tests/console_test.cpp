/*
 * Checks the console layer against a platform held in memory: the output position it keeps, the
 * cells of the page, and the bytes of a redirected standard output. Each test sets
 * platform.display first where the geometry matters, because start() takes width, rows and cursor
 * from it. The page is left alone until a first screen operation, so most tests call clearScreen()
 * next to begin from a blank page at 1,1. Stream bytes are compared after flushStdout(), since
 * they are buffered until then. The suites are aliases of one fixture, grouped by what they
 * exercise.
 */
#include "output/console.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "testing/console_fixture.h"

namespace rangsum::testing {
namespace {

using Screen = ConsoleTest;

// Column 81 on an 80-column page is the pending position: the row is full, but the move to the
// next row is put off. The carriage return uses up that move, so output goes on at row 4; a wrap
// done at once would have made it row 5.
TEST_F(Screen, LastColumnLeavesThePendingPositionAndOneCarriageReturnEndsTheLine) {
  start();
  clearScreen();
  at(3, 80);
  write("X");
  expectPosition(3, 81);
  EXPECT_EQ(platform.page.cell(3, 80).character, 'X');
  EXPECT_EQ(platform.page.cursorColumn, 80) << "the display's cursor shows in the last column";
  write("\r");
  expectPosition(4, 1);
  write("Y");
  EXPECT_EQ(platform.trimmedRow(4), "Y");
}

// "A" leaves the position pending at 24,81, and only "B" needs a new line. There is no print row
// below 24, so everything moves up by one: "A" lands in row 23 behind its 79 blanks and "B" starts
// row 24.
TEST_F(Screen, PrintableAtThePendingPositionOnTheBottomRowScrolls) {
  start();
  clearScreen();
  at(1, 1);
  write("top");
  at(24, 80);
  write("A");  // fills the last cell of the print area
  write("B");
  EXPECT_EQ(platform.trimmedRow(23), std::string(79, ' ') + "A");
  EXPECT_EQ(platform.trimmedRow(24), "B");
  EXPECT_EQ(platform.trimmedRow(1), "") << "row 1 scrolled away";
  expectPosition(24, 2);
}

// A carriage return alone is a full line break here. On row 24 it scrolls rows 1 to 24, taking
// "second" from row 2 to row 1, while the key labels in row 25 must stay as they were.
TEST_F(Screen, NewLineOnTheBottomRowScrollsThePrintAreaOnly) {
  start();
  clearScreen();
  console.keyLabelsShown = true;
  refreshKeyLine();
  const std::string labels = platform.row(25);
  at(2, 1);
  write("second");
  at(24, 1);
  write("bottom\r");
  EXPECT_EQ(platform.trimmedRow(1), "second");
  EXPECT_EQ(platform.trimmedRow(23), "bottom");
  EXPECT_EQ(platform.trimmedRow(24), "");
  EXPECT_EQ(platform.row(25), labels);
  expectPosition(24, 1);
}

TEST_F(Screen, TabReachesTheNextStopOfEightColumns) {
  struct Case {
    int startColumn;
    int endRow, endColumn;
  };
  // Stops lie at columns 1, 9, 17 and so on, so a tab always moves: from 8 by one column, from 9
  // by a full eight. From the pending column 81 the line break is made first, and the tab then
  // goes from 6,1 to 6,9.
  for (Case c : {Case{1, 5, 9}, Case{8, 5, 9}, Case{9, 5, 17}, Case{81, 6, 9}}) {
    start();
    clearScreen();
    at(5, static_cast<uint8_t>(c.startColumn));
    write("\t");
    EXPECT_EQ(console.cursorRow, c.endRow) << "from column " << c.startColumn;
    EXPECT_EQ(console.cursorColumn, c.endColumn) << "from column " << c.startColumn;
  }
}

// Code 8 is stored in the page as a character of its own and erases nothing: "a", the symbol and
// "b" fill columns 1 to 3.
TEST_F(Screen, BackspaceIsASymbolThatAdvances) {
  start();
  clearScreen();
  write("a\bb");
  EXPECT_EQ(platform.page.cell(1, 2).character, 8);
  EXPECT_EQ(platform.page.cell(1, 3).character, 'b');
  expectPosition(1, 4);
}

TEST_F(Screen, BellSoundsWithoutMoving) {
  start();
  clearScreen();
  write("ab\a");
  EXPECT_EQ(platform.bellCount, 1);
  expectPosition(1, 3);
}

TEST_F(Screen, CursorControlCodesStopAtThePrintAreaEdges) {
  struct Case {
    uint8_t row, column;
    char code;
    int endRow, endColumn;
  };
  // clang-format off
  const Case cases[] = {
      {1, 1, 29, 1, 1},     // left on column 1 of the top row
      {1, 5, 30, 1, 5},     // up on the top row
      {24, 80, 28, 24, 80},  // right in the last column of the bottom row
      {24, 5, 31, 24, 5},   // down on the bottom row
      {5, 1, 29, 4, 80},    // left from column 1 goes up a row
      {5, 80, 28, 6, 1},    // right from the last column goes down a row
      {5, 81, 28, 6, 1},    // ... and so from the pending position
      {5, 7, 28, 5, 8},
      {5, 7, 29, 5, 6},
      {5, 7, 30, 4, 7},
      {5, 7, 31, 6, 7},
      {5, 7, 11, 1, 1},     // home
      {25, 3, 30, 25, 3},   // outside the print area: no move
      {25, 3, 31, 25, 3},
  };
  // clang-format on
  for (const Case& c : cases) {
    // Started afresh for each case, so that a position or scroll left by one cannot reach the
    // next.
    start();
    clearScreen();
    at(c.row, c.column);
    write(std::string(1, c.code));
    // The casts to int matter for the message: a stream would print these 8-bit values as
    // characters.
    EXPECT_EQ(console.cursorRow, c.endRow) << int(c.code) << " at " << int(c.row) << "," << int(c.column);
    EXPECT_EQ(console.cursorColumn, c.endColumn) << int(c.code) << " at " << int(c.row) << "," << int(c.column);
  }
}

TEST_F(Screen, FormFeedClearsTheScreen) {
  start();
  clearScreen();
  write("junk\r\nmore");
  write("\f");
  EXPECT_EQ(platform.trimmedRow(1), "");
  EXPECT_EQ(platform.trimmedRow(2), "");
  expectPosition(1, 1);
}

// writeRun may handle a stretch of text at once, but must end with the same page and position as
// writeChar for each byte. The fixed seed makes a failing round repeatable.
TEST_F(Screen, WriteTextIsTheSameAsOneCharacterAtATime) {
  std::mt19937 random(7);
  const char alphabet[] = "ab \t\r\n\a\x08\x1c\x1d\x1e\x1f\x0b\x01\x1b\xff";
  for (int round = 0; round < 200; ++round) {
    std::string text;
    const int length = static_cast<int>(random() % 300);
    // The "- 1" keeps the string's closing NUL out of the draw.
    for (int i = 0; i < length; ++i) text += alphabet[random() % (sizeof alphabet - 1)];
    const uint8_t row = static_cast<uint8_t>(1 + random() % 24);
    // Columns run to 81, so that some rounds begin at the pending position.
    const uint8_t column = static_cast<uint8_t>(1 + random() % 81);

    start();
    clearScreen();
    at(row, column);
    // Cast to unsigned first: where char is signed, the byte 0xff would otherwise be passed as -1.
    for (char c : text) writeChar(static_cast<unsigned char>(c));
    // Both ways use the same platform and console objects, so the first result has to be copied
    // before start() and clearScreen() wipe it.
    MemoryPlatform byCharacter = platform;
    const ConsoleState stateByCharacter = console;

    start();
    clearScreen();
    at(row, column);
    writeRun(text);
    ASSERT_EQ(console.cursorRow, stateByCharacter.cursorRow) << "round " << round;
    ASSERT_EQ(console.cursorColumn, stateByCharacter.cursorColumn) << "round " << round;
    for (int r = 1; r <= 25; ++r) ASSERT_EQ(platform.row(r), byCharacter.row(r)) << "round " << round << " row " << r;
  }
}

// A null pointer is accepted with length 0, and a negative count is treated as none. The last call
// shows that a positive count does move, from column 1 to 21.
TEST_F(Screen, EmptyTextAndNonPositiveSpaceCountsWriteNothing) {
  start();
  clearScreen();
  writeText(nullptr, 0);
  writeSpaces(0);
  writeSpaces(-3);
  expectPosition(1, 1);
  writeSpaces(20);
  expectPosition(1, 21);
}

TEST_F(Screen, ClearScreenBlanksThePrintAreaAndHomesAlsoWhenOutputIsRedirected) {
  platform.display.cursorRow = 10;
  platform.display.cursorColumn = 30;
  start(/*stdoutRedirected=*/true);
  // Put into the page directly, past the console, so only clearScreen can be what removes it.
  platform.page.putCell(3, 3, 'Z', 7);
  writeChar('a');
  clearScreen();
  EXPECT_EQ(platform.trimmedRow(3), "");
  expectPosition(1, 1);
  EXPECT_EQ(console.streamColumn, 2) << "the stream keeps its column";
  flushStdout();
  EXPECT_EQ(platform.stdoutBytes, "a");
}

TEST_F(Screen, KeyLabelLineAtEightyAndFortyColumns) {
  start();
  clearScreen();
  console.keyLabelsShown = true;
  refreshKeyLine();
  std::string expected;
  // Each label takes 8 columns: nine of a digit and 7 blanks, then "10" and 6 blanks, make 80. At
  // 40 columns only the first five fit.
  for (int k = 1; k <= 9; ++k) expected += std::to_string(k) + std::string(7, ' ');
  expected += "10" + std::string(6, ' ');
  EXPECT_EQ(platform.row(25), expected);

  platform.display.columns = 40;
  // The new width counts only after another start().
  start();
  clearScreen();
  console.keyLabelsShown = true;
  refreshKeyLine();
  EXPECT_EQ(platform.row(25), "1       2       3       4       5       ");
  console.keyLabelsShown = false;
  refreshKeyLine();
  EXPECT_EQ(platform.trimmedRow(25), "");
}

// The labels are drawn in row 25, outside the print area; text written afterwards must still go on
// at 7,12.
TEST_F(Screen, RefreshKeyLineKeepsTheOutputPosition) {
  start();
  clearScreen();
  at(7, 12);
  console.keyLabelsShown = true;
  refreshKeyLine();
  expectPosition(7, 12);
}

using Stream = ConsoleTest;

// A line feed or a carriage return alone each becomes the pair CR LF in the stream, and the column
// restarts at 1, so "ef" ends at 3.
TEST_F(Stream, LineBreaksBecomeCarriageReturnLineFeed) {
  start(/*stdoutRedirected=*/true);
  write("ab\ncd\ref");
  flushStdout();
  EXPECT_EQ(platform.stdoutBytes, "ab\r\ncd\r\nef");
  EXPECT_EQ(console.streamColumn, 3);
}

TEST_F(Stream, TabIsOneByteAndColumnsFollowTheStops) {
  struct Case {
    int startColumn, endColumn;
  };
  for (Case c : {Case{1, 9}, Case{8, 9}, Case{9, 17}, Case{16, 17}}) {
    start(/*stdoutRedirected=*/true);
    // Set by hand rather than by writing text, so the stream holds nothing but the tabs: one byte
    // for each of the four cases, not blanks up to the stop.
    console.streamColumn = static_cast<uint8_t>(c.startColumn);
    write("\t");
    EXPECT_EQ(console.streamColumn, c.endColumn) << "from " << c.startColumn;
  }
  flushStdout();
  EXPECT_EQ(platform.stdoutBytes, "\t\t\t\t");
}

TEST_F(Stream, VerticalTabAndFormFeedResetTheColumnOthersCountModulo256) {
  start(/*stdoutRedirected=*/true);
  write("abc\v");
  EXPECT_EQ(console.streamColumn, 1);
  write("x\f");
  EXPECT_EQ(console.streamColumn, 1);
  writeRun(std::string(300, 'y'));
  // The stream column does not restart at the screen's width; it wraps at 256, so 1 + 300 gives
  // 45.
  EXPECT_EQ(console.streamColumn, (1 + 300) % 256);
  EXPECT_EQ(platform.trimmedRow(1), "") << "nothing reaches the screen";
}

TEST_F(Stream, WriteCharToScreenBypassesTheStream) {
  start(/*stdoutRedirected=*/true);
  clearScreen();
  writeCharToScreen('Q');
  flushStdout();
  EXPECT_EQ(platform.stdoutBytes, "");
  EXPECT_EQ(platform.page.cell(1, 1).character, 'Q');
}

using StartGeometry = ConsoleTest;

// A text display of 40 or 80 columns is kept if it has enough rows. 24 rows, 132 columns, 40
// columns in monochrome or a graphics mode ask for a mode switch and a start at 1,1. A cursor
// found on the last row, which is kept for the key labels, starts one row higher with a scroll
// owed: 50 becomes 49, and 25 becomes 24.
TEST_F(StartGeometry, ChosenFromTheDisplay) {
  struct Case {
    bool textMode, monochrome;
    uint8_t columns, rows, cursorRow, cursorColumn;
    int width, screenRows, startRow, startColumn;
    bool modeSwitch, pendingScroll;
  };
  // clang-format off
  const Case cases[] = {
      {true, false, 80, 25, 10, 5, 80, 25, 10, 5, false, false},
      {true, false, 40, 25, 3, 3, 40, 25, 3, 3, false, false},
      {true, false, 80, 43, 40, 1, 80, 43, 40, 1, false, false},
      {true, false, 80, 50, 50, 1, 80, 50, 49, 1, false, true},
      {true, false, 80, 25, 25, 7, 80, 25, 24, 7, false, true},
      {true, false, 80, 24, 10, 10, 80, 25, 1, 1, true, false},
      {true, false, 132, 43, 10, 10, 80, 43, 1, 1, true, false},
      {true, true, 40, 25, 10, 10, 80, 25, 1, 1, true, false},
      {false, false, 80, 25, 10, 10, 80, 25, 1, 1, true, false},
  };
  // clang-format on
  for (const Case& c : cases) {
    // Reset to the defaults, so a case sees only the fields set below.
    platform.display = DisplayState{};
    platform.display.textMode = c.textMode;
    platform.display.monochrome = c.monochrome;
    platform.display.columns = c.columns;
    platform.display.rows = c.rows;
    platform.display.cursorRow = c.cursorRow;
    platform.display.cursorColumn = c.cursorColumn;
    start();
    const std::string what = std::to_string(c.columns) + "x" + std::to_string(c.rows);
    EXPECT_EQ(console.screenWidth, c.width) << what;
    EXPECT_EQ(console.screenRows, c.screenRows) << what;
    EXPECT_EQ(console.printAreaBottom, c.screenRows - 1) << what;
    EXPECT_EQ(console.keyLineRow, c.screenRows) << what;
    EXPECT_EQ(console.cursorRow, c.startRow) << what;
    EXPECT_EQ(console.cursorColumn, c.startColumn) << what;
    EXPECT_EQ(console.pendingModeSwitch, c.modeSwitch) << what;
    EXPECT_EQ(console.pendingScroll, c.pendingScroll) << what;
  }
}

// The cursor on row 25 makes start() owe a scroll, but "L" stays in row 2 until something is
// written. Then it moves to row 1 and "x" goes to row 24.
TEST_F(StartGeometry, NothingChangesUntilTheFirstScreenOperation) {
  platform.display.cursorRow = 25;
  platform.page.putCell(25, 1, 'K', 7);
  platform.page.putCell(2, 1, 'L', 7);
  start();
  EXPECT_EQ(platform.page.cell(2, 1).character, 'L');
  EXPECT_FALSE(console.screenInUse);
  write("x");  // first screen operation: one scroll of the print area
  EXPECT_EQ(platform.page.cell(1, 1).character, 'L');
  EXPECT_EQ(platform.page.cell(25, 1).character, 'K') << "the key-label row never moves";
  EXPECT_EQ(platform.page.cell(24, 1).character, 'x');
  EXPECT_EQ(platform.modeSwitches, 0);
}

// The first screen operation makes the switch that start() only noted, from 132 to 80 columns;
// restoreConsole makes the second one, back again.
TEST_F(StartGeometry, ModeSwitchOnFirstUseAndBackAtTheEnd) {
  platform.display.columns = 132;
  platform.display.rows = 43;
  start();
  clearScreen();
  EXPECT_EQ(platform.modeSwitches, 1);
  EXPECT_EQ(platform.page.columns(), 80);
  restoreConsole();
  EXPECT_EQ(platform.modeSwitches, 2);
  expectPosition(1, 1);
}

TEST_F(StartGeometry, RestoreShowsTheCursorWithTheShapeFoundAtStart) {
  platform.display.cursorStart = 6;
  platform.display.cursorEnd = 7;
  start();
  clearScreen();
  console.keyLabelsShown = true;
  refreshKeyLine();
  // Changes the start line from 6 to 4, so that finding 6 again after restoreConsole proves the
  // saved shape was put back.
  showCursor(CursorShape::Insert);
  EXPECT_EQ(platform.page.cursorStart, 4);
  hideCursor();
  EXPECT_FALSE(platform.page.cursorVisible);
  restoreConsole();
  EXPECT_TRUE(platform.page.cursorVisible);
  EXPECT_EQ(platform.page.cursorStart, 6);
  EXPECT_EQ(platform.page.cursorEnd, 7);
  EXPECT_FALSE(console.keyLabelsShown);
  EXPECT_EQ(platform.trimmedRow(25), "");
  EXPECT_EQ(platform.selectedPage, 0);
}

// A start line below the end line, 9 to 2, is not given back as found; 7 to 7 takes its place.
TEST_F(StartGeometry, AnUpsideDownCursorShapeIsSavedAsTheNormalOne) {
  platform.display.cursorStart = 9;
  platform.display.cursorEnd = 2;
  start();
  clearScreen();
  restoreConsole();
  EXPECT_EQ(platform.page.cursorStart, 7);
  EXPECT_EQ(platform.page.cursorEnd, 7);
}

// 132 columns would call for a mode switch, but the only output went to the stream. With no switch
// made there is none to undo, and the count stays 0.
TEST_F(StartGeometry, RestoreDoesNothingWhenTheScreenWasNeverUsed) {
  platform.display.columns = 132;
  start(/*stdoutRedirected=*/true);
  writeChar('a');
  restoreConsole();
  EXPECT_EQ(platform.modeSwitches, 0);
}

using Teletype = ConsoleTest;

// At 40 columns the 45 letters fill row 4 and put 5 in row 5, and the closing CR LF leads to 6,1.
// The console's own position has to follow the wrap.
TEST_F(Teletype, TextThatWrapsLeavesTheOutputPositionWhereItEnded) {
  platform.display.columns = 40;
  start();
  clearScreen();
  at(3, 1);
  for (char c : std::string("\r\n") + std::string(45, 'e') + "\r\n") teletypeWrite(static_cast<uint8_t>(c));
  EXPECT_EQ(platform.trimmedRow(4), std::string(40, 'e'));
  EXPECT_EQ(platform.trimmedRow(5), std::string(5, 'e'));
  expectPosition(6, 1);
}

// Unlike write(), teletypeWrite may enter row 25 and scrolls all rows. The first CR LF goes from
// row 24 to 25; the second scrolls, which lifts "end" to row 23 and the labels to row 24.
TEST_F(Teletype, TheWholeScreenScrollsAtTheLastRow) {
  start();
  clearScreen();
  console.keyLabelsShown = true;
  refreshKeyLine();
  at(24, 1);
  for (char c : std::string("end\r\n\r\n")) teletypeWrite(static_cast<uint8_t>(c));
  EXPECT_EQ(platform.trimmedRow(23), "end");
  EXPECT_EQ(platform.row(24).substr(0, 2), "1 ") << "the key-label row scrolled up with the rest";
  EXPECT_EQ(platform.trimmedRow(25), "");
  expectPosition(25, 1);
}

// Had the wrap come with the "a" itself, the CR LF would have ended in row 4.
TEST_F(Teletype, ALastColumnCharacterWrapsOnlyWithTheNextOne) {
  start();
  clearScreen();
  at(2, 80);
  teletypeWrite('a');
  expectPosition(2, 81);
  teletypeWrite('\r');
  teletypeWrite('\n');
  expectPosition(3, 1);  // CR LF after a full row makes one line break
}

}  // namespace
}  // namespace rangsum::testing
