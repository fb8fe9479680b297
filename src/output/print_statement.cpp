// The print statement: item text, the line-fit rule, the separator.
#include "output/print_statement.h"

#include <cstring>

#include "output/console.h"
#include "output/number_text.h"

namespace rangsum {
namespace {

// The line-fit rule at the output column.
void ensureRoom(int length) {
  if (itemStartsNewLine(outputColumn() - 1, length, console.screenWidth)) newLine();
}

}  // namespace

void detail::separate(PrintSeparator separator) {
  // clang-format off
  switch (separator) {
    case PrintSeparator::Semicolon:
      break;
    case PrintSeparator::EndOfLine:
      newLine();
      break;
    case PrintSeparator::Comma: {
      const int used = outputColumn() - 1;
      const int blanks = kPrintZoneWidth - used % kPrintZoneWidth;
      if (used + blanks + kPrintZoneWidth <= console.screenWidth) {
        writeSpaces(static_cast<int16_t>(blanks));
      } else if (used > 0) {
        newLine();
      }
      break;
    }
  }
  // clang-format on
}

namespace {

void writeItem(const uint8_t* text, uint16_t length, PrintSeparator separator) {
  ensureRoom(length);
  writeText(text, length);
  detail::separate(separator);
}

// A number's text and the blank behind it, which counts for the fit test.
// The whole text area is copied, a fixed size, then the blank put over its
// end; a number's text holds no control codes.
void writeNumber(NumberText number, PrintSeparator separator) {
  uint8_t item[kNumberTextSize];
  std::memcpy(item, number.text, kNumberTextSize);
  item[number.length] = ' ';
  const uint16_t length = static_cast<uint16_t>(number.length + 1);
  ensureRoom(length);
  writePlainText(item, length);
  detail::separate(separator);
}

}  // namespace

void detail::printNumberOnScreen(double value, PrintSeparator separator) {
  writeNumber(formatNumber(value), separator);
}

void printItem(const void* value, ValueType type, PrintSeparator separator) {
  if (type == ValueType::String) {
    const CountedString& text = *static_cast<const CountedString*>(value);
    writeItem(text.text, text.length, separator);
  } else {
    writeNumber(formatNumber(value, type), separator);
  }
}

void printItem(CountedString text, PrintSeparator separator) { writeItem(text.text, text.length, separator); }

// --- The counting run ----------------------------------------------------------
//
// Why the text is the one that printItem(double(v), Semicolon) writes for
// each v:
//
// 1. The item. v is an integer with 0 <= v < 10^15, so its text is the
//    blank of the sign position and v's decimal digits (the shortcut proven
//    at writeDoubleText), and the item adds one blank. With v = 10q + d,
//    0 <= d <= 9, the digits are those of q followed by d, or d alone for
//    q = 0. So the ten values of one decade share the item length
//    L = 3 + digits(q) (3 for q = 0) and the text " <q>" in front, and
//    differ only in the digit before the blank; L <= 17 (q < 10^14).
// 2. The line break. printItem breaks in front of an item when
//    used + L > W and used > 0, used being the output column - 1 and W the
//    screen width. Here W >= 40 > 17 >= L, so used + L > W already means
//    used > W - L > 0: one comparison with the decade's bound W - L
//    decides (itemStartsNewLine, told that L <= W). The break is decided
//    before the item is written, from L, and writes CR LF into the stream
//    (on the screen: one new line); after it used is 0.
// 3. The column. The stream's column counts modulo 256 and can start at any
//    value; used runs from streamColumn - 1 (-1 for a column 0) as int.
//    After the first item used is at most max(W, L) <= 80, so no wrap
//    happens inside the run, and streamColumn = used + 1 afterwards is
//    what the per-item modular counting gives. On the screen the column is
//    1 to W + 1; W + 1 (the pending position) makes the first item break,
//    and a break from there is one new line, as newLine() makes it. A line's
//    text goes into its row in one piece, starting at the output column
//    (writeBrokenLines): the cells writeText gives for the items one by one.
namespace {

// Room for one decade: ten items of at most 17 bytes, each with a line break
// in front, and the 16-byte store of the last item's text.
constexpr int kDecadeBytes = 10 * (17 + 2) + 16;

// Where the items go: a block at a time, line breaks as CR LF. The stream
// writes its text in place in standard output's buffer. The screen's text
// collects in a block of many lines, with the places of its line breaks,
// which the screen puts into the page whole rows at a time.
struct StreamItems {
  static constexpr int kRoom = kStreamBlockRoom;
  char* block() { return streamBlockArea(); }
  char* lineBreak(char* start, char* p) {
    (void)start;
    p[0] = '\r';
    p[1] = '\n';
    return p + 2;
  }
  void done(char* start, char* end) { keepStreamBlock(static_cast<size_t>(end - start)); }
};

struct ScreenItems {
  static constexpr int kRoom = 16384;
  // Every line holds an item of 3 bytes at least, and its CR LF.
  static constexpr int kMostBreaks = kRoom / 5 + 1;
  char lines[kRoom];
  uint16_t breaks[kMostBreaks];
  size_t breakCount = 0;
  char* block() { return lines; }
  char* lineBreak(char* start, char* p) {
    breaks[breakCount++] = static_cast<uint16_t>(p - start);
    p[0] = '\r';
    p[1] = '\n';
    return p + 2;
  }
  void done(char* start, char* end) {
    writeBrokenLines(start, static_cast<size_t>(end - start), breaks, breakCount);
    breakCount = 0;
  }
};

// The values 10q + from to 10q + to, one decade of the count or a part of it.
struct Decade {
  uint64_t q;
  unsigned from, to;
};

// The line being filled: the columns used of its width.
struct Line {
  int used;
  int width;
};

// The items of the decade at p, in the block that starts at start, with
// line breaks; returns the end of what was written. Bytes from there up to
// 16 further may have been written over too.
template <class Items>
inline char* writeDecade(Items& items, char* start, char* p, Line& line, Decade decade) {
  // " <q>" and room behind it for writeWholeDigits and the 16-byte store.
  char front[1 + 16 + 8 + 7];
  front[0] = ' ';
  const int digits = decade.q == 0 ? 0 : detail::writeWholeDigits(front + 1, decade.q);
  const int length = digits + 3;
  // At most 18 columns on a line of 40 or 80: the fit test's bound is
  // width - length, one comparison per item.
  if (length > line.width) __builtin_unreachable();
  for (unsigned d = decade.from; d <= decade.to; ++d) {
    if (itemStartsNewLine(line.used, length, line.width)) {
      p = items.lineBreak(start, p);
      line.used = 0;
    }
    std::memcpy(p, front, 16);
    const uint16_t tail = static_cast<uint16_t>(('0' + d) | (' ' << 8));
    std::memcpy(p + length - 2, &tail, 2);
    p += length;
    line.used += length;
  }
  return p;
}

// Writes the items of the values from `value` to `last` a block at a time
// and returns the columns used of the last line.
template <class Items>
int writeCountingItems(Items& items, uint64_t value, uint64_t last, Line line) {
  for (;;) {
    char* const start = items.block();
    char* p = start;
    char* const full = start + Items::kRoom - kDecadeBytes;
    while (p <= full) {
      const uint64_t q = value / 10;
      const unsigned from = static_cast<unsigned>(value - q * 10);
      const bool lastDecade = q == last / 10;
      const unsigned to = lastDecade ? static_cast<unsigned>(last - q * 10) : 9;
      p = writeDecade(items, start, p, line, Decade{q, from, to});
      if (lastDecade) {
        items.done(start, p);
        return line.used;
      }
      value = q * 10 + 10;
    }
    items.done(start, p);
  }
}

}  // namespace

void printCountingRun(uint64_t first, uint64_t last) {
  const int width = console.screenWidth;
  if (console.stdoutRedirected) {
    StreamItems items;
    const int used = writeCountingItems(items, first, last, Line{console.streamColumn - 1, width});
    console.streamColumn = static_cast<uint8_t>(used + 1);
  } else {
    ScreenItems items;
    writeCountingItems(items, first, last, Line{console.cursorColumn - 1, width});
  }
}

}  // namespace rangsum
