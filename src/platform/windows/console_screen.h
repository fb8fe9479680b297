// The text page on a Windows console: the page is kept in memory (the video
// memory of the program), and each update writes the cells that differ from
// what the console shows, in runs along each row, with WriteConsoleOutputW
// (glyphs by the code page 437 table of the terminal platform). The page
// stands at the top left of the console's window; a window with fewer rows
// shows the page from its top down to the cursor's row at least, as on a
// terminal. The cursor is placed with SetConsoleCursorPosition and shaped
// with SetConsoleCursorInfo (the scan lines as a cursor size), hidden while
// a row is written. No allocation: every buffer is a fixed array.
#pragma once

#include <windows.h>

#include <cstdint>

#include "interface/platform.h"
#include "terminal/terminal_page.h"

namespace rangsum {

class ConsoleScreen {
 public:
  // The console output to draw on, and its window as found at start; the
  // cursor info found there is put back by restore.
  void attach(HANDLE output, const CONSOLE_SCREEN_BUFFER_INFO& info, const CONSOLE_CURSOR_INFO& cursor);
  bool attached() const { return output_ != INVALID_HANDLE_VALUE; }

  // The window as the console reports it now; a change of its size or
  // place blanks it and draws the whole page at the next update.
  void setWindow(const SMALL_RECT& window);
  int windowColumns() const { return window_.Right - window_.Left + 1; }
  int windowRows() const { return window_.Bottom - window_.Top + 1; }

  // --- The page (the display services of the platform) ---------------------
  const TerminalPage& page() const { return page_; }
  // The page gets the geometry and is blank. With clearWindow (a mode
  // switch) the window is blanked at the next update; without, what the
  // console shows stays until cells are written over it.
  void setMode(uint8_t columns, uint8_t rows, bool clearWindow);
  // The output's text lies in rows 1..lastRow of the page (the rows below
  // hold the key labels): the restore at the end looks for its end no further down.
  void setTextAreaEnd(uint8_t lastRow) { textAreaEnd_ = lastRow; }
  void putCell(uint8_t row, uint8_t column, uint8_t character, uint8_t attribute);
  void putRun(uint8_t row, uint8_t column, const uint8_t* text, uint16_t length, uint8_t attribute);
  void scrollUpLines(uint8_t top, uint8_t bottom, uint8_t fillAttribute, uint16_t count);
  void blankRect(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right, uint8_t attribute);
  void placeCursor(uint8_t row, uint8_t column) { page_.placeCursor(row, column); }
  void setCursorShape(uint8_t start, uint8_t end) { page_.setCursorShape(start, end); }
  void hideCursor() { page_.hideCursor(); }
  // Cells written since the last update (for the pacing of updates).
  uint32_t cellsSinceUpdate() const { return cellsSinceUpdate_; }

  // Brings the console up to date, on the window the console has now. False
  // when the console refused a call (it has gone away).
  bool update();
  // The last update, then the console restored: the cursor at the start
  // of the row below the text it stands in (as on a terminal), with the
  // size and visibility found at start. False when a call of it failed.
  bool restore();
  // Only the cursor info found at start put back (a console that refused
  // the last update).
  void giveBackCursor();

  // The cursor size (percent of the cell) for a cursor of scan lines
  // start..end in a cell of 8 scan lines.
  static DWORD cursorSize(uint8_t start, uint8_t end);

 private:
  int visibleRows() const;
  int visibleColumns() const;
  bool pageRowBlank(int row) const;
  bool writeRun(int windowRow, int column, int end, const Cell* cells);
  bool placeConsoleCursor();

  HANDLE output_ = INVALID_HANDLE_VALUE;
  SMALL_RECT window_{0, 0, 79, 24};
  CONSOLE_CURSOR_INFO foundCursor_{25, TRUE};
  TerminalPage page_;
  ShownCell shown_[kMaxPageRows][kMaxPageColumns];  // window rows x columns in view
  int viewTop_ = 0;                                 // page rows above the window's first row
  bool clearPending_ = false;
  uint32_t cellsSinceUpdate_ = 0;
  // The console's cursor as the updates left it.
  COORD shownCursor_{-1, -1};
  DWORD shownCursorSize_ = 0;
  bool shownCursorVisible_ = true;
  int textAreaEnd_ = 255;  // page rows; beyond the last: every row
  int textEndRow_ = 1;     // the last window row of the text the cursor stands in
};

}  // namespace rangsum
