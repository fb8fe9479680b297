// The one interface between the program and the machine it runs on: the text
// display, the keyboard, the standard streams and the process. The program's
// rooms and the terminal model use it; the operating-system rooms under
// src/platform implement it, on halves written once below them (the terminal
// model's PagedDisplay: the page's writes; platform/shared's PlatformCore:
// standard input and the run's end), and nothing else reaches the operating
// system.
//
// Rows and columns are 1-based everywhere, as on the text screen.
#pragma once

#include <cstddef>
#include <cstdint>

#include "interface/keystroke.h"

namespace rangsum {

// The page of a platform that has no display or a display of unknown size:
// the invisible page of a batch run, the page drawn on a terminal that
// reports no size.
inline constexpr uint8_t kDefaultPageColumns = 80;
inline constexpr uint8_t kDefaultPageRows = 25;

// What the display reports about itself at start-up.
struct DisplayState {
  bool textMode = true;     // false: a graphics mode (the first screen operation switches)
  bool monochrome = false;  // monochrome adapter: always 80 columns, other cursor scan lines
  uint8_t columns = kDefaultPageColumns;
  uint8_t rows = kDefaultPageRows;
  uint8_t page = 0;
  uint8_t cursorRow = 1;
  uint8_t cursorColumn = 1;
  uint8_t cursorStart = 7;  // cursor shape in scan lines of the character cell
  uint8_t cursorEnd = 7;
};

// Largest text page the console model uses (80 columns, 50 rows).
inline constexpr int kMaxPageColumns = 80;
inline constexpr int kMaxPageRows = 50;

// The text page for a display of that size: 40 columns on a colour display
// exactly 40 wide, 80 on any other; 25, 43 or 50 rows as found, 25 for any
// other height.
constexpr uint8_t pageColumnsFor(int columns, bool monochrome) { return columns == 40 && !monochrome ? 40 : 80; }
constexpr uint8_t pageRowsFor(int rows) {
  return rows == 25 || rows == 43 || rows == 50 ? static_cast<uint8_t>(rows) : 25;
}

// The attribute of ordinary text and of blank cells: light grey on black (07h).
inline constexpr uint8_t kNormalAttribute = 0x07;

// One cell of a text page: a character and its attribute.
struct Cell {
  uint8_t character = ' ';
  uint8_t attribute = kNormalAttribute;
  bool operator==(const Cell&) const = default;
};

// A run of standard input's bytes (Platform::stdinRun).
struct StdinRun {
  const uint8_t* bytes = nullptr;
  size_t length = 0;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // --- Text display -------------------------------------------------------
  virtual DisplayState queryDisplay() = 0;
  // Switches to a text mode of that geometry; the display is blank afterwards.
  virtual void setTextMode(uint8_t columns, uint8_t rows) = 0;
  // Switches back to the mode found at start. Returns true when that blanked
  // the display; a terminal that was never really switched keeps its text.
  virtual bool restoreDisplayMode(const DisplayState& saved) = 0;
  // The output's text lies in rows 1..lastRow of the page; the rows below
  // hold something else (the key labels). A platform that gives a terminal
  // back below the text looks for its end no further down. Until this is
  // called, every row may hold text.
  virtual void setTextAreaEnd(uint8_t lastRow) { (void)lastRow; }
  // One character with an attribute into one cell; nothing else changes.
  virtual void putCell(uint8_t row, uint8_t column, uint8_t character, uint8_t attribute) = 0;
  // A run of characters into consecutive cells of one row (never past its end).
  virtual void putRun(uint8_t row, uint8_t column, const uint8_t* text, uint16_t length, uint8_t attribute) = 0;
  // Rows top+1..bottom move up one row over the full width; row bottom is
  // blanked with fillAttribute. top == bottom blanks that row.
  virtual void scrollUp(uint8_t top, uint8_t bottom, uint8_t fillAttribute) = 0;
  // scrollUp `count` times; a platform may do it in one step. The caller
  // writes the rows above the bottom row again at once (bottom - top rows),
  // and a terminal shows no update of the block before they are written.
  virtual void scrollUpLines(uint8_t top, uint8_t bottom, uint8_t fillAttribute, uint16_t count) {
    for (uint16_t i = 0; i < count; ++i) scrollUp(top, bottom, fillAttribute);
  }
  // Blanks the rectangle of cells with the attribute.
  virtual void blankRect(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right, uint8_t attribute) = 0;
  virtual void placeCursor(uint8_t row, uint8_t column) = 0;
  // Makes the cursor visible with that shape (scan lines first to last).
  virtual void setCursorShape(uint8_t start, uint8_t end) = 0;
  virtual void hideCursor() = 0;
  virtual void selectPage(uint8_t page) = 0;
  // The console bell.
  virtual void bell() = 0;

  // --- Keyboard -------------------------------------------------------------
  // Waits for the next keystroke and takes it. The display is brought up to
  // date before the wait.
  virtual Keystroke readKey() = 0;
  // Without waiting: is a keystroke ready? It stays ready for readKey.
  virtual bool keyWaiting() = 0;
  // Empties the keyboard's type-ahead.
  virtual void flushKeyboard() = 0;
  // The line editor brackets an entry with these, so that the platform can
  // hand every key to the editor while an entry is open.
  virtual void beginLineEntry() {}
  virtual void endLineEntry() {}
  // Waits about that many milliseconds (the pause of the key wait).
  virtual void pause(unsigned milliseconds) = 0;

  // --- Standard streams -----------------------------------------------------
  // Writes bytes to standard output, all of them. The program gathers its
  // output in a buffer of its own, hands it over in large pieces and
  // empties it before every readKey, pause and exitProcess, and before a
  // readStdinByte that may wait. A failed write loses its bytes; the
  // process's platforms then end the run (exit status 1, the error named on
  // standard error).
  virtual void writeStdout(const uint8_t* bytes, size_t length) = 0;
  // One byte of standard input, 0..255, or -1 when standard input has ended.
  virtual int readStdinByte() = 0;
  // The same without a wait: the next byte when it is there already (of a
  // block read before, or waiting in a pipe), else kStdinByteNotThere. The
  // program flushes its output only before a readStdinByte that may wait.
  static constexpr int kStdinByteNotThere = -2;
  virtual int readStdinByteIfThere() { return kStdinByteNotThere; }
  // The bytes of standard input that are there already and ask for nothing
  // between them (the rest of a block read from a regular file; never a
  // pipe's, which are taken at the pace of typed keys): the next bytes
  // readStdinByte would give, in order, or none. takeStdinRun(count) takes
  // the first count of them, as count readStdinByte calls would; the bytes
  // stay valid until then or until the entry ends. The program takes the
  // bytes it used before it acts on them, so that the offset put back (at
  // the end of the entry, or by a signal) stands behind the last byte used.
  virtual StdinRun stdinRun() { return {}; }
  virtual void takeStdinRun(size_t count) { (void)count; }
  // Is handle 0 (standard input) or 1 (standard output) the terminal the
  // program shows its screen on (the console of the text screen)? A handle
  // that is not counts as redirected.
  virtual bool isTerminal(int handle) = 0;

  // --- Process and system ---------------------------------------------------
  // The value of an environment entry NAME=value, exactly that name; null
  // when there is none.
  virtual const char* environmentValue(const char* name) = 0;
  // The run is ending because standard input ended in the middle of an
  // entry. The process's platform names that on standard error at exit,
  // after the terminal is restored; standard output is not touched.
  virtual void noteStdinEndedInEntry() {}
  // The status the process is about to end with, told before the last
  // flush of standard output: a write that fails in that flush ends the run
  // with it (an error's 255 stays 255; a success becomes 1).
  virtual void noteExitStatus(int code) { (void)code; }
  // Restores the terminal and ends the process.
  [[noreturn]] virtual void exitProcess(int code) = 0;
};

}  // namespace rangsum
