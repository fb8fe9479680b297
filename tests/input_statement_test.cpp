// The input statement against the in-memory platform: entries typed at the
// keyboard or read from standard input, the screen read back row by row, the
// redirected output byte by byte, and the values handed to the variables.
#include "input/input_statement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "frame/frame.h"
#include "output/console.h"
#include "testing/case_names.h"
#include "testing/memory_platform.h"
#include "testing/prompts.h"
#include "testing/routine_harness.h"

namespace rangsum {
namespace {

using testing::kFirstPrompt;
using testing::PrintTo;

// The main routine's list: one Double item, no "? ", a line end after the entry.
const std::vector<uint8_t> kMainList = {0x02, 0x00, 0x01, 0x08};

// Applied to expected rows so that they compare equal to the platform's trimmed ones. Leading
// blanks stay, and a text of blanks only becomes empty.
std::string trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// One stored value, whatever its type.
struct Value {
  double number = 0;  // Integer, Single or Double, widened
  std::string text;   // String
  // Both members are compared, so the one a type does not use must keep its default: 0 beside a
  // string, an empty text beside a number.
  bool operator==(const Value&) const = default;
};
Value num(double number) { return Value{number, ""}; }
Value str(std::string text) { return Value{0, std::move(text)}; }
void PrintTo(const Value& v, std::ostream* os) { *os << "{" << v.number << ", \"" << v.text << "\"}"; }

// A test sets prompt, list and streams, supplies the entries, and calls run() once; the results
// are then in the members. stored is only appended to, so a second run() would add to the values
// of the first.
class InputStatementTest : public ::testing::Test {
 protected:
  MemoryPlatform mp;
  std::string prompt = "N:";
  std::vector<uint8_t> list = kMainList;
  std::vector<Value> stored;
  bool storedAfterEnd = false;  // storeInputValue changed a variable after endInputStatement
  int exitCode = testing::kRoutineReturned;
  int row = 0, column = 0;  // screen output position after the statement

  // An empty string types nothing but Enter, which is how an empty entry is made.
  void typeLines(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
      mp.typeSlowly(line);
      mp.pressKey(13);
    }
  }

  void run() {
    // routine() is static and receives no object, so it finds the fixture through this pointer,
    // which must be set before the run starts.
    current = this;
    exitCode = testing::runRoutine(mp, &routine);
  }

  // Screen rows 1..n, without trailing blanks.
  std::vector<std::string> rows(size_t n) const {
    std::vector<std::string> out;
    for (size_t r = 1; r <= n; ++r) out.push_back(mp.trimmedRow(static_cast<int>(r)));
    return out;
  }

 private:
  // Runs inside the simulated program: the statement accepts a line, the values are fetched one by
  // one in list order, and the statement is closed. What the test needs is copied to the fixture
  // before programEnd() ends the run.
  static void routine() {
    InputStatementTest& test = *current;
    // Points into the fixture's prompt without copying, so prompt must not change while the
    // statement runs.
    CountedString text{static_cast<uint16_t>(test.prompt.size()), reinterpret_cast<const uint8_t*>(test.prompt.data())};
    inputStatement(text, test.list.data());
    // Item types start at index 3, after two leading bytes and the flags. In the lists here the
    // first byte is the number of items plus one: 02h for one item, 03h for two, 01h for none.
    for (size_t i = 3; i < test.list.size(); ++i) {
      ValueType type = static_cast<ValueType>(test.list[i]);
      Value value;
      // clang-format off
      switch (type) {
        case ValueType::Integer: {
          // Starting from -1 rather than 0 makes a store that changes nothing visible, since an
          // empty entry is expected to give 0. The other numeric types do the same.
          int16_t v = -1;
          storeInputValue(type, &v);
          value.number = v;
          break;
        }
        case ValueType::Single: {
          float v = -1;
          storeInputValue(type, &v);
          value.number = v;
          break;
        }
        case ValueType::String: {
          StringValue v;
          storeInputValue(type, &v);
          // Taken by length, so the text needs no terminating zero.
          value.text.assign(reinterpret_cast<const char*>(v.text), v.length);
          break;
        }
        // Handles Double. A list with a type not named above would also be given a double to fill.
        default: {
          double v = -1;
          storeInputValue(type, &v);
          value.number = v;
          break;
        }
      }
      // clang-format on
      test.stored.push_back(value);
    }
    endInputStatement();
    // A store after the end must leave the variable alone, so any value other than -1 here means
    // that it was written.
    double untouched = -1;
    storeInputValue(ValueType::Double, &untouched);
    test.storedAfterEnd = untouched != -1;
    test.row = console.cursorRow;
    test.column = console.cursorColumn;
    programEnd();
  }
  static inline InputStatementTest* current = nullptr;
};

// --- One Double item under the main routine's flags --------------------------------

struct MainCase {
  const char* name;
  std::vector<std::string> lines;  // each ended by Enter
  double value;
  // Lists the rows down to the accepted entry; the test itself adds the empty row below.
  std::vector<std::string> screen;  // rows from 1, trimmed
};

class MainFlags : public InputStatementTest, public ::testing::WithParamInterface<MainCase> {};

// The expected position follows from the number of rows: "1,2" and then "5" fill rows 1 to 4, so
// output continues at row 5, column 1.
TEST_P(MainFlags, AcceptsOrAsksAgain) {
  const MainCase& c = GetParam();
  typeLines(c.lines);
  run();
  ASSERT_EQ(exitCode, 0);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0], num(c.value));
  std::vector<std::string> expected;
  for (const std::string& r : c.screen) expected.push_back(trimmed(r));
  expected.push_back("");  // the row after the last entry line is empty
  EXPECT_EQ(rows(expected.size()), expected);
  // The line end after the entry leaves the position at column 1 below it.
  EXPECT_EQ(row, static_cast<int>(c.screen.size()) + 1);
  EXPECT_EQ(column, 1);
  EXPECT_FALSE(storedAfterEnd);
}

// A rejected entry is followed by an empty row because its own line end and that of the rejection
// both take effect. Overflow and type mismatch put their reason on a row before "Redo from start",
// while a wrong count or a stray letter gives no reason.
INSTANTIATE_TEST_SUITE_P(
    Cases, MainFlags,
    ::testing::Values(MainCase{"EmptyIsZero", {""}, 0, {"N:"}}, MainCase{"BlanksOnlyIsZero", {"   "}, 0, {"N:"}},
                      MainCase{"BlanksAroundNumber", {"  7  "}, 7, {"N:  7"}},
                      MainCase{"TwoNumbersRejected", {"1,2", "5"}, 5, {"N:1,2", "", "Redo from start", "N:5"}},
                      MainCase{"TrailingCommaRejected", {"7,", "8"}, 8, {"N:7,", "", "Redo from start", "N:8"}},
                      MainCase{"LetterAfterNumber", {"12X", "3"}, 3, {"N:12X", "", "Redo from start", "N:3"}},
                      MainCase{"LettersOnly", {"ABC", "-4.5"}, -4.5, {"N:ABC", "", "Redo from start", "N:-4.5"}},
                      MainCase{"Overflow", {"1E999", "2"}, 2, {"N:1E999", "", "Overflow", "Redo from start", "N:2"}},
                      MainCase{
                          "TypeMismatch", {"1.5&", "2"}, 2, {"N:1.5&", "", "Type mismatch", "Redo from start", "N:2"}},
                      MainCase{"RejectedAgainAndAgain",
                               {"x", "1E400", "9"},
                               9,
                               {"N:x", "", "Redo from start", "N:1E400", "", "Overflow", "Redo from start", "N:9"}}),
    testing::CaseName());

TEST_F(InputStatementTest, MainRoutinePromptWrittenAgainInFull) {
  prompt = kFirstPrompt;
  typeLines({"12X", "1"});
  run();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0], num(1));
  // The prompt itself ends in a blank, which trimming removes, so it is put back before the entry.
  EXPECT_EQ(rows(5), (std::vector<std::string>{trimmed(kFirstPrompt) + " 12X", "", "Redo from start",
                                               trimmed(kFirstPrompt) + " 1", ""}));
}

// --- Flags ---------------------------------------------------------------------------------

struct FlagCase {
  const char* name;
  // Bit 0 set leaves out the "? " after the prompt, and bit 1 set leaves out the line end after
  // the entry.
  uint8_t flags;
  std::vector<std::string> lines;
  std::vector<std::string> screen;  // rows from 1, trimmed
  int row, column;                  // output position afterwards
};

class Flags : public InputStatementTest, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(Flags, PromptAndLineEnds) {
  const FlagCase& c = GetParam();
  list = {0x02, 0x00, c.flags, 0x08};
  typeLines(c.lines);
  run();
  ASSERT_EQ(stored.size(), 1u);
  // Each case must finish with the entry 5, whatever was rejected before it.
  EXPECT_EQ(stored[0], num(5));
  EXPECT_EQ(rows(c.screen.size()), c.screen);
  EXPECT_EQ(row, c.row);
  EXPECT_EQ(column, c.column);
}

// A cursor that stays on the line stands just behind the entry: "N:5" has three characters, giving
// column 4, and "N:? 5" has five, giving column 6. FDh has bit 0 set and bit 1 clear, so it
// behaves like 01h.
INSTANTIATE_TEST_SUITE_P(
    Cases, Flags,
    ::testing::Values(
        FlagCase{"QuestionMark", 0x00, {"5"}, {"N:? 5", ""}, 2, 1},
        FlagCase{"QuestionMarkAgainAfterRedo", 0x00, {"5X", "5"}, {"N:? 5X", "", "Redo from start", "N:? 5"}, 5, 1},
        FlagCase{"StayOnLine", 0x03, {"5"}, {"N:5", ""}, 1, 4},
        FlagCase{"StayOnLineWithQuestionMark", 0x02, {"5"}, {"N:? 5"}, 1, 6},
        // The first line end of the rejection ends the entry line itself.
        FlagCase{"StayOnLineRejected", 0x03, {"12X", "5"}, {"N:12X", "Redo from start", "N:5", ""}, 3, 4},
        FlagCase{"StayOnLineOverflow", 0x03, {"1E999", "5"}, {"N:1E999", "Overflow", "Redo from start", "N:5"}, 4, 4},
        // Bits 2 to 7 are not examined.
        FlagCase{"OtherBitsIgnored", 0xFD, {"5"}, {"N:5", ""}, 2, 1}),
    testing::CaseName());

// --- Item lists ---------------------------------------------------------------------------

struct ListCase {
  const char* name;
  std::vector<uint8_t> list;
  std::vector<std::string> lines;  // the last one is accepted, every earlier one rejected
  std::vector<Value> values;
};

class ItemLists : public InputStatementTest, public ::testing::WithParamInterface<ListCase> {};

// A rejected line leaves no values behind, even from items that were valid: after "5,1D999" and
// "3,4" only 3 and 4 are stored.
TEST_P(ItemLists, StoresTheAcceptedLine) {
  const ListCase& c = GetParam();
  list = c.list;
  typeLines(c.lines);
  run();
  ASSERT_EQ(exitCode, 0);
  EXPECT_EQ(stored, c.values);
  // Each rejection writes "Redo from start" once.
  int redo = 0;
  // Each matching row adds 1. The count holds only while the whole dialogue fits on these 24 rows
  // without scrolling.
  for (int r = 1; r <= 24; ++r) redo += mp.trimmedRow(r) == "Redo from start";
  EXPECT_EQ(redo, static_cast<int>(c.lines.size()) - 1);
}

const std::vector<uint8_t> kTwoDoubles = {0x03, 0x00, 0x01, 0x08, 0x08};
const std::vector<uint8_t> kOneString = {0x02, 0x00, 0x01, 0x03};
const std::vector<uint8_t> kStringAndDouble = {0x03, 0x00, 0x01, 0x03, 0x08};

// The number of fields must match the list exactly, so both "5" and "5,6,7" are rejected for two
// items. An empty field does count and gives 0, as in ",6". For an Integer item, 40000 is above
// the 16-bit limit of 32767 and is asked for again.
INSTANTIATE_TEST_SUITE_P(
    Numbers, ItemLists,
    ::testing::Values(
        ListCase{"TwoItemsOneGiven", kTwoDoubles, {"5", "5,6"}, {num(5), num(6)}},
        ListCase{"TwoItemsEmptyFirst", kTwoDoubles, {",6"}, {num(0), num(6)}},
        ListCase{"TwoItemsBlanks", kTwoDoubles, {" 5 , 6 "}, {num(5), num(6)}},
        ListCase{"TwoItemsThreeGiven", kTwoDoubles, {"5,6,7", "1,2"}, {num(1), num(2)}},
        ListCase{"TwoItemsOverflowInSecond", kTwoDoubles, {"5,1D999", "3,4"}, {num(3), num(4)}},
        ListCase{"Integer", {0x02, 0x00, 0x01, 0x02}, {"40000", "-123"}, {num(-123)}},
        ListCase{"Single", {0x02, 0x00, 0x01, 0x04}, {"1.5"}, {num(1.5)}},
        ListCase{"MixedTypes", {0x04, 0x00, 0x01, 0x02, 0x04, 0x08}, {"1,2.5,3.25"}, {num(1), num(2.5), num(3.25)}}),
    testing::CaseName());

// Quotes protect commas and blanks but must be followed by nothing except blanks up to the comma
// or the end. Without a closing quote the text runs to the end of the line, comma included. "abc"
// lacks the second field and is rejected, while "abc," has an empty one that gives 0.
INSTANTIATE_TEST_SUITE_P(
    Strings, ItemLists,
    ::testing::Values(ListCase{"BlanksAroundRemoved", kOneString, {"  a b  "}, {str("a b")}},
                      ListCase{"BlanksOnlyIsEmpty", kOneString, {"   "}, {str("")}},
                      ListCase{"QuotedKeepsCommasAndBlanks", kOneString, {"\" x, y \""}, {str(" x, y ")}},
                      ListCase{"QuoteThenBlanks", kOneString, {"  \"x\"  "}, {str("x")}},
                      ListCase{"LetterAfterClosingQuote", kOneString, {"\"x\"y", "z"}, {str("z")}},
                      ListCase{"MissingClosingQuote", kOneString, {"\"abc, d"}, {str("abc, d")}},
                      ListCase{"UnquotedCommaIsTooMany", kOneString, {"a,b", "a"}, {str("a")}},
                      ListCase{"QuoteInsideUnquoted", kOneString, {"a\"b"}, {str("a\"b")}},
                      ListCase{"StringThenNumber", kStringAndDouble, {"\"a,b\", 5"}, {str("a,b"), num(5)}},
                      ListCase{"UnquotedThenNumber", kStringAndDouble, {"abc  ,7"}, {str("abc"), num(7)}},
                      ListCase{"NumberMissing", kStringAndDouble, {"abc", "abc,"}, {str("abc"), num(0)}}),
    testing::CaseName());

// With no items the fields are not counted, so the comma causes no rejection.
TEST_F(InputStatementTest, NoItemsAcceptsAnyLine) {
  list = {0x01, 0x00, 0x01};
  typeLines({"anything, at all"});
  run();
  EXPECT_EQ(exitCode, 0);
  EXPECT_TRUE(stored.empty());
  EXPECT_EQ(rows(2), (std::vector<std::string>{"N:anything, at all", ""}));
}

// --- Redirected streams -----------------------------------------------------------------

struct StreamCase {
  const char* name;
  bool stdinRedirected;
  bool stdoutRedirected;
  std::vector<std::string> lines;  // typed, or the lines of standard input
  std::vector<std::string> screen;
  // Empty when standard output is the console, since everything then goes to the screen.
  std::string stdoutBytes;
  int row;  // screen row afterwards
};

class Streams : public InputStatementTest, public ::testing::WithParamInterface<StreamCase> {};

TEST_P(Streams, PromptEntryAndMessages) {
  const StreamCase& c = GetParam();
  mp.stdoutIsConsole = !c.stdoutRedirected;
  if (c.stdinRedirected) {
    mp.stdinIsConsole = false;
    // The carriage return ends the entry. The line feed behind it must not show up in the next
    // one, or the 5 would not be accepted as expected.
    for (const std::string& line : c.lines) mp.stdinBytes += line + "\r\n";
  } else {
    typeLines(c.lines);
  }
  run();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0], num(5));
  EXPECT_EQ(rows(c.screen.size()), c.screen);
  EXPECT_EQ(mp.stdoutBytes, c.stdoutBytes);
  EXPECT_EQ(row, c.row);
}

// Redirected output receives the entries as well as prompts and messages, so its bytes are the
// same whether input is typed or redirected. The screen then shows typed entries only, "12X" and
// "5" with the position on row 3, or nothing at all when both streams are redirected.
INSTANTIATE_TEST_SUITE_P(
    Cases, Streams,
    ::testing::Values(
        StreamCase{"Console", false, false, {"12X", "5"}, {"N:12X", "", "Redo from start", "N:5", ""}, "", 5},
        // The screen shows the typed entries and gets a line end of its own.
        StreamCase{"StdoutRedirected",
                   false,
                   true,
                   {"12X", "5"},
                   {"12X", "5", ""},
                   "N:12X\r\n\r\nRedo from start\r\nN:5\r\n",
                   3},
        StreamCase{"StdinRedirected", true, false, {"12X", "5"}, {"N:12X", "", "Redo from start", "N:5", ""}, "", 5},
        StreamCase{"BothRedirected", true, true, {"12X", "5"}, {"", ""}, "N:12X\r\n\r\nRedo from start\r\nN:5\r\n", 1}),
    testing::CaseName());

// The end of redirected input inside an entry is not caught here.
TEST_F(InputStatementTest, EndOfRedirectedInputEndsTheProgram) {
  mp.stdinIsConsole = false;
  mp.stdoutIsConsole = false;
  // The one complete entry is rejected, so the input runs out at the second prompt, before
  // anything could be stored.
  mp.stdinBytes = "12X\r";
  run();
  EXPECT_EQ(exitCode, 255);
  EXPECT_TRUE(stored.empty());
  const std::string expected = "N:12X\r\n\r\nRedo from start\r\nN:\r\nUnprintable error in module ";
  // Only the beginning is compared, up to the point where the module name and address follow.
  EXPECT_EQ(mp.stdoutBytes.substr(0, expected.size()), expected);
}

}  // namespace
}  // namespace rangsum
