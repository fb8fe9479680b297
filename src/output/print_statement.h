// The print statement: one item, a number or a counted string, then its
// separator, with the line-fit rule and print zones of 14 columns.
#pragma once

#include <algorithm>

#include "common/types.h"
#include "output/console.h"
#include "output/number_text.h"

namespace rangsum {

inline constexpr int kPrintZoneWidth = 14;

// The line-fit rule: an item of `length` columns that would run past the
// right edge of a line `width` columns wide, `used` of them written,
// starts on a new line, unless the line is still empty (then the screen
// continues it by itself). That is used + length > width && used > 0,
// written as one comparison with a bound that a loop over items of one
// length computes once.
constexpr bool itemStartsNewLine(int used, int length, int width) { return used > std::max(width - length, 0); }

// value points at an int16_t, float, double or CountedString for the type.
void printItem(const void* value, ValueType type, PrintSeparator separator);
inline void printItem(double value, PrintSeparator separator);
void printItem(CountedString text, PrintSeparator separator);

// The integers below this bound print as their sign position and digits
// (writeWholeDoubleText), so a run of them can be printed without a
// conversion per value.
inline constexpr uint64_t kCountingRunLimit = 1000000000000000;  // 10^15

// Prints the values first, first + 1, ..., last, each exactly as
// printItem(double(value), Semicolon) would print it, with every line break
// where the line-fit rule puts it. 0 <= first <= last < kCountingRunLimit.
void printCountingRun(uint64_t first, uint64_t last);

namespace detail {
// The parts of printItem(double) away from the counting path.
void printNumberOnScreen(double value, PrintSeparator separator);
void separate(PrintSeparator separator);
// The digits of the last integer printed to a redirected output.
inline CountingText lastCounted;
}  // namespace detail

// Inline, so that the counting loop's item on a redirected output costs no
// call: the number's text (the same text formatNumber gives) is written
// straight into standard output's buffer, the blank behind it, then the fit
// test on the stream column decides on the line break in front.
inline void printItem(double value, PrintSeparator separator) {
  if (!console.stdoutRedirected) {
    detail::printNumberOnScreen(value, separator);
    return;
  }
  static_assert(kNumberTextSize + 2 <= kStreamItemRoom);
  char* area = streamItemArea();
  const unsigned length = static_cast<unsigned>(writeCountingText(value, area, detail::lastCounted)) + 1;
  area[length - 1] = ' ';
  const int used = console.streamColumn - 1;
  sendStreamItem(area, static_cast<uint16_t>(length),
                 itemStartsNewLine(used, static_cast<int>(length), console.screenWidth));
  if (separator != PrintSeparator::Semicolon) detail::separate(separator);
}

}  // namespace rangsum
