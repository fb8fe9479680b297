// Keyboard line entry against the in-memory platform: scripted keystrokes
// (one burst per key for a user typing at normal speed, one burst for keys
// typed ahead), scripted standard input, and the text page read back cell by
// cell.
#include "input/line_entry.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "frame/frame.h"
#include "output/console.h"
#include "testing/case_names.h"
#include "testing/memory_platform.h"
#include "testing/routine_harness.h"

namespace rangsum {
namespace {

using testing::PrintTo;

using Keys = std::vector<Keystroke>;

// Lets a script read as a sum, such as text("AB") + kLeft + text("X"). The left side is taken by
// value and extended, so the constants and strings in a table stay as they are.
Keys operator+(Keys a, const Keys& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
// Adds one key to a script. There is no form with a single key on the left, so a script that
// starts with one wraps it first: Keys{kLeft} + text("A").
Keys operator+(Keys a, Keystroke b) {
  a.push_back(b);
  return a;
}
// Gives each character scan code 0, so a control code in the string is the same keystroke as the
// Ctrl key: "\x13" is Ctrl-S. The cast keeps codes from 80h up in the range of a byte.
Keys text(std::string_view characters) {
  Keys keys;
  for (char c : characters) keys.push_back(Keystroke{static_cast<uint8_t>(c), 0});
  return keys;
}
// n must not be negative: as size_t it would turn into a huge count.
Keys repeat(int n, Keystroke key) { return Keys(static_cast<size_t>(n), key); }

// Keystrokes as character and scan code. Ctrl with a letter gives the letter's place in the
// alphabet, so Ctrl-B is 2 and Ctrl-R, the eighteenth, is 12h.
constexpr Keystroke kEnter{13, 0};
constexpr Keystroke kBackspace{8, 0};
constexpr Keystroke kTab{9, 0};
constexpr Keystroke kEsc{27, 0};
constexpr Keystroke kCtrlB{2, 0};
constexpr Keystroke kCtrlC{3, 0};
constexpr Keystroke kCtrlE{5, 0};
constexpr Keystroke kCtrlF{6, 0};
constexpr Keystroke kCtrlG{7, 0};
constexpr Keystroke kCtrlJ{10, 0};
constexpr Keystroke kCtrlK{11, 0};
constexpr Keystroke kCtrlL{12, 0};
constexpr Keystroke kCtrlN{14, 0};
constexpr Keystroke kCtrlR{0x12, 0};
constexpr Keystroke kCtrlT{0x14, 0};
constexpr Keystroke kCtrlU{0x15, 0};
constexpr Keystroke kCtrlBackslash{0x1C, 0};
constexpr Keystroke kCtrlBracket{0x1D, 0};
constexpr Keystroke kCtrlCaret{0x1E, 0};
constexpr Keystroke kCtrlUnderscore{0x1F, 0};
// Both parts 0: the character alone doesn't tell it from the cursor keys below, only the scan code
// does.
constexpr Keystroke kCtrlBreak{0, 0};
constexpr Keystroke kLeft{0, 0x4B};
constexpr Keystroke kRight{0, 0x4D};
constexpr Keystroke kUp{0, 0x48};
constexpr Keystroke kDown{0, 0x50};
constexpr Keystroke kHome{0, 0x47};
constexpr Keystroke kEnd{0, 0x4F};
constexpr Keystroke kIns{0, 0x52};
constexpr Keystroke kDel{0, 0x53};
// Ctrl with a cursor key has a scan code of its own rather than a flag beside the plain code.
constexpr Keystroke kCtrlLeft{0, 0x73};
constexpr Keystroke kCtrlRight{0, 0x74};
constexpr Keystroke kCtrlEnd{0, 0x75};
constexpr Keystroke kCtrlHome{0, 0x77};
constexpr Keystroke kCtrlPgDn{0, 0x76};
constexpr Keystroke kAltX{0, 0x2D};
constexpr Keystroke kF1{0, 0x3B};

// What one readLine returned, and the console right after it.
struct Entry {
  std::string text;
  int row;
  int column;
  bool insertShape;     // the cursor shape shown while the last key was awaited
  std::string keyLine;  // the key-label row
};

// A test puts its keys or input bytes into mp, sets prompt and entriesToRead where needed, and
// calls run(), which comes back only when the routine has ended. Everything it will read has to be
// in place before that. Afterwards the test looks at entries, exitCode and the page. Only entries
// that readLine finished are in the list.
class LineEntryTest : public ::testing::Test {
 protected:
  MemoryPlatform mp;
  std::string prompt;  // written before the first entry
  // The script needs an Enter, or a carriage return in redirected input, for each of them.
  int entriesToRead = 1;
  std::vector<Entry> entries;
  // Holds this value until run() stores the result.
  int exitCode = testing::kRoutineReturned;

  // Keys typed at normal speed: each one arrives while the editor waits.
  void slowly(const Keys& keys) {
    // One call per key makes each key a burst of its own, so the editor never sees two at once.
    // That matters at the limit, where a burst is accepted or refused as a whole.
    for (Keystroke key : keys) mp.pressKey(key.character, key.scanCode);
  }
  // Keys typed ahead: all ready before the editor looks.
  void ahead(const Keys& keys) { mp.typeAhead(keys); }
  // The flag and the bytes belong together: the flag alone would leave the program with an empty
  // input.
  void redirectStdin(std::string bytes) {
    mp.stdinIsConsole = false;
    mp.stdinBytes = std::move(bytes);
  }

  void run() {
    // The routine is a plain function without arguments, so it finds the fixture through this
    // pointer, which has to be set before the routine starts.
    current = this;
    exitCode = testing::runRoutine(mp, &routine);
  }

  // n cells from (row, column) on, continued at column 1 of the next rows.
  std::string cells(int row, int column, size_t n) const {
    // On a page of 80 columns, 263 cells from (1, 1) are rows 1 to 3 and the first 23 cells of row
    // 4. The range must end on the page, as the row is not checked.
    std::string out;
    for (size_t i = 0; i < n; ++i) {
      out.push_back(static_cast<char>(mp.page.cell(row, column).character));
      // The column is advanced before the comparison: after column 80 it is 81, and reading goes
      // on at column 1 of the next row.
      if (++column > mp.page.columns()) {
        column = 1;
        ++row;
      }
    }
    return out;
  }

 private:
  // Runs as the program under test: the prompt, then the entries one after another, then the
  // regular end. A break or an error inside readLine ends the program from there, so the lines
  // after it are not reached.
  static void routine() {
    LineEntryTest& test = *current;
    // The prompt's length has to fit in 16 bits; the longest one used here is 80 characters.
    writeText(reinterpret_cast<const uint8_t*>(test.prompt.data()), static_cast<uint16_t>(test.prompt.size()));
    for (int i = 0; i < test.entriesToRead; ++i) {
      uint16_t length = 0;
      const uint8_t* line = readLine(length);
      test.entries.push_back(Entry{std::string(reinterpret_cast<const char*>(line), length), console.cursorRow,
                                   console.cursorColumn, test.mp.page.cursorStart == 4, test.mp.row(25)});
      EXPECT_EQ(line[length], 0) << "NUL end mark";
    }
    // Gives exit code 0, which the tests take as the sign that the entries ran through to the end.
    programEnd();
  }
  // Set anew by run(), so only one fixture can run at a time.
  static inline LineEntryTest* current = nullptr;
};

// Mostly the cells expected behind an entry, where characters left over from a longer state of the
// line would show.
std::string blanks(size_t n) { return std::string(n, ' '); }

// --- The 255-character limit, and batches refused as a whole -------------------

struct LimitCase {
  // Typed keys are judged one by one, the burst in batches, so the same ten characters can give
  // five bells in one part and one bell in the other.
  const char* name;
  Keys typed;  // at normal speed
  Keys burst;  // then typed ahead as one burst
  std::string expected;
  int bells;
};

class LineLimit : public LineEntryTest, public ::testing::WithParamInterface<LimitCase> {};

// The text, the bells and the screen are checked together, because a refused key must change
// neither the line nor its display.
TEST_P(LineLimit, FillsToTheLimitAndRingsForWhatDoesNotFit) {
  const LimitCase& c = GetParam();
  slowly(c.typed);
  // Goes in after the slow keys, so the line already has its length when the burst is judged.
  if (!c.burst.empty()) ahead(c.burst);
  slowly({kEnter});
  run();
  ASSERT_EQ(exitCode, 0);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].text, c.expected);
  EXPECT_EQ(mp.bellCount, c.bells);
  // The eight cells behind the text have to be blank: a character that was refused but still shown
  // would stand there.
  EXPECT_EQ(cells(1, 1, c.expected.size() + 8), c.expected + blanks(8));
}

// 255 characters fill the line; 250 leave room for five, so a burst of five fits and a burst of
// six or ten does not.
const std::string a255(255, 'a');
const std::string a250(250, 'a');

// A tab from index 250 needs six blanks to reach 256, one more than the line holds, and is refused
// whole with one bell. From index 245 it needs three, up to 248, and fits. A burst written over
// existing characters doesn't lengthen the line, so ten keys at Home are accepted in a line of
// 250.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineLimit,
    ::testing::Values(
        LimitCase{"Exactly255", text(a255), {}, a255, 0},
        LimitCase{"The256thRings", text(a255) + text("b"), {}, a255, 1},
        LimitCase{"TypedOneByOneFiveFit", text(a250) + text("0123456789"), {}, a250 + "01234", 5},
        LimitCase{"TypedAheadNoneFit", text(a250), text("0123456789"), a250, 1},
        LimitCase{"TypedAheadFits", text(a250), text("01234"), a250 + "01234", 0},
        // Twenty keys typed ahead go in as 16 and 4: the 4 no longer fit.
        LimitCase{"TypedAheadInBatchesOfSixteen", text(std::string(236, 'a')), text("0123456789ABCDEFGHIJ"),
                  std::string(236, 'a') + "0123456789ABCDEF", 1},
        LimitCase{"InsertedBatchRefused", text(a250) + kHome + kIns, text("012345"), a250, 1},
        LimitCase{"InsertedBatchToExactly255Fits", text(a250) + kHome + kIns, text("01234"), "01234" + a250, 0},
        LimitCase{"OverwriteBatchInsideLineFits", text(a250) + kHome, text("0123456789"),
                  "0123456789" + std::string(240, 'a'), 0},
        LimitCase{"RightAtTheLimitRings", text(a255) + kRight, {}, a255, 1},
        LimitCase{"TabThatDoesNotFitRings", text(a250) + kTab, {}, a250, 1},
        LimitCase{"TabThatFits", text(std::string(245, 'a')) + kTab, {}, std::string(245, 'a') + blanks(3), 0}),
    testing::CaseName());

// A refused batch leaves the cursor where it was: the next key lands there.
struct RefusedCase {
  // before sets up the line and the cursor, after is typed once the burst has been refused and
  // shows where the cursor is.
  const char* name;
  Keys before;
  Keys after;
  std::string expected;
};

class RefusedBatch : public LineEntryTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedBatch, LeavesLineAndCursorAsTheyWere) {
  const RefusedCase& c = GetParam();
  slowly(c.before);
  // These ten keys need more room than the line of 250 has left, whether they are appended or
  // inserted.
  ahead(text("0123456789"));
  slowly(c.after + kEnter);
  run();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].text, c.expected);
  // Exactly one bell: the burst rings once, and the keys after it are accepted.
  EXPECT_EQ(mp.bellCount, 1);
  EXPECT_EQ(cells(1, 1, c.expected.size() + 8), c.expected + blanks(8));
}

// In InsertInside the cursor is at index 245, so Z goes between 245 and 5 characters and the line
// grows to 251. In the last case it is at 247; Left moves it to 246 and ends insert mode, so Z
// replaces a character: 246, Z and 3 make 250 again.
INSTANTIATE_TEST_SUITE_P(Cases, RefusedBatch,
                         ::testing::Values(RefusedCase{"Overwrite", text(a250), text("Z"), a250 + "Z"},
                                           RefusedCase{"InsertInside", text(a250) + repeat(5, kLeft) + kIns, text("Z"),
                                                       std::string(245, 'a') + "Z" + std::string(5, 'a')},
                                           RefusedCase{"CursorStepsFromTheOldPlace",
                                                       text(a250) + repeat(3, kLeft) + kIns, Keys{kLeft} + text("Z"),
                                                       std::string(246, 'a') + "Z" + std::string(3, 'a')}),
                         testing::CaseName());

// --- Editing commands --------------------------------------------------------------

struct EditCase {
  // The expected text is compared with both the returned line and the screen.
  const char* name;
  Keys keys;  // typed at normal speed, Enter follows
  std::string expected;
  int bells;
};

class Editing : public LineEntryTest, public ::testing::WithParamInterface<EditCase> {};

// Enter is added here, not in the tables. The page starts empty and there is no prompt, so the
// entry stands from column 1 of row 1.
TEST_P(Editing, GivesTheLineAndShowsIt) {
  const EditCase& c = GetParam();
  slowly(c.keys + kEnter);
  run();
  ASSERT_EQ(exitCode, 0);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].text, c.expected);
  EXPECT_EQ(mp.bellCount, c.bells);
  EXPECT_EQ(cells(1, 1, c.expected.size() + 8), c.expected + blanks(8));
  // These entries are short enough to stay on their first row, and Enter itself must not move the
  // output to the next one.
  EXPECT_EQ(entries[0].row, 1);
}

// Overwriting is the normal mode: Home and B turn AC into BC, while Ins before the B gives BAC.
// Character E0h counts as a cursor key only together with a scan code: with 4Bh it is Left, so X
// replaces the B of AB; with 0 it is stored as typed.
INSTANTIATE_TEST_SUITE_P(
    Typing, Editing,
    ::testing::Values(
        EditCase{"Overwrite", text("AC") + kHome + text("B"), "BC", 0},
        EditCase{"Insert", text("AC") + kHome + kIns + text("B"), "BAC", 0},
        EditCase{"InsertByCtrlR", text("AC") + kHome + kCtrlR + text("B"), "BAC", 0},
        EditCase{"InsTwiceOverwrites", text("AC") + kHome + kIns + kIns + text("B"), "BC", 0},
        EditCase{"InsertInsideWrappedTail", text("ABCDEF") + repeat(3, kLeft) + kIns + text("xy"), "ABCxyDEF", 0},
        EditCase{"CtrlSAndCtrlPAreCharacters",
                 text("A\x13\x10"
                      "B"),
                 "A\x13\x10"
                 "B",
                 0},
        EditCase{"OtherControlCharacters", text("\x01\x04\x0f\x11\x16\x1a"), "\x01\x04\x0f\x11\x16\x1a", 0},
        EditCase{"E0AloneIsACharacter", Keys{Keystroke{0xE0, 0}}, "\xE0", 0},
        EditCase{"E0WithScanCodeIsACursorKey", text("AB") + Keystroke{0xE0, 0x4B} + text("X"), "AX", 0}),
    testing::CaseName());

// A word is a run of letters or digits. From the end of "AB CD", Ctrl-Left goes to index 3, so X
// replaces C. In "AB, CD" Ctrl-Right goes from 0 to 4, over the comma and the blank, and then to
// the end at 6. Moves that find nothing stop at the edge without a bell; only Right at the end
// lengthens the line, by a blank.
INSTANTIATE_TEST_SUITE_P(
    Movement, Editing,
    ::testing::Values(EditCase{"RightAtEndAddsBlank", text("AB") + kRight + text("C"), "AB C", 0},
                      EditCase{"CtrlBackslashAtEndAddsBlank", text("AB") + kCtrlBackslash + text("C"), "AB C", 0},
                      EditCase{"RightInside", text("AB") + kHome + kRight + text("X"), "AX", 0},
                      EditCase{"Left", text("AB") + kLeft + text("X"), "AX", 0},
                      EditCase{"CtrlBracketIsLeft", text("AB") + kCtrlBracket + text("X"), "AX", 0},
                      EditCase{"LeftAtStartSilent", Keys{kLeft} + text("A"), "A", 0},
                      EditCase{"HomeThenType", text("ABC") + kHome + text("X"), "XBC", 0},
                      EditCase{"CtrlKIsHome", text("ABC") + kCtrlK + text("X"), "XBC", 0},
                      EditCase{"EndThenType", text("ABC") + kHome + kEnd + text("X"), "ABCX", 0},
                      EditCase{"CtrlNIsEnd", text("ABC") + kHome + kCtrlN + text("X"), "ABCX", 0},
                      EditCase{"WordLeftOnce", text("AB CD") + kCtrlLeft + text("X"), "AB XD", 0},
                      EditCase{"WordLeftTwice", text("AB CD") + kCtrlLeft + kCtrlLeft + text("X"), "XB CD", 0},
                      EditCase{"CtrlBIsWordLeft", text("AB CD") + kCtrlB + text("X"), "AB XD", 0},
                      EditCase{"WordLeftOverDigits", text("ab 12") + kCtrlLeft + text("X"), "ab X2", 0},
                      EditCase{"WordLeftWithoutWords", text("-- ,") + kCtrlLeft + text("X"), "X- ,", 0},
                      EditCase{"WordRightOnce", text("AB, CD") + kHome + kCtrlRight + text("X"), "AB, XD", 0},
                      EditCase{"WordRightTwice", text("AB, CD") + kHome + kCtrlRight + kCtrlRight + text("X"),
                               "AB, CDX", 0},
                      EditCase{"CtrlFIsWordRight", text("AB, CD") + kHome + kCtrlF + text("X"), "AB, XD", 0},
                      EditCase{"WordRightAtEndStays", text("AB") + kCtrlRight + text("X"), "ABX", 0}),
    testing::CaseName());

// BackspaceKeepsInsert, step by step: in ABC the cursor goes to index 2, Ins is pressed, Backspace
// removes B and leaves the cursor at 1, and X is inserted before C, giving AXC. At index 0
// Backspace has nothing to its left and deletes the first character instead.
INSTANTIATE_TEST_SUITE_P(
    Deletion, Editing,
    ::testing::Values(EditCase{"BackspaceAtEnd", text("ABC") + kBackspace, "AB", 0},
                      EditCase{"BackspaceInside", text("ABC") + kLeft + kBackspace, "AC", 0},
                      EditCase{"BackspaceAtStartDeletesFirst", text("ABC") + kHome + kBackspace, "BC", 0},
                      EditCase{"BackspaceOnEmptySilent", Keys{kBackspace} + text("A"), "A", 0},
                      EditCase{"BackspaceKeepsInsert", text("ABC") + kLeft + kIns + kBackspace + text("X"), "AXC", 0},
                      EditCase{"DelUnder", text("ABC") + kHome + kDel, "BC", 0},
                      EditCase{"DelAtEndSilent", text("ABC") + kDel, "ABC", 0},
                      EditCase{"EscErases", text("ABCDEF") + kLeft + kLeft + kEsc + text("X"), "X", 0},
                      EditCase{"CtrlUErases", text("ABCDEF") + kCtrlU + text("X"), "X", 0},
                      EditCase{"CtrlEErasesToEnd", text("ABCD") + kLeft + kLeft + kCtrlE, "AB", 0},
                      EditCase{"CtrlEndErasesToEnd", text("ABCD") + kLeft + kLeft + kLeft + kCtrlEnd + text("X"), "AX",
                               0}),
    testing::CaseName());

// Tab stops are every eight characters, and a tab on a stop goes to the next one: index 3 takes
// five blanks, index 8 takes eight. When overwriting, the blanks replace what is there: over
// ABCDEFGHIJ they cover A to H, X covers I, and J remains.
INSTANTIATE_TEST_SUITE_P(
    Tabs, Editing,
    ::testing::Values(EditCase{"AtIndex3FiveBlanks", text("ABC") + kTab + text("X"), "ABC     X", 0},
                      EditCase{"AtIndex8EightBlanks", text("ABCDEFGH") + kTab + text("X"), "ABCDEFGH        X", 0},
                      EditCase{"InsertedInInsertMode", text("AB") + kHome + kIns + kTab, "        AB", 0},
                      EditCase{"WrittenOverInOverwriteMode", text("ABCDEFGHIJ") + kHome + kTab + text("X"),
                               "        XJ", 0}),
    testing::CaseName());

// The B has to land right behind the A: these keys change neither the line nor the cursor. They
// ring once each, apart from Ctrl-J, which is ignored silently because it is the line feed of
// redirected input.
INSTANTIATE_TEST_SUITE_P(KeysWithoutAction, Editing,
                         ::testing::Values(EditCase{"Up", text("A") + kUp + text("B"), "AB", 1},
                                           EditCase{"Down", text("A") + kDown + text("B"), "AB", 1},
                                           EditCase{"CtrlHome", text("A") + kCtrlHome + text("B"), "AB", 1},
                                           EditCase{"CtrlPgDn", text("A") + kCtrlPgDn + text("B"), "AB", 1},
                                           EditCase{"CtrlG", text("A") + kCtrlG + text("B"), "AB", 1},
                                           EditCase{"CtrlL", text("A") + kCtrlL + text("B"), "AB", 1},
                                           EditCase{"CtrlCaret", text("A") + kCtrlCaret + text("B"), "AB", 1},
                                           EditCase{"CtrlUnderscore", text("A") + kCtrlUnderscore + text("B"), "AB", 1},
                                           EditCase{"OtherScanCode", text("A") + kAltX + text("B"), "AB", 1},
                                           EditCase{"CtrlJSilent", text("A") + kCtrlJ + text("B"), "AB", 0}),
                         testing::CaseName());

TEST_F(LineEntryTest, FunctionKeysDoNothingSilently) {
  // The scan codes of F1 to F12; the last two don't follow on from F10.
  const uint8_t scanCodes[] = {0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x85, 0x86};
  // Leaves the cursor on B in insert mode, so that x gives AxB. If one of the keys had switched
  // the mode off, x would replace B.
  Keys keys = text("AB") + kLeft + kIns;
  for (uint8_t scanCode : scanCodes) keys.push_back(Keystroke{0, scanCode});
  slowly(keys + text("x") + kEnter);
  run();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].text, "AxB");  // insert mode kept through them all
  EXPECT_EQ(mp.bellCount, 0);
}

// --- insertMode by command ---------------------------------------------------------

struct InsertCase {
  // insertAfter is the mode the key has to leave when it is pressed in insert mode.
  const char* name;
  Keystroke key;
  bool insertAfter;
};

class InsertModeAfter : public LineEntryTest, public ::testing::WithParamInterface<InsertCase> {};

// The cursor shape shown while Enter is awaited tells the mode the key left.
TEST_P(InsertModeAfter, Command) {
  // The cursor is in the middle of ABCD, so moving and erasing keys have something to act on in
  // both directions. Ins comes after the Left keys because Left would end the mode again.
  slowly(text("ABCD") + kLeft + kLeft + kIns + GetParam().key + kEnter);
  run();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].insertShape, GetParam().insertAfter);
}

// Moving the cursor or erasing the line or its rest ends insert mode. Deleting one character,
// typing, tabs and keys without an action keep it. Ctrl-J is the exception: it does nothing else,
// but ends the mode.
INSTANTIATE_TEST_SUITE_P(
    Cases, InsertModeAfter,
    ::testing::Values(InsertCase{"Home", kHome, false}, InsertCase{"End", kEnd, false},
                      InsertCase{"Left", kLeft, false}, InsertCase{"Right", kRight, false},
                      InsertCase{"CtrlLeft", kCtrlLeft, false}, InsertCase{"CtrlRight", kCtrlRight, false},
                      InsertCase{"CtrlE", kCtrlE, false}, InsertCase{"CtrlEnd", kCtrlEnd, false},
                      InsertCase{"Esc", kEsc, false}, InsertCase{"CtrlU", kCtrlU, false},
                      InsertCase{"CtrlJ", kCtrlJ, false}, InsertCase{"Backspace", kBackspace, true},
                      InsertCase{"Del", kDel, true}, InsertCase{"Tab", kTab, true}, InsertCase{"CtrlT", kCtrlT, true},
                      InsertCase{"F1", kF1, true}, InsertCase{"UpRings", kUp, true},
                      InsertCase{"Character", Keystroke{'z', 0}, true}, InsertCase{"InsAgain", kIns, false}),
    testing::CaseName());

TEST_F(LineEntryTest, EveryEntryStartsEmptyInOverwriteMode) {
  entriesToRead = 2;
  // The second entry is a bare Enter, so its cursor shape is the one it started with.
  slowly(text("AB") + kIns + kEnter + kEnter);
  run();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].text, "AB");
  // Enter was awaited in insert mode, so the false below comes from a new start and not from a
  // mode that was never on.
  EXPECT_TRUE(entries[0].insertShape);
  EXPECT_EQ(entries[1].text, "");
  EXPECT_FALSE(entries[1].insertShape);
}

TEST_F(LineEntryTest, CtrlTTogglesTheKeyLabels) {
  entriesToRead = 2;
  // Ctrl-T is pressed once in each entry: on in the first, off in the second. It must not end up
  // in the text or separate A from B.
  slowly(text("A") + kCtrlT + text("B") + kEnter + kCtrlT + kEnter);
  run();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].text, "AB");
  std::string labels;
  // Ten fields of eight cells fill the row: nine with a digit and seven blanks are 72, and 10 with
  // six blanks makes 80.
  for (int k = 1; k <= 9; ++k) labels += std::to_string(k) + blanks(7);
  labels += "10" + blanks(6);
  EXPECT_EQ(entries[0].keyLine, labels);
  // All 80 cells have to be blank again, not only those with the numbers.
  EXPECT_EQ(entries[1].keyLine, blanks(80));
  EXPECT_EQ(cells(1, 1, 4), "AB  ");
}

// --- Wrapping at the screen's edge ---------------------------------------------------

struct WrapCase {
  // Rows not listed in rows are not checked. The row and column are where the next output would
  // go, taken before the next entry or the program's end can move it.
  const char* name;
  int startRow;   // display cursor row at start
  size_t prompt;  // prompt length in characters
  Keys keys;      // Enter follows
  std::string expected;
  std::vector<std::pair<int, std::string>> rows;  // trimmed rows
  int row, column;                                // output position after the entry
};

class Wrap : public LineEntryTest, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(Wrap, EntryContinuesOnTheNextRow) {
  const WrapCase& c = GetParam();
  // Set before run(), since the program takes its starting row from the display.
  mp.display.cursorRow = static_cast<uint8_t>(c.startRow);
  // The prompt's length sets the column the entry starts in: 78 characters put its first character
  // in column 79.
  prompt = std::string(c.prompt, 'p');
  slowly(c.keys + kEnter);
  run();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].text, c.expected);
  // Trimmed rows, so an empty string means that nothing but blanks is left there.
  for (const auto& [row, content] : c.rows) EXPECT_EQ(mp.trimmedRow(row), content) << "row " << row;
  EXPECT_EQ(entries[0].row, c.row);
  EXPECT_EQ(entries[0].column, c.column);
}

// They leave room in the first row for two, one and no characters of the entry.
const std::string p78(78, 'p');
const std::string p79(79, 'p');
const std::string p80(80, 'p');

// With a prompt of 78, A is in column 79, B in 80 and C in column 1 of row 2. Three Left keys go
// from column 2 back over the edge to column 79; x is written there and the cursor ends at column
// 80. In the scrolling case the text moves from row 24 to 23, and row 25, kept for the key labels,
// stays out of it.
INSTANTIATE_TEST_SUITE_P(
    Cases, Wrap,
    ::testing::Values(
        // The character in the last column moves the cursor to the next row at once.
        WrapCase{"LastColumn", 1, 78, text("AB"), "AB", {{1, p78 + "AB"}, {2, ""}}, 2, 1},
        WrapCase{"LastColumnOfBottomRowScrolls",
                 24,
                 78,
                 text("AB"),
                 "AB",
                 {{22, ""}, {23, p78 + "AB"}, {24, ""}, {25, ""}},
                 24,
                 1},
        WrapCase{"PromptFillsTheRow", 1, 80, text("X"), "X", {{1, p80}, {2, "X"}}, 2, 2},
        WrapCase{"AcrossTheEdge", 1, 79, text("ABC"), "ABC", {{1, p79 + "A"}, {2, "BC"}}, 2, 3},
        WrapCase{"LeftFromColumnOneOfContinuation",
                 1,
                 78,
                 text("ABC") + kLeft + kLeft + text("x"),
                 "AxC",
                 {{1, p78 + "Ax"}, {2, "C"}},
                 2,
                 1},
        WrapCase{"LeftTwiceFromContinuation",
                 1,
                 78,
                 text("ABC") + kLeft + kLeft + kLeft + text("x"),
                 "xBC",
                 {{1, p78 + "xB"}, {2, "C"}},
                 1,
                 80},
        WrapCase{
            "DeleteAcrossTheEdge", 1, 78, text("ABCDE") + kHome + kDel, "BCDE", {{1, p78 + "BC"}, {2, "DE"}}, 1, 79},
        WrapCase{"EraseAcrossTheEdge", 1, 78, text("ABCDE") + kEsc, "", {{1, p78}, {2, ""}}, 1, 79},
        // Enter inside an entry that spans rows leaves the output position on
        // the cursor's old cell.
        WrapCase{"EnterInsideLeavesPosition",
                 1,
                 78,
                 text("ABCDE") + repeat(4, kLeft),
                 "ABCDE",
                 {{1, p78 + "AB"}, {2, "CDE"}},
                 1,
                 80}),
    testing::CaseName());

// --- The break key -----------------------------------------------------------------------

struct BreakCase {
  // Screen and standard output are given separately, because redirection moves the break text from
  // one to the other.
  const char* name;
  Keys keys;
  bool stdoutRedirected;
  std::string screenRow1;
  std::string screenRow2;
  std::string stdoutBytes;
};

class BreakKey : public LineEntryTest, public ::testing::WithParamInterface<BreakCase> {};

TEST_P(BreakKey, EndsTheProgramBehindTheEntry) {
  const BreakCase& c = GetParam();
  mp.stdoutIsConsole = !c.stdoutRedirected;
  slowly(c.keys);
  mp.pressKey('x');  // for the key wait
  run();
  EXPECT_EQ(exitCode, 0);
  // The break ends the program inside readLine, so the unfinished text is never handed over as an
  // entry.
  EXPECT_TRUE(entries.empty());
  EXPECT_EQ(mp.trimmedRow(1), c.screenRow1);
  EXPECT_EQ(mp.trimmedRow(2), c.screenRow2);
  EXPECT_EQ(mp.stdoutBytes, c.stdoutBytes);
}

// With the cursor on B, the break first moves to the end of the line, so *Break* stands behind ABC
// and doesn't cover BC. With standard output redirected the screen shows only the typed ABC,
// without the request for a key.
INSTANTIATE_TEST_SUITE_P(Cases, BreakKey,
                         ::testing::Values(BreakCase{"CtrlC", text("ABC") + kCtrlC, false, "ABC*Break*",
                                                     "Hit any key to return to system", ""},
                                           BreakCase{"CtrlBreak", text("ABC") + kCtrlBreak, false, "ABC*Break*",
                                                     "Hit any key to return to system", ""},
                                           BreakCase{"CtrlCInside", text("ABC") + kLeft + kLeft + kCtrlC, false,
                                                     "ABC*Break*", "Hit any key to return to system", ""},
                                           // The move to the end echoes the part behind the cursor to the output.
                                           BreakCase{"StdoutRedirected", text("ABC") + kLeft + kLeft + kCtrlC, true,
                                                     "ABC", "", "BC*Break*"}),
                         testing::CaseName());

// --- Redirected standard input ---------------------------------------------------------

struct StdinCase {
  // expected lists only the entries that a carriage return finished. An empty stdoutStart leaves
  // the output unchecked.
  const char* name;
  std::string bytes;
  bool stdoutRedirected;
  int entriesToRead;
  std::vector<std::string> expected;
  int exitCode;
  std::string stdoutStart;  // what standard output begins with
};

class RedirectedInput : public LineEntryTest, public ::testing::WithParamInterface<StdinCase> {};

TEST_P(RedirectedInput, ReadsByteByByte) {
  const StdinCase& c = GetParam();
  redirectStdin(c.bytes);
  mp.stdoutIsConsole = !c.stdoutRedirected;
  entriesToRead = c.entriesToRead;
  run();
  EXPECT_EQ(exitCode, c.exitCode);
  // An ASSERT, because the loop below indexes both lists with the same i.
  ASSERT_EQ(entries.size(), c.expected.size());
  for (size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(entries[i].text, c.expected[i]) << "entry " << i;
  // Only the beginning is compared, as the error line goes on with text that is not fixed here.
  EXPECT_EQ(mp.stdoutBytes.substr(0, c.stdoutStart.size()), c.stdoutStart);
}

// The part of the error line that stays the same, with the line break in front of it.
const char kErrorLine62[] = "\r\nUnprintable error in module ";

// In "5\n7\n" the line feeds are dropped, so 57 is one entry that never ends: error 255, and
// nothing of it is echoed. In "5\r7" the 5 was finished and is echoed before the error. For the
// long line, 15 batches make 240; the sixteenth would make 256 and is refused, and its bell comes
// out before the line, which is echoed only at its end.
INSTANTIATE_TEST_SUITE_P(
    Cases, RedirectedInput,
    ::testing::Values(StdinCase{"CrEndsLfIgnored", "5\r\n7\r", true, 2, {"5", "7"}, 0, "57"},
                      StdinCase{"LfOnlyRunsTogetherThenError62", "5\n7\n", true, 2, {}, 255, kErrorLine62},
                      StdinCase{"MissingFinalCr", "5\r7", true, 2, {"5"}, 255, std::string("5") + kErrorLine62},
                      StdinCase{"EmptyInput", "", true, 1, {}, 255, kErrorLine62},
                      StdinCase{"BackspaceTabEsc",
                                "AB\bC\rA\tB\rAB\x1b"
                                "C\r",
                                true,
                                3,
                                {"AC", "A       B", "C"},
                                0,
                                ""},
                      StdinCase{"CtrlZIsACharacter",
                                "A\x1a"
                                "B\r",
                                true,
                                1,
                                {"A\x1a"
                                 "B"},
                                0,
                                "A\x1a"
                                "B"},
                      StdinCase{"NulRings", std::string("A\0B\r", 4), false, 1, {"AB"}, 0, ""},
                      // Batches of 16 are refused whole: 15 of them fit.
                      // The bell of the refused batch reaches the redirected output as code 7.
                      StdinCase{"LongLineKeeps240",
                                std::string(256, 'a') + "\r",
                                true,
                                1,
                                {std::string(240, 'a')},
                                0,
                                "\x07" + std::string(240, 'a')},
                      StdinCase{"CtrlCBreaks", "AB\x03", true, 1, {}, 0, "*Break*"},
                      // At the end of input the part behind the cursor is echoed first.
                      StdinCase{"EndInsideTheLine", "ABC\x1d\x1d", true, 1, {}, 255, std::string("BC") + kErrorLine62}),
    testing::CaseName());

TEST_F(LineEntryTest, RedirectedInputShownOnTheScreen) {
  redirectStdin("5\n7\n");
  // Standard output is still the console here, so both the echo and the error line go to the page.
  run();
  EXPECT_EQ(exitCode, 255);
  EXPECT_EQ(mp.trimmedRow(1), "57");
  // 28 is the length of the fixed beginning of the message.
  EXPECT_EQ(mp.row(2).substr(0, 28), "Unprintable error in module ");
}

// The same code 0 from the keyboard is Ctrl-Break and ends the program; as a byte of redirected
// input it only rings, and the entry goes on.
TEST_F(LineEntryTest, RedirectedNulRingsTheScreenBell) {
  // The length is given because the string begins with a NUL and would otherwise be empty.
  redirectStdin(std::string("\0\r", 2));
  run();
  EXPECT_EQ(mp.bellCount, 1);
}

// --- Where the echo goes ------------------------------------------------------------------

struct EchoCase {
  // Each case uses either keys or stdinBytes, as stdinRedirected says; the other one stays empty.
  const char* name;
  bool stdinRedirected;
  bool stdoutRedirected;
  Keys keys;  // or, with redirected input, the bytes of stdin
  std::string stdinBytes;
  std::string row1;  // screen
  std::string stdoutBytes;
  int row, column;  // screen output position after the entry
};

class Echo : public LineEntryTest, public ::testing::WithParamInterface<EchoCase> {};

TEST_P(Echo, ScreenAndOutput) {
  const EchoCase& c = GetParam();
  // Shows which way the prompt went, and shifts the entry by two columns where it is on the
  // screen.
  prompt = "P:";
  mp.stdoutIsConsole = !c.stdoutRedirected;
  if (c.stdinRedirected) {
    redirectStdin(c.stdinBytes);
  } else {
    slowly(c.keys);
  }
  run();
  // An ASSERT, since the lines below read entries[0].
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].text, "ABC");
  EXPECT_EQ(mp.trimmedRow(1), c.row1);
  EXPECT_EQ(mp.stdoutBytes, c.stdoutBytes);
  EXPECT_EQ(entries[0].row, c.row);
  EXPECT_EQ(entries[0].column, c.column);
}

// On the console P: takes columns 1 and 2 and ABC 3 to 5, which leaves the cursor at 6. With only
// the output redirected, the prompt goes there and the typed ABC starts at column 1, so the cursor
// ends at 4, or at 2 after two Left keys. With both redirected nothing reaches the screen and the
// cursor stays at 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, Echo,
    ::testing::Values(EchoCase{"Console", false, false, text("ABC") + kEnter, "", "P:ABC", "", 1, 6},
                      EchoCase{"StdoutRedirected", false, true, text("ABC") + kEnter, "", "ABC", "P:ABC", 1, 4},
                      // The redirected output receives the entry exactly once, from its start.
                      EchoCase{"StdoutRedirectedEnterInside", false, true, text("ABC") + kLeft + kLeft + kEnter, "",
                               "ABC", "P:ABC", 1, 2},
                      EchoCase{"StdinRedirected", true, false, {}, "ABC\r", "P:ABC", "", 1, 6},
                      EchoCase{"BothRedirected", true, true, {}, "ABC\r", "", "P:ABC", 1, 1}),
    testing::CaseName());

}  // namespace
}  // namespace rangsum
