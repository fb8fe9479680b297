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
#include "terminal/page_view.h"

namespace rangsum {

// The console's cursor where the console reports none: a visible underline
// of a quarter of the cell.
inline constexpr CONSOLE_CURSOR_INFO kDefaultConsoleCursor{25, TRUE};

// The page and its view on the console's window (which cells it shows, the
// runs to draw, the cursor's place) are the PageView's; the screen only
// writes the runs and places the cursor.
class ConsoleScreen : public PageView {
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
  bool writeRun(int windowRow, int column, int end, const Cell* cells);
  bool placeConsoleCursor();

  HANDLE output_ = INVALID_HANDLE_VALUE;
  SMALL_RECT window_{0, 0, 79, 24};
  CONSOLE_CURSOR_INFO foundCursor_ = kDefaultConsoleCursor;
  // The console's cursor as the updates left it.
  COORD shownCursor_{-1, -1};
  DWORD shownCursorSize_ = 0;
  bool shownCursorVisible_ = true;
  int textEndRow_ = 1;  // the last window row of the text the cursor stands in
};

}  // namespace rangsum
