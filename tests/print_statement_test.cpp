/*
 * Checks how printed items are laid out: the blanks around numbers, the line break before an item
 * that does not fit, and what each separator does afterwards. A test first calls startAt, which
 * picks the width and whether output is redirected, then prints. Redirected output is compared as
 * bytes through stream(), screen output by the rows of the platform's display.
 */
#include "output/print_statement.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/console_fixture.h"
#include "testing/number_items.h"

namespace rangsum::testing {
namespace {

class PrintTest : public ConsoleTest {
 protected:
  void startAt(uint8_t width, bool redirected) {
    platform.display.columns = width;
    start(redirected);
    clearScreen();
  }
  // The counted string borrows the bytes of text, so they must outlive the call. Its length has 16
  // bits: a text above 65535 bytes would be cut by the cast.
  void print(const std::string& text, PrintSeparator separator) {
    printItem(CountedString{static_cast<uint16_t>(text.size()), reinterpret_cast<const uint8_t*>(text.data())},
              separator);
  }
  // Flushes first, so that bytes still buffered are included. The result accumulates: a later call
  // returns the earlier output again.
  std::string stream() {
    flushStdout();
    return platform.stdoutBytes;
  }
};

TEST_F(PrintTest, NumbersHaveASignPositionAndOneBlankBehind) {
  startAt(80, true);
  printItem(5.0, PrintSeparator::Semicolon);
  printItem(-2.5, PrintSeparator::Semicolon);
  const int16_t integer = -32768;
  printItem(&integer, ValueType::Integer, PrintSeparator::Semicolon);
  // As a Single this prints .1; widened to a double it would be about 0.10000000149.
  const float single = 0.1f;
  printItem(&single, ValueType::Single, PrintSeparator::EndOfLine);
  EXPECT_EQ(stream(), " 5 -2.5 -32768  .1 \r\n");
}

TEST_F(PrintTest, TheMainRoutinesLines) {
  startAt(80, true);
  for (double k = 1; k <= 3; ++k) printItem(k, PrintSeparator::Semicolon);
  print(" ", PrintSeparator::EndOfLine);
  print("TOPLAM   :", PrintSeparator::Semicolon);
  printItem(6.0, PrintSeparator::EndOfLine);
  EXPECT_EQ(stream(), " 1  2  3  \r\nTOPLAM   : 6 \r\n");
}

TEST_F(PrintTest, AnItemThatDoesNotFitStartsTheNextLine) {
  for (bool redirected : {false, true}) {
    startAt(80, redirected);
    // 1 to 9 take 3 columns each and 10 to 22 take 4, together 27 + 52 = 79. The 4 columns of 23
    // no longer fit in 80, so it opens the second line.
    for (double k = 1; k <= 30; ++k) printItem(k, PrintSeparator::Semicolon);
    std::string first;
    for (int k = 1; k <= 22; ++k) first += numberItem(k);
    std::string second;
    for (int k = 23; k <= 30; ++k) second += numberItem(k);
    if (redirected) {
      EXPECT_EQ(stream(), first + "\r\n" + second);
    } else {
      EXPECT_EQ(platform.row(1), first + " ");
      EXPECT_EQ(platform.trimmedRow(2), second.substr(0, second.size() - 1));
    }
  }
}

TEST_F(PrintTest, AnItemEndingInTheLastColumnThenOneLineBreak) {
  for (bool redirected : {false, true}) {
    startAt(80, redirected);
    print(std::string(77, 'a'), PrintSeparator::Semicolon);
    printItem(7.0, PrintSeparator::Semicolon);  // " 7 " ends exactly in column 80
    EXPECT_EQ(outputColumn(), 81);
    printItem(8.0, PrintSeparator::EndOfLine);
    if (redirected) {
      EXPECT_EQ(stream(), std::string(77, 'a') + " 7 \r\n 8 \r\n");
    } else {
      EXPECT_EQ(platform.trimmedRow(2), " 8");
      EXPECT_EQ(console.cursorRow, 3);
    }
  }
}

// The 80 characters leave the line full, and the end of line then gives a single break: "next"
// stands in row 2, not row 3.
TEST_F(PrintTest, EndOfLineAfterAFullLineGivesNoEmptyLine) {
  startAt(80, false);
  print(std::string(80, 'b'), PrintSeparator::EndOfLine);
  print("next", PrintSeparator::Semicolon);
  EXPECT_EQ(platform.trimmedRow(2), "next");
}

TEST_F(PrintTest, EmptyAndOverlongStrings) {
  startAt(80, true);
  print("", PrintSeparator::Semicolon);
  EXPECT_EQ(stream(), "");
  print("", PrintSeparator::EndOfLine);
  EXPECT_EQ(stream(), "\r\n");
  print(std::string(100, 'c'), PrintSeparator::Semicolon);  // at column 1: no break in front
  print(std::string(90, 'd'), PrintSeparator::Semicolon);   // later: a break in front
  EXPECT_EQ(stream(), "\r\n" + std::string(100, 'c') + "\r\n" + std::string(90, 'd'));

  startAt(80, false);
  print(std::string(100, 'c'), PrintSeparator::Semicolon);
  EXPECT_EQ(platform.row(1), std::string(80, 'c'));
  EXPECT_EQ(platform.trimmedRow(2), std::string(20, 'c'));
}

// Zones are 14 columns wide and start at 1, 15, 29, 43 and 57. In these cases a zone is reached
// only if it fits whole: 57 to 70 fits in 80 columns, 71 to 84 does not.
TEST_F(PrintTest, CommaMovesToTheNextZoneOrEndsTheLine) {
  struct Case {
    int width, itemLength;  // the item starts in column 1
    std::string after;      // what the comma adds on the stream
    int column;             // output column afterwards
  };
  // clang-format off
  const Case cases[] = {
      {80, 0, std::string(14, ' '), 15},   // column 1: a whole zone
      {80, 13, " ", 15},                   // column 14: one blank
      {80, 14, std::string(14, ' '), 29},  // at a zone start: on by a whole zone
      {80, 42, std::string(14, ' '), 57},  // column 43 reaches 57
      {80, 56, "\r\n", 1},                 // column 57: the line ends
      {80, 60, "\r\n", 1},
      {40, 0, std::string(14, ' '), 15},
      {40, 14, "\r\n", 1},                 // at 40 columns only zone 15 is reached
  };
  // clang-format on
  for (const Case& c : cases) {
    startAt(static_cast<uint8_t>(c.width), true);
    print(std::string(static_cast<size_t>(c.itemLength), 'x'), PrintSeparator::Semicolon);
    // The stream still holds the item itself, so its size here separates what the comma adds.
    const size_t before = stream().size();
    print("", PrintSeparator::Comma);
    EXPECT_EQ(stream().substr(before), c.after) << c.width << " wide, item " << c.itemLength;
    EXPECT_EQ(outputColumn(), c.column) << c.width << " wide, item " << c.itemLength;
  }
}

}  // namespace
}  // namespace rangsum::testing
