// The screen output device.
//
// On the screen, characters go into the cells of the text page at the output
// position (cursorRow, cursorColumn). cursorColumn = screenWidth + 1 is the
// pending position: the last column has been written and the move to the next
// line waits for the next printable character or new line. Rows printAreaTop
// to printAreaBottom scroll; keyLineRow keeps the key labels.
//
// With standard output redirected, writeChar sends bytes instead and counts
// streamColumn; every line break leaves as CR LF.
#include "output/console.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace rangsum {

ConsoleState console;
Platform* detail::platformInUse = nullptr;
StdoutBuffer detail::stdoutBuffer;

namespace {

// The control codes that the screen and the stream act on.
constexpr uint8_t kBell = 7;
constexpr uint8_t kTab = 9;
constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kHome = 11;      // VT: to the print area's first row, column 1
constexpr uint8_t kFormFeed = 12;  // clears the screen
constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kCursorRight = 28;
constexpr uint8_t kCursorLeft = 29;
constexpr uint8_t kCursorUp = 30;
constexpr uint8_t kCursorDown = 31;

// Cursor scan lines (first, last) for colour and monochrome displays.
struct Shape {
  uint8_t start, end;
};
constexpr Shape kNormalShape[2] = {{7, 7}, {12, 12}};
constexpr Shape kInsertShape[2] = {{4, 7}, {4, 12}};

// The display's cursor column for the output position: the pending position
// shows in the last column.
uint8_t visibleColumn() { return std::min(console.cursorColumn, console.screenWidth); }

void placeHiddenCursor() { platform().placeCursor(console.cursorRow, visibleColumn()); }

void scrollPrintArea() {
  if (console.printAreaTop == console.printAreaBottom) {
    platform().blankRect(console.printAreaTop, 1, console.printAreaTop, console.screenWidth, kNormalAttribute);
  } else {
    platform().scrollUp(console.printAreaTop, console.printAreaBottom, kNormalAttribute);
  }
}

// Once in the program's life, before the first character reaches the screen:
// the pending mode switch, the pending scroll, and the cursor hidden.
void firstScreenOperation() {
  if (console.screenInUse) return;
  console.screenInUse = true;
  if (console.pendingModeSwitch) platform().setTextMode(console.screenWidth, console.screenRows);
  if (console.pendingScroll) scrollPrintArea();
  platform().hideCursor();
}

void screenNewLine() {
  console.cursorColumn = 1;
  if (console.cursorRow == console.keyLineRow) console.cursorRow = console.printAreaBottom;
  if (console.cursorRow == console.printAreaBottom) {
    scrollPrintArea();
  } else {
    ++console.cursorRow;
  }
}

void screenPrintable(uint8_t c) {
  if (console.cursorColumn > console.screenWidth) screenNewLine();
  platform().putCell(console.cursorRow, console.cursorColumn, c, kNormalAttribute);
  ++console.cursorColumn;
}

bool insidePrintArea() {
  return console.cursorRow >= console.printAreaTop && console.cursorRow <= console.printAreaBottom;
}

// The control characters that act on the screen (BEL, TAB, LF, VT, FF, CR
// and the four cursor moves 28-31) act, and the function returns true; every
// other code is printed. The one list of the screen's control codes.
bool screenAct(uint8_t c) {
  // clang-format off
  switch (c) {
    case kBell:
      platform().bell();
      break;
    case kTab:
      do screenPrintable(' ');
      while ((console.cursorColumn - 1) % kTabStop != 0);
      break;
    case kLineFeed:
    case kCarriageReturn:
      screenNewLine();
      break;
    case kHome:
      console.cursorRow = console.printAreaTop;
      console.cursorColumn = 1;
      break;
    case kFormFeed:
      clearScreen();
      break;
    case kCursorRight:
      if (console.cursorColumn < console.screenWidth) {
        ++console.cursorColumn;
      } else if (insidePrintArea() && console.cursorRow != console.printAreaBottom) {
        ++console.cursorRow;
        console.cursorColumn = 1;
      }
      break;
    case kCursorLeft:
      if (console.cursorColumn > 1) {
        --console.cursorColumn;
      } else if (insidePrintArea() && console.cursorRow != console.printAreaTop) {
        --console.cursorRow;
        console.cursorColumn = console.screenWidth;
      }
      break;
    case kCursorUp:
      if (insidePrintArea() && console.cursorRow != console.printAreaTop) --console.cursorRow;
      break;
    case kCursorDown:
      if (insidePrintArea() && console.cursorRow != console.printAreaBottom) ++console.cursorRow;
      break;
    default:
      screenPrintable(c);
      return false;
  }
  // clang-format on
  return true;
}

void screenCharacter(uint8_t c) {
  firstScreenOperation();
  screenAct(c);
  placeHiddenCursor();
}

// Codes that the stream path treats specially (TAB, LF, VT, FF, CR).
bool streamControl(uint8_t c) { return c >= kTab && c <= kCarriageReturn; }

// The stream path: one byte per character, CR LF for either line break.
void streamCharacter(uint8_t c) {
  if (!streamControl(c)) {
    writeStdoutByte(c);
    ++console.streamColumn;
    return;
  }
  // clang-format off
  switch (c) {
    case kLineFeed:
    case kCarriageReturn:
      writeStdoutByte(kCarriageReturn);
      writeStdoutByte(kLineFeed);
      console.streamColumn = 1;
      break;
    case kHome:
    case kFormFeed:
      writeStdoutByte(c);
      console.streamColumn = 1;
      break;
    case kTab:
      writeStdoutByte(kTab);
      console.streamColumn = static_cast<uint8_t>(((console.streamColumn - 1) / kTabStop + 1) * kTabStop + 1);
      break;
  }
  // clang-format on
}

}  // namespace

void initConsole(Platform& platform) {
  detail::platformInUse = &platform;
  detail::stdoutBuffer.discard();
  // A handle that is not the console is redirected.
  const bool stdoutRedirected = !platform.isTerminal(1);
  const bool stdinRedirected = !platform.isTerminal(0);
  const DisplayState found = platform.queryDisplay();
  console = ConsoleState{};
  console.stdoutRedirected = stdoutRedirected;
  console.stdinRedirected = stdinRedirected;
  console.monochrome = found.monochrome;
  console.screenWidth = pageColumnsFor(found.columns, found.monochrome);
  console.screenRows = pageRowsFor(found.rows);
  if (!found.textMode || found.columns != console.screenWidth || found.rows != console.screenRows) {
    console.pendingModeSwitch = true;
    console.cursorRow = 1;
    console.cursorColumn = 1;
  } else {
    console.cursorRow = std::clamp<uint8_t>(found.cursorRow, 1, console.screenRows);
    console.cursorColumn = std::clamp<uint8_t>(found.cursorColumn, 1, console.screenWidth);
  }
  if (console.cursorRow == console.screenRows) {
    --console.cursorRow;
    console.pendingScroll = true;
  }
  console.printAreaTop = 1;
  console.printAreaBottom = static_cast<uint8_t>(console.screenRows - 1);
  console.keyLineRow = console.screenRows;
  platform.setTextAreaEnd(console.printAreaBottom);
  console.saved = found;
  if (found.cursorStart > found.cursorEnd) {
    const Shape normal = kNormalShape[found.monochrome ? 1 : 0];
    console.saved.cursorStart = normal.start;
    console.saved.cursorEnd = normal.end;
  }
}

Keystroke readKey() {
  flushStdout();
  return platform().readKey();
}

void pause(unsigned milliseconds) {
  flushStdout();
  platform().pause(milliseconds);
}

void exitProcess(int code) {
  platform().noteExitStatus(code);
  flushStdout();
  platform().exitProcess(code);
  std::abort();  // a platform's exit never returns
}

void writeChar(uint8_t c) {
  if (console.stdoutRedirected) {
    streamCharacter(c);
  } else {
    screenCharacter(c);
  }
}

void writeCharToScreen(uint8_t c) { screenCharacter(c); }

void writeText(const uint8_t* text, uint16_t length) {
  uint16_t i = 0;
  if (console.stdoutRedirected) {
    // Runs without the stream's control codes go out in one piece.
    while (i < length) {
      uint16_t run = 0;
      while (i + run < length && !streamControl(text[i + run])) ++run;
      if (run > 0) {
        writeStdout(text + i, run);
        console.streamColumn = static_cast<uint8_t>(console.streamColumn + run);
        i = static_cast<uint16_t>(i + run);
      } else {
        streamCharacter(text[i++]);
      }
    }
    return;
  }
  if (length == 0) return;
  firstScreenOperation();
  // Runs of codes 32 and up that fit into the rest of the row go into the
  // cells in one operation; control codes and the right edge go one by one.
  while (i < length) {
    if (text[i] >= 32 && console.cursorColumn <= console.screenWidth) {
      uint16_t room = static_cast<uint16_t>(console.screenWidth - console.cursorColumn + 1);
      uint16_t run = 0;
      while (run < room && i + run < length && text[i + run] >= 32) ++run;
      platform().putRun(console.cursorRow, console.cursorColumn, text + i, run, kNormalAttribute);
      console.cursorColumn = static_cast<uint8_t>(console.cursorColumn + run);
      i = static_cast<uint16_t>(i + run);
    } else if (screenAct(text[i++])) {
      placeHiddenCursor();
    }
  }
  placeHiddenCursor();
}

void writePlainText(const uint8_t* text, uint16_t length) {
  if (console.stdoutRedirected) {
    writeStdout(text, length);
    console.streamColumn = static_cast<uint8_t>(console.streamColumn + length);
  } else {
    writeText(text, length);
  }
}

void sendStreamItemOnNewLine(char* area, uint16_t length) {
  // The line break goes in front: the item moves up by its two bytes.
  std::memmove(area + 2, area, length);
  area[0] = 13;
  area[1] = 10;
  detail::stdoutBuffer.keep(length + 2u);
  console.streamColumn = static_cast<uint8_t>(1 + length);
}

void writeBrokenLines(const char* text, size_t length, const uint16_t* breaks, size_t breakCount) {
  firstScreenOperation();
  const size_t height = size_t{console.printAreaBottom} - console.printAreaTop + 1;
  size_t start = 0;  // of the current line
  for (size_t n = 0;; ++n) {
    // From the bottom of a print area of several rows, each line break
    // scrolls. A line followed by `height` or more line breaks is scrolled
    // out of the area before the text ends, so nothing of it is seen: such
    // lines are passed over, and their line breaks become one scroll of
    // that many lines. (Once at the bottom the output stays there.)
    if (console.cursorRow == console.printAreaBottom && height > 1 && breakCount - n >= height) {
      size_t skipped = breakCount - n - height + 1;
      n += skipped;
      start = breaks[n - 1] + 2u;
      for (; skipped > 0; skipped -= std::min<size_t>(skipped, 0xFFFF)) {
        platform().scrollUpLines(console.printAreaTop, console.printAreaBottom, kNormalAttribute,
                                 static_cast<uint16_t>(std::min<size_t>(skipped, 0xFFFF)));
      }
      console.cursorColumn = 1;
    }
    const size_t end = n < breakCount ? breaks[n] : length;
    if (end > start) {
      platform().putRun(console.cursorRow, console.cursorColumn, reinterpret_cast<const uint8_t*>(text + start),
                        static_cast<uint16_t>(end - start), kNormalAttribute);
      console.cursorColumn = static_cast<uint8_t>(console.cursorColumn + (end - start));
    }
    if (n == breakCount) break;
    screenNewLine();
    start = end + 2;
  }
  placeHiddenCursor();
}

void writeSpaces(int16_t n) {
  while (n > 0) {
    uint16_t chunk = static_cast<uint16_t>(std::min<int>(n, sizeof kBlanks));
    writeText(kBlanks, chunk);
    n = static_cast<int16_t>(n - chunk);
  }
}

void newLine() { writeChar(13); }

void clearScreen() {
  firstScreenOperation();
  platform().blankRect(console.printAreaTop, 1, console.printAreaBottom, console.screenWidth, kNormalAttribute);
  refreshKeyLine();
  console.cursorRow = console.printAreaTop;
  console.cursorColumn = 1;
  placeHiddenCursor();
}

void refreshKeyLine() {
  firstScreenOperation();
  if (!console.keyLabelsShown) {
    platform().blankRect(console.keyLineRow, 1, console.keyLineRow, console.screenWidth, kNormalAttribute);
    return;
  }
  uint8_t label[kKeyLabelWidth];
  for (int k = 1; k <= console.screenWidth / kKeyLabelWidth; ++k) {
    std::memset(label, ' ', sizeof label);
    if (k < 10) {
      label[0] = static_cast<uint8_t>('0' + k);
    } else {
      label[0] = static_cast<uint8_t>('0' + k / 10);
      label[1] = static_cast<uint8_t>('0' + k % 10);
    }
    platform().putRun(console.keyLineRow, static_cast<uint8_t>((k - 1) * kKeyLabelWidth + 1), label, kKeyLabelWidth,
                      kNormalAttribute);
  }
}

void showCursor(CursorShape shape) {
  const Shape& scanLines = (shape == CursorShape::Insert ? kInsertShape : kNormalShape)[console.monochrome ? 1 : 0];
  placeHiddenCursor();
  platform().setCursorShape(scanLines.start, scanLines.end);
}

void hideCursor() {
  placeHiddenCursor();
  platform().hideCursor();
}

void setScreenPosition(uint8_t row, uint8_t column) {
  console.cursorRow = row;
  console.cursorColumn = column;
  placeHiddenCursor();
}

void consoleBell() {
  if (console.stdoutRedirected) {
    writeStdoutByte(7);
  } else {
    platform().bell();
  }
}

void restoreConsole() {
  if (!console.screenInUse) return;
  if (console.pendingModeSwitch && platform().restoreDisplayMode(console.saved)) {
    console.cursorRow = console.printAreaTop;
    console.cursorColumn = 1;
    refreshKeyLine();
  }
  platform().selectPage(console.saved.page);
  if (console.keyLabelsShown) {
    console.keyLabelsShown = false;
    refreshKeyLine();
  }
  placeHiddenCursor();
  platform().setCursorShape(console.saved.cursorStart, console.saved.cursorEnd);
}

void teletypeWrite(uint8_t c) {
  firstScreenOperation();
  const uint8_t width = console.screenWidth;
  const uint8_t lastRow = console.screenRows;
  auto lineFeed = [&] {
    if (console.cursorRow >= lastRow) {
      platform().scrollUp(1, lastRow, kNormalAttribute);
      console.cursorRow = lastRow;
    } else {
      ++console.cursorRow;
    }
  };
  // clang-format off
  switch (c) {
    case kBell:
      platform().bell();
      break;
    case kCarriageReturn:
      console.cursorColumn = 1;
      break;
    case kLineFeed:
      lineFeed();
      break;
    default:
      if (console.cursorColumn > width) {
        console.cursorColumn = 1;
        lineFeed();
      }
      platform().putCell(console.cursorRow, console.cursorColumn, c, kNormalAttribute);
      ++console.cursorColumn;
      break;
  }
  // clang-format on
  placeHiddenCursor();
}

}  // namespace rangsum
