// The Windows platform's own pieces, under wine: console key events as PC
// keystrokes, the text page drawn on a console (through a stand-in console
// behind the system-call seam), and the write-error lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/windows/console_keys.h"
#include "platform/windows/console_screen.h"
#include "platform/windows/plain_output.h"
#include "platform/windows/stdin_blocks.h"
#include "testing/fake_console.h"

namespace rangsum {
namespace {

// --- Keys ----------------------------------------------------------------------

KEY_EVENT_RECORD keyEvent(WORD virtualKey, wchar_t character, DWORD state = 0, WORD scanCode = 0, bool down = true) {
  // Value initialisation zeroes the fields that are not set below, so a case differs from another
  // only by what it passes in.
  KEY_EVENT_RECORD event{};
  event.bKeyDown = down ? TRUE : FALSE;
  event.wRepeatCount = 1;
  event.wVirtualKeyCode = virtualKey;
  event.wVirtualScanCode = scanCode;
  event.uChar.UnicodeChar = character;
  event.dwControlKeyState = state;
  return event;
}

// One key event with the result it must give. With keystroke false, character and scanCode are not
// compared, so the table's zeros there mean nothing.
struct KeyCase {
  const char* name;
  KEY_EVENT_RECORD event;
  bool keystroke;
  uint8_t character, scanCode;
};

class ConsoleKeys : public ::testing::TestWithParam<KeyCase> {};

// Checks the kind first, and the character and scan code only where a keystroke is due. An event
// that gives none, such as a release or Shift alone, need only differ from Keystroke; which other
// kind it gets is not checked. The event's scan code is not simply passed on: Ctrl with Left
// arrives as 4Bh and must come out as 73h, while a plain Left stays 4Bh.
TEST_P(ConsoleKeys, AreThePcKeystrokes) {
  const KeyCase& c = GetParam();
  const ConsoleKey key = consoleKeystroke(c.event);
  ASSERT_EQ(key.kind == ConsoleKeyKind::Keystroke, c.keystroke);
  if (!c.keystroke) return;
  EXPECT_EQ(key.key.character, c.character);
  EXPECT_EQ(key.key.scanCode, c.scanCode);
}

// Shorthand for the table, with the left-hand Ctrl and Alt keys. CtrlRight uses the right Ctrl bit
// instead, and the AltGr case sets right Alt together with left Ctrl, which must give the typed
// character and not an Alt keystroke.
constexpr DWORD kShift = SHIFT_PRESSED, kCtrl = LEFT_CTRL_PRESSED, kAlt = LEFT_ALT_PRESSED;

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, ConsoleKeys, ::testing::Values(
    KeyCase{"Letter", keyEvent('A', L'a', 0, 0x1E), true, 'a', 0x1E},
    KeyCase{"ShiftedLetter", keyEvent('A', L'A', kShift, 0x1E), true, 'A', 0x1E},
    KeyCase{"Enter", keyEvent(VK_RETURN, L'\r', 0, 0x1C), true, 0x0D, 0x1C},
    KeyCase{"Backspace", keyEvent(VK_BACK, L'\b', 0, 0x0E), true, 0x08, 0x0E},
    KeyCase{"BackspaceGivenAsDelete", keyEvent(VK_BACK, 0x7F, 0, 0x0E), true, 0x08, 0x0E},
    KeyCase{"CtrlBackspace", keyEvent(VK_BACK, 0x7F, kCtrl, 0x0E), true, 0x7F, 0x0E},
    KeyCase{"Tab", keyEvent(VK_TAB, L'\t', 0, 0x0F), true, 0x09, 0x0F},
    KeyCase{"ShiftTab", keyEvent(VK_TAB, L'\t', kShift, 0x0F), true, 0, 0x0F},
    KeyCase{"EscWithCharacter", keyEvent(VK_ESCAPE, 0x1B, 0, 0x01), true, 0x1B, 0x01},
    KeyCase{"EscWithoutCharacter", keyEvent(VK_ESCAPE, 0, 0, 0x01), true, 0x1B, 0x01},
    KeyCase{"CtrlCAsAKey", keyEvent('C', 0x03, kCtrl, 0x2E), true, 0x03, 0x2E},
    KeyCase{"NonAsciiGlyph", keyEvent(0, L'\u00E7', 0, 0), true, 0x87, 0},
    KeyCase{"AlphaHasNoScanCode", keyEvent(0, L'\u03B1', 0, 0x10), true, 0xE0, 0},
    KeyCase{"NoPageCode", keyEvent(0, L'\u20AC', 0, 0), true, 0, 0xFF},
    KeyCase{"Left", keyEvent(VK_LEFT, 0, ENHANCED_KEY, 0x4B), true, 0, 0x4B},
    KeyCase{"ShiftRightIsRight", keyEvent(VK_RIGHT, 0, kShift, 0x4D), true, 0, 0x4D},
    KeyCase{"CtrlLeft", keyEvent(VK_LEFT, 0, kCtrl, 0x4B), true, 0, 0x73},
    KeyCase{"CtrlRight", keyEvent(VK_RIGHT, 0, RIGHT_CTRL_PRESSED, 0x4D), true, 0, 0x74},
    KeyCase{"AltUp", keyEvent(VK_UP, 0, kAlt, 0x48), true, 0, 0x98},
    KeyCase{"Home", keyEvent(VK_HOME, 0, 0, 0x47), true, 0, 0x47},
    KeyCase{"CtrlEnd", keyEvent(VK_END, 0, kCtrl, 0x4F), true, 0, 0x75},
    KeyCase{"Insert", keyEvent(VK_INSERT, 0, 0, 0x52), true, 0, 0x52},
    KeyCase{"Delete", keyEvent(VK_DELETE, 0, 0, 0x53), true, 0, 0x53},
    KeyCase{"CtrlPageDown", keyEvent(VK_NEXT, 0, kCtrl, 0x51), true, 0, 0x76},
    KeyCase{"KeypadCentre", keyEvent(VK_CLEAR, 0, 0, 0x4C), true, 0, 0x4C},
    KeyCase{"F1", keyEvent(VK_F1, 0, 0, 0x3B), true, 0, 0x3B},
    KeyCase{"ShiftF10", keyEvent(VK_F10, 0, kShift, 0x44), true, 0, 0x5D},
    KeyCase{"CtrlF1", keyEvent(VK_F1, 0, kCtrl, 0x3B), true, 0, 0x5E},
    KeyCase{"AltF1", keyEvent(VK_F1, 0, kAlt, 0x3B), true, 0, 0x68},
    KeyCase{"F11", keyEvent(VK_F11, 0, 0, 0x57), true, 0, 0x85},
    KeyCase{"CtrlF12", keyEvent(VK_F12, 0, kCtrl, 0x58), true, 0, 0x8A},
    KeyCase{"AltLetter", keyEvent('X', L'x', kAlt, 0x2D), true, 0, 0x2D},
    KeyCase{"AltDigit", keyEvent('1', L'1', kAlt, 0x02), true, 0, 0x78},
    KeyCase{"AltZero", keyEvent('0', L'0', kAlt, 0x0B), true, 0, 0x81},
    KeyCase{"AltGrTypesItsCharacter", keyEvent('Q', L'@', RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED, 0x10), true, '@', 0x10},
    KeyCase{"UnknownKey", keyEvent(VK_F13, 0, 0, 0x64), true, 0, 0xFF},
    KeyCase{"Release", keyEvent('A', L'a', 0, 0x1E, false), false, 0, 0},
    KeyCase{"ShiftAlone", keyEvent(VK_SHIFT, 0, kShift, 0x2A), false, 0, 0},
    KeyCase{"CapsLock", keyEvent(VK_CAPITAL, 0, CAPSLOCK_ON, 0x3A), false, 0, 0},
    KeyCase{"CtrlBreakKeyIsTheEvent", keyEvent(VK_CANCEL, 0x03, kCtrl, 0x46), false, 0, 0}),
    [](const ::testing::TestParamInfo<KeyCase>& caseInfo) { return std::string(caseInfo.param.name); });
// clang-format on

// --- The page on a console ---------------------------------------------------

class ConsoleScreenTest : public ::testing::Test {
 protected:
  // The screen on a window of that size whose console shows dots in 1Fh
  // and the cursor at (cursorRow, cursorColumn) of the window.
  void attach(int columns, int rows, int cursorRow = 1, int cursorColumn = 1, int top = 0) {
    // The window and cursor must be set before screen.attach, which is handed the console's state
    // as it is at that moment. Rows and columns count from 1 within the window, console
    // coordinates from 0 within the buffer: row 3 with top 0 is Y = 2, and row 1 with top 5 is Y =
    // 5.
    console.setWindow(columns, rows, 0, top);
    console.cursor = COORD{static_cast<SHORT>(cursorColumn - 1), static_cast<SHORT>(top + cursorRow - 1)};
    screen.attach(kConsole, console.info(), console.cursorInfo);
  }
  void put(int row, int column, const std::string& text, uint8_t attribute = 7) {
    // The length goes along explicitly because putRun gets bytes, not a terminated string. The
    // casts cut silently, so rows and columns must fit in 8 bits.
    screen.putRun(static_cast<uint8_t>(row), static_cast<uint8_t>(column),
                  reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint16_t>(text.size()), attribute);
  }

  const HANDLE kConsole = reinterpret_cast<HANDLE>(0x1234);
  // Declared before screen, so it is constructed first and destroyed last. Each test gets a new
  // fixture and with it a fresh console and screen.
  testing::FakeConsole console;
  ConsoleScreen screen;
};

// With false as the last argument of setMode, the dots already in the window survive: "AB"
// replaces two of them in attribute 7, and column 3 keeps its dot in 1Fh. Page position (3, 3)
// becomes console position X = 2, Y = 2.
TEST_F(ConsoleScreenTest, ThePageOnTheWindowKeepsTheTextNotWrittenOver) {
  attach(80, 25, 3, 1);
  screen.setMode(80, 25, false);
  put(3, 1, "AB");
  screen.placeCursor(3, 3);
  ASSERT_TRUE(screen.update());
  EXPECT_EQ(console.windowRow(3).substr(0, 4), L"AB..");
  EXPECT_EQ(console.windowCell(3, 1).Attributes, 7);
  EXPECT_EQ(console.windowCell(3, 3).Attributes, 0x1F);
  EXPECT_EQ(console.cursor.X, 2);
  EXPECT_EQ(console.cursor.Y, 2);
  // Nothing changed: nothing written.
  const int writes = console.writes;
  // A second update with no change in between must leave the write count alone, which shows that
  // update compares the page with what it last drew.
  ASSERT_TRUE(screen.update());
  EXPECT_EQ(console.writes, writes);
}

// The window is larger than the page on purpose: row 30 and column 90 lie outside 80x25 and must
// be blanked too. That blanking does not show up in the write count. The one counted run covers
// columns 1 to 10, that is X, eight blanks and Y, hence 10 cells.
TEST_F(ConsoleScreenTest, AModeSwitchBlanksTheWindowAndDrawsOnlyChangedRuns) {
  attach(100, 30);
  screen.setMode(80, 25, true);
  put(1, 1, "X");
  put(1, 10, "Y");
  ASSERT_TRUE(screen.update());
  // The whole window is blank, the page at its top left.
  EXPECT_EQ(console.windowRow(30), std::wstring(100, L' '));
  EXPECT_EQ(console.windowRow(1).substr(0, 12), L"X        Y  ");
  EXPECT_EQ(console.windowCell(1, 90).Attributes, 7);
  // One run bridges the known blanks between the two changes.
  EXPECT_EQ(console.writes, 1);
  EXPECT_EQ(console.cellsWritten, 10);
  // The cursor was hidden while the row was written.
  EXPECT_EQ(console.writesWhileCursorShown, 0);
}

// The codes include 00h, so the run is measured with sizeof, which equals the number of codes
// because each is one byte. Control codes must appear as glyphs and not act on the console: 0Dh is
// a note and 1Bh an arrow. 00h shows as a blank, FFh as a no-break space.
TEST_F(ConsoleScreenTest, GlyphsAndAttributesOfThePcCharacterSet) {
  attach(80, 25);
  screen.setMode(80, 25, true);
  const uint8_t codes[] = {0x00, 0x01, 0x0D, 0x1B, 0x7F, 0xB3, 0xDB, 0xE0, 0xFF};
  screen.putRun(2, 1, codes, sizeof codes, 0x4E);
  ASSERT_TRUE(screen.update());
  EXPECT_EQ(console.windowRow(2).substr(0, sizeof codes), L" \u263A\u266A\u2190\u2302\u2502\u2588\u03B1\u00A0");
  EXPECT_EQ(console.windowCell(2, 1).Attributes, 0x4E);
}

// Scrolling rows 1 to 24 up by three moves row 4 to row 1 and row 24 to row 21, and leaves rows 22
// to 24 blank. Row 24 then gets its new text before the update, so a single update has to show
// both the scroll and the write.
TEST_F(ConsoleScreenTest, AScrolledPageIsWrittenAgainRowByRow) {
  attach(80, 25);
  screen.setMode(80, 25, true);
  for (int row = 1; row <= 24; ++row) put(row, 1, "row" + std::to_string(row));
  ASSERT_TRUE(screen.update());
  screen.scrollUpLines(1, 24, 7, 3);
  put(24, 1, "new");
  ASSERT_TRUE(screen.update());
  EXPECT_EQ(console.windowRow(1).substr(0, 6), L"row4  ");
  EXPECT_EQ(console.windowRow(21).substr(0, 6), L"row24 ");
  EXPECT_EQ(console.windowRow(22).substr(0, 6), L"      ");
  EXPECT_EQ(console.windowRow(24).substr(0, 6), L"new   ");
}

// The page has one row more than the window, and the cursor's row decides which part is seen. With
// the cursor on row 24 the page starts at its top. On row 25 it shifts by one, so page row 24 is
// on window row 23 and page row 25 on window row 24, which is Y = 23.
TEST_F(ConsoleScreenTest, AShorterWindowShowsThePageDownToTheCursor) {
  attach(80, 24);
  screen.setMode(80, 25, true);
  put(1, 1, "top");
  put(24, 1, "last print row");
  put(25, 1, "key labels");
  screen.placeCursor(24, 5);
  ASSERT_TRUE(screen.update());
  EXPECT_EQ(console.windowRow(1).substr(0, 3), L"top");
  EXPECT_EQ(console.windowRow(24).substr(0, 14), L"last print row");
  screen.placeCursor(25, 1);
  ASSERT_TRUE(screen.update());
  EXPECT_EQ(console.windowRow(23).substr(0, 14), L"last print row");
  EXPECT_EQ(console.windowRow(24).substr(0, 10), L"key labels");
  EXPECT_EQ(console.cursor.Y, 23);
}

// A scroll of the window, or a change of its height, comes with no event
// when the buffer is larger than the window: each update reads the window.
TEST_F(ConsoleScreenTest, EachUpdateDrawsOnTheWindowTheConsoleHasNow) {
  attach(80, 25);
  screen.setMode(80, 25, true);
  put(1, 1, "first");
  ASSERT_TRUE(screen.update());
  console.setWindow(80, 25, 0, 30);  // the user scrolled the window down
  put(2, 1, "second");
  ASSERT_TRUE(screen.update());
  EXPECT_EQ(console.windowRow(1).substr(0, 6), L"first ");
  EXPECT_EQ(console.windowRow(2).substr(0, 6), L"second");
  EXPECT_EQ(console.cursor.Y, 30);
  console.setWindow(80, 20, 0, 30);  // and made it shorter
  screen.placeCursor(25, 1);
  ASSERT_TRUE(screen.update());
  EXPECT_EQ(console.cursor.Y, 30 + 19);
}

TEST_F(ConsoleScreenTest, CursorShapesAreSizesAndHidingKeepsTheSize) {
  attach(80, 25);
  screen.setMode(80, 25, true);
  screen.setCursorShape(6, 7);
  ASSERT_TRUE(screen.update());
  EXPECT_TRUE(console.cursorInfo.bVisible);
  EXPECT_EQ(console.cursorInfo.dwSize, 25u);
  screen.setCursorShape(0, 7);
  ASSERT_TRUE(screen.update());
  EXPECT_EQ(console.cursorInfo.dwSize, 100u);
  screen.hideCursor();
  ASSERT_TRUE(screen.update());
  EXPECT_FALSE(console.cursorInfo.bVisible);
  EXPECT_EQ(ConsoleScreen::cursorSize(4, 7), 50u);
  EXPECT_EQ(ConsoleScreen::cursorSize(7, 0), 12u);  // an empty shape still shows a line
}

// The found shape has to be in place before attach, which receives it for the later restore. The
// cursor stands on row 2, but row 3 holds text as well, so the shell must start on row 4: Y is the
// window's top 5 plus 3. No update comes before restore, and the pending hideCursor must not win
// over the found visibility.
TEST_F(ConsoleScreenTest, RestoringPutsTheCursorBelowTheTextWithItsFoundShape) {
  console.cursorInfo = CONSOLE_CURSOR_INFO{10, TRUE};
  attach(80, 25, 1, 1, 5);
  screen.setMode(80, 25, true);
  put(2, 1, "an entry that goes on");
  put(3, 1, "on the next row");
  screen.placeCursor(2, 4);
  screen.hideCursor();
  screen.restore();
  // Behind the text of rows 2 and 3: the shell's text starts on row 4.
  EXPECT_EQ(console.lineFeeds, 1);
  EXPECT_EQ(console.cursor.X, 0);
  EXPECT_EQ(console.cursor.Y, 5 + 3);
  EXPECT_TRUE(console.cursorInfo.bVisible);
  EXPECT_EQ(console.cursorInfo.dwSize, 10u);
}

// Row 2 is empty and the cursor is at its first column, so no line feed is due and the cursor
// stays at Y = 1.
TEST_F(ConsoleScreenTest, RestoringAtTheStartOfAnEmptyRowStaysThere) {
  attach(80, 25);
  screen.setMode(80, 25, true);
  put(1, 1, "TOPLAM");
  screen.placeCursor(2, 1);
  screen.restore();
  EXPECT_EQ(console.lineFeeds, 0);
  EXPECT_EQ(console.cursor.Y, 1);
  EXPECT_EQ(console.cursor.X, 0);
}

TEST_F(ConsoleScreenTest, RestoringAtTheStartOfARowAboveTextGoesBelowTheText) {
  attach(80, 25);
  screen.setMode(80, 25, true);
  put(2, 1, "an entry");
  put(3, 1, "and the text below it");
  screen.placeCursor(2, 1);
  screen.restore();
  // The shell's text would start over row 2's: it starts on row 4.
  EXPECT_EQ(console.lineFeeds, 1);
  EXPECT_EQ(console.cursor.X, 0);
  EXPECT_EQ(console.cursor.Y, 3);
}

// --- Write errors ----------------------------------------------------------------

struct WriteErrorCase {
  // An error of 0 means that the write succeeds; an empty stderrLine means that nothing may be
  // reported.
  const char* name;
  DWORD error;
  int status;
  const char* stderrLine;
};

class PlainOutput : public ::testing::TestWithParam<WriteErrorCase> {};

// A reader that went away gives status 1 without a message, whereas a full disk gives the same
// status and a line on standard error. After a failure no byte may count as written.
TEST_P(PlainOutput, StatusAndLine) {
  const WriteErrorCase& c = GetParam();
  testing::FakeConsole console;
  console.stdoutError = c.error;
  EXPECT_EQ(writePlainOutput("text\n", 5), c.status);
  EXPECT_EQ(console.stdoutBytes, c.error == 0 ? "text\n" : "");
  EXPECT_EQ(console.stderrBytes, c.stderrLine);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Errors, PlainOutput, ::testing::Values(
    WriteErrorCase{"Written", 0, 0, ""},
    WriteErrorCase{"ReaderClosedThePipe", ERROR_NO_DATA, 1, ""},
    WriteErrorCase{"BrokenPipe", ERROR_BROKEN_PIPE, 1, ""},
    WriteErrorCase{"DiskFull", ERROR_DISK_FULL, 1, "rangsum: write error on standard output: No space left on device\n"}),
    [](const ::testing::TestParamInfo<WriteErrorCase>& caseInfo) { return std::string(caseInfo.param.name); });
// clang-format on

TEST(PlainOutputReason, OtherErrorsGiveTheSystemsText) {
  // The reason's wording comes from the system, so only its frame is checked: the prefix, at least
  // one character of text, and a closing newline. Windows ends its message texts with CR LF, hence
  // the check that no CR gets through.
  testing::FakeConsole console;
  console.stdoutError = ERROR_ACCESS_DENIED;
  EXPECT_EQ(writePlainOutput("x", 1), 1);
  const std::string prefix = "rangsum: write error on standard output: ";
  ASSERT_GT(console.stderrBytes.size(), prefix.size() + 1);
  EXPECT_EQ(console.stderrBytes.substr(0, prefix.size()), prefix);
  EXPECT_EQ(console.stderrBytes.back(), '\n');
  EXPECT_EQ(console.stderrBytes.find('\r'), std::string::npos);
}

// --- Standard input from a disk file ---------------------------------------------

// A disk file behind the seam: reads give the rest of its bytes from the file
// pointer (or fail with failWith), moves of the pointer are kept.
struct FakeFile {
  static inline std::string bytes;
  static inline LONGLONG pointer = 0;
  static inline DWORD failWith = 0;
  static DWORD fileType(HANDLE) { return FILE_TYPE_DISK; }
  static BOOL read(HANDLE, void* into, DWORD length, DWORD* got) {
    if (failWith != 0) {
      ::SetLastError(failWith);
      return FALSE;
    }
    *got = static_cast<DWORD>(std::min<size_t>(length, bytes.size() - static_cast<size_t>(pointer)));
    std::memcpy(into, bytes.data() + pointer, *got);
    pointer += *got;
    return TRUE;
  }
  static inline DWORD moveFailsWith = 0;
  static BOOL move(HANDLE, LONGLONG distance) {
    if (moveFailsWith != 0) {
      ::SetLastError(moveFailsWith);
      return FALSE;
    }
    pointer += distance;
    return TRUE;
  }
};

class StdinFile : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeFile::bytes = "12\r34\r";
    FakeFile::pointer = 0;
    FakeFile::failWith = 0;
    FakeFile::moveFailsWith = 0;
    win::calls.fileType = FakeFile::fileType;
    win::calls.readFile = FakeFile::read;
    win::calls.moveFilePointer = FakeFile::move;
  }
  void TearDown() override { win::calls = win::kRealCalls; }
  StdinBlocks<WindowsStdin> input{WindowsStdin{reinterpret_cast<HANDLE>(0x99)}};
};

// Bytes got through buffered count as taken, just like those from next. After '1', '2' and CR
// three of the six bytes are used, so the pointer goes back from 6 to 3. The next read starts a
// new block at '3', and with that one byte taken the offset becomes 4.
TEST_F(StdinFile, TheOffsetIsPutBackBehindTheLastByteTaken) {
  ASSERT_TRUE(input.regular());
  EXPECT_EQ(input.next(), '1');
  EXPECT_EQ(input.buffered(), '2');
  EXPECT_EQ(input.buffered(), '\r');
  EXPECT_EQ(FakeFile::pointer, 6);  // the whole file was read as one block
  input.restoreOffset();
  EXPECT_EQ(FakeFile::pointer, 3);
  EXPECT_EQ(input.next(), '3');  // the next block starts there
  input.restoreOffset();
  EXPECT_EQ(FakeFile::pointer, 4);
}

// SetFilePointerEx failing: the offset is not where the next reader would
// start, and the failure is kept for the run's last word.
TEST_F(StdinFile, AFailedPutBackIsKept) {
  EXPECT_EQ(input.next(), '1');
  FakeFile::moveFailsWith = ERROR_ACCESS_DENIED;
  input.restoreOffset();
  EXPECT_EQ(input.putBackError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(FakeFile::pointer, 6);
}

// Both a failure and the end of the file give -1, so only firstError tells them apart. Pointer 6
// is the file's size, where a read succeeds with no bytes; that must not clear the error recorded
// earlier.
TEST_F(StdinFile, AFailedReadEndsTheInputAndIsKept) {
  FakeFile::failWith = ERROR_ACCESS_DENIED;
  EXPECT_EQ(input.next(), -1);
  EXPECT_EQ(input.firstError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  FakeFile::failWith = 0;
  FakeFile::pointer = 6;
  EXPECT_EQ(input.next(), -1);  // the end of the file is no error
  EXPECT_EQ(input.firstError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

// --- Standard input from a pipe -------------------------------------------------

// How a failed read of a pipe reads: the writer closing its end is the end
// of the input (under wine a pipe's end reads as 0 bytes instead, so only
// the seam shows it); any other failure is an error, named at the end.
struct PipeReadCase {
  DWORD error;
  long got;
  uint32_t named;
};

class StdinPipe : public ::testing::TestWithParam<PipeReadCase> {
 protected:
  static inline DWORD failWith = 0;
  static BOOL failingRead(HANDLE, void*, DWORD, DWORD* got) {
    *got = 0;
    ::SetLastError(failWith);
    return FALSE;
  }
  void TearDown() override { win::calls = win::kRealCalls; }
};

TEST_P(StdinPipe, AFailedReadIsTheEndOrAnError) {
  failWith = GetParam().error;
  win::calls.readFile = failingRead;
  WindowsStdin pipe{reinterpret_cast<HANDLE>(0x98)};
  uint8_t byte = 0;
  const StdinRead read = pipe.readByte(&byte);
  EXPECT_EQ(read.got, GetParam().got);
  EXPECT_EQ(read.error, GetParam().named);
}

INSTANTIATE_TEST_SUITE_P(Errors, StdinPipe,
                         ::testing::Values(PipeReadCase{ERROR_BROKEN_PIPE, 0, 0}, PipeReadCase{ERROR_HANDLE_EOF, 0, 0},
                                           PipeReadCase{ERROR_ACCESS_DENIED, -1, ERROR_ACCESS_DENIED}));

}  // namespace
}  // namespace rangsum
