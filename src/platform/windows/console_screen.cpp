/*
 * Remembers the window and cursor last given to the console and compares them with what the page
 * wants, so that an update makes calls only for differences. update reads the window first,
 * because setWindow may request a clear that this same update must carry out; blanking, the runs
 * of each row and the cursor follow in that order. Page rows and columns count from 1, and window_
 * turns them into buffer coordinates. The first refused call ends an update with false. Before
 * attach, update and restore report success without touching the console.
 */
#include "platform/windows/console_screen.h"

#include <algorithm>

#include "platform/windows/system_calls.h"
#include "terminal/terminal_glyphs.h"

namespace rangsum {

void ConsoleScreen::attach(HANDLE output, const CONSOLE_SCREEN_BUFFER_INFO& info, const CONSOLE_CURSOR_INFO& cursor) {
  output_ = output;
  window_ = info.srWindow;
  // Needs window_ assigned already, since both counts come from it. Its edges are inclusive: Left
  // 0 and Right 79 make 80 columns.
  setDisplaySize(windowColumns(), windowRows());
  foundCursor_ = cursor;
  shownCursorSize_ = cursor.dwSize;
  shownCursorVisible_ = cursor.bVisible != FALSE;
  shownCursor_ = info.dwCursorPosition;
}

void ConsoleScreen::setWindow(const SMALL_RECT& window) {
  // Every update passes through here, so without this return each one would clear and redraw the
  // whole page.
  if (window.Left == window_.Left && window.Top == window_.Top && window.Right == window_.Right &&
      window.Bottom == window_.Bottom)
    return;
  window_ = window;
  setDisplaySize(windowColumns(), windowRows());
  requestClear();
}

DWORD ConsoleScreen::cursorSize(uint8_t start, uint8_t end) {
  const int lines = std::clamp(end - start + 1, 1, 8);
  return static_cast<DWORD>(lines * 100 / 8);
}

bool ConsoleScreen::writeRun(int windowRow, int column, int end, const Cell* cells) {
  CHAR_INFO run[kMaxPageColumns];
  const int length = end - column + 1;
  for (int i = 0; i < length; ++i) {
    const Cell& cell = cells[column - 1 + i];
    run[i].Char.UnicodeChar = static_cast<WCHAR>(glyphCodePoint(cell.character));
    run[i].Attributes = cell.attribute;
    drawn(windowRow, column + i, cell);
  }
  // Both corners are inclusive: with the window at Left 0 and Top 100, row 3 and columns 5 to 9
  // become Left 4, Right 8 and Top and Bottom 102.
  SMALL_RECT region{static_cast<SHORT>(window_.Left + column - 1), static_cast<SHORT>(window_.Top + windowRow - 1),
                    static_cast<SHORT>(window_.Left + end - 1), static_cast<SHORT>(window_.Top + windowRow - 1)};
  return win::calls.writeOutput(output_, run, COORD{static_cast<SHORT>(length), 1}, COORD{0, 0}, &region) != FALSE;
}

bool ConsoleScreen::update() {
  updateStarts();
  if (!attached()) return true;
  // The window as the console has it now: a change of its height or a
  // scroll sends no buffer-size event when the buffer is larger than the
  // window (a console's usual scrollback).
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!win::calls.getScreenBufferInfo(output_, &info)) return false;
  setWindow(info.srWindow);
  const bool clear = beginUpdate();
  bool hidden = false;
  // Runs before each drawing call but hides at most once, so an update with nothing to draw causes
  // no flicker. Clearing shownCursorVisible_ is what makes placeConsoleCursor show the cursor
  // again.
  auto hideWhileDrawing = [&] {
    if (hidden || !shownCursorVisible_) return true;
    hidden = true;
    const CONSOLE_CURSOR_INFO off{shownCursorSize_, FALSE};
    shownCursorVisible_ = false;
    return win::calls.setCursorInfo(output_, &off) != FALSE;
  };
  if (clear) {
    if (!hideWhileDrawing() || !win::calls.fillOutput(output_, window_, kNormalAttribute)) return false;
    displayCleared(true);  // the window holds blanks of the normal attribute now
  }
  const int rows = visibleRows();
  for (int row = 1; row <= rows; ++row) {
    const Cell* cells = viewRow(row);
    int column = 1, end = 0;
    // One run to the last cell of the row to draw: a write per run.
    while (nextRun(row, column, end, kNoBridgeLimit)) {
      if (!hideWhileDrawing() || !writeRun(row, column, end, cells)) return false;
      column = end + 1;
    }
  }
  return placeConsoleCursor();
}

bool ConsoleScreen::placeConsoleCursor() {
  const CursorPlace place = cursorPlace();
  textEndRow_ = place.textEndRow;
  const COORD position{static_cast<SHORT>(window_.Left + place.column - 1),
                       static_cast<SHORT>(window_.Top + place.row - 1)};
  if (position.X != shownCursor_.X || position.Y != shownCursor_.Y) {
    if (!win::calls.setCursorPosition(output_, position)) return false;
    shownCursor_ = position;
  }
  const bool visible = page().cursorVisible;
  // A hidden cursor keeps its last size, so a change of shape alone makes no call until it is
  // visible.
  const DWORD size = visible ? cursorSize(page().cursorStart, page().cursorEnd) : shownCursorSize_;
  if (visible != shownCursorVisible_ || size != shownCursorSize_) {
    const CONSOLE_CURSOR_INFO info{size, visible ? TRUE : FALSE};
    if (!win::calls.setCursorInfo(output_, &info)) return false;
    shownCursorVisible_ = visible;
    shownCursorSize_ = size;
  }
  return true;
}

bool ConsoleScreen::restore() {
  if (!attached()) return true;
  bool given = update();
  if (given) {
    const int row = shownCursor_.Y - window_.Top + 1;
    const int column = shownCursor_.X - window_.Left + 1;
    // Behind text, or text below: the shell's text starts on the next row.
    if (column > 1 || textEndRow_ > row) {
      // The line feed is written only if the move succeeded. It can scroll when the text ends on
      // the last row, which setting a position cannot.
      given = win::calls.setCursorPosition(
                  output_, COORD{window_.Left, static_cast<SHORT>(window_.Top + textEndRow_ - 1)}) != FALSE &&
              win::calls.writeLineFeed(output_) != FALSE;
    }
  }
  giveBackCursor();
  return given;
}

void ConsoleScreen::giveBackCursor() {
  if (!attached()) return;
  win::calls.setCursorInfo(output_, &foundCursor_);
  // Makes attached() false, so a second restore or giveBackCursor does nothing.
  output_ = INVALID_HANDLE_VALUE;
}

}  // namespace rangsum
