// A test program of the frame and the screen device, run in a real terminal
// by the end-to-end tests: it writes through the screen device what the main
// routine's output exercises (a cleared screen, text, a wrapped line,
// scrolling, the key-label line) and then echoes keys until 'q'.
//
//   screen_demo            the demo described below
//   screen_demo count N    the values 1..N on the running output line
//
// Keys in the echo loop: every key shows as "cc:ss" (character and scan code
// in hex); 'q' ends the run in order, 'e' raises an "Overflow" error (error
// line and key wait), Ctrl-C and Ctrl-Break take the break path.
//
// The end-to-end test runs the same routine on the in-memory platform and
// compares the pages.
#include "testing/screen_demo.h"

#include <cstring>

#include "frame/frame.h"
#include "output/console.h"

namespace rangsum::demo {

int countLimit = 0;

namespace {

void text(const char* s) { writeText(reinterpret_cast<const uint8_t*>(s), static_cast<uint16_t>(std::strlen(s))); }

void number(long value) {
  char digits[24];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  char out[26];
  int k = 0;
  out[k++] = ' ';
  while (n > 0) out[k++] = digits[--n];
  out[k++] = ' ';
  out[k] = '\0';
  // The print statement's line-fit rule: a value that does not fit starts a new line.
  if (console.cursorColumn + k - 1 > console.screenWidth) newLine();
  text(out);
}

void hex(uint8_t value) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  char out[3] = {kDigits[value >> 4], kDigits[value & 15], '\0'};
  text(out);
}

void count() {
  clearScreen();
  for (long i = 1; i <= countLimit; ++i) number(i);
  newLine();
  text("TOPLAM   :");
  number(static_cast<long>(countLimit) * (countLimit + 1) / 2);
  newLine();
}

void screen() {
  enterCallSite(0x0042);
  clearScreen();
  text("SCREEN DEMO ");
  number(console.screenWidth);
  text("x");
  number(console.screenRows);
  newLine();
  // Glyphs of the PC character set: a smiley, shades, a block, e acute.
  const uint8_t glyphs[] = {'[', 0x01, 0xB0, 0xB1, 0xDB, 0x82, 0x7F, ']'};
  writeText(glyphs, sizeof glyphs);
  newLine();
  // A line longer than the screen wraps onto the next row.
  for (int i = 0; i < console.screenWidth + 12; ++i) writeChar(static_cast<uint8_t>('a' + i % 26));
  newLine();
  // Enough lines to scroll the print area a few times.
  for (int line = 1; line <= console.screenRows + 2; ++line) {
    text("line");
    number(line);
    newLine();
  }
  console.keyLabelsShown = true;
  refreshKeyLine();
  text("keys:");
  platform().beginLineEntry();
  for (;;) {
    showCursor(CursorShape::Normal);
    const Keystroke key = platform().readKey();
    hideCursor();
    if (key.character == 'q') break;
    if (key.character == 'e') {
      platform().endLineEntry();
      raiseRuntimeError(error::kOverflow);
    }
    if (key.character == 3 || (key.character == 0 && key.scanCode == 0)) breakExit();  // Ctrl-C, Ctrl-Break
    text(" ");
    hex(key.character);
    text(":");
    hex(key.scanCode);
  }
  platform().endLineEntry();
}

}  // namespace

void routine() {
  setModuleName("DEMO    ");
  if (countLimit > 0) {
    count();
  } else {
    screen();
  }
  programEnd();
}

}  // namespace rangsum::demo
