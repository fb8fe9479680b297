#include "platform/windows/console_screen.h"

#include <algorithm>

#include "platform/windows/system_calls.h"
#include "terminal/terminal_glyphs.h"

namespace rangsum {

void ConsoleScreen::attach(HANDLE output, const CONSOLE_SCREEN_BUFFER_INFO& info, const CONSOLE_CURSOR_INFO& cursor) {
  output_ = output;
  window_ = info.srWindow;
  foundCursor_ = cursor;
  shownCursorSize_ = cursor.dwSize;
  shownCursorVisible_ = cursor.bVisible != FALSE;
  shownCursor_ = info.dwCursorPosition;
  for (auto& row : shown_)
    for (auto& cell : row) cell = ShownCell{' ', 7, false};
}

void ConsoleScreen::setWindow(const SMALL_RECT& window) {
  if (window.Left == window_.Left && window.Top == window_.Top && window.Right == window_.Right &&
      window.Bottom == window_.Bottom)
    return;
  window_ = window;
  clearPending_ = true;
}

int ConsoleScreen::visibleRows() const { return std::max(1, std::min<int>(page_.rows(), windowRows())); }
int ConsoleScreen::visibleColumns() const { return std::max(1, std::min<int>(page_.columns(), windowColumns())); }

void ConsoleScreen::setMode(uint8_t columns, uint8_t rows, bool clearWindow) {
  page_.reset(columns, rows);
  if (clearWindow) clearPending_ = true;
}

void ConsoleScreen::putCell(uint8_t row, uint8_t column, uint8_t character, uint8_t attribute) {
  page_.putCell(row, column, character, attribute);
  ++cellsSinceUpdate_;
}

void ConsoleScreen::putRun(uint8_t row, uint8_t column, const uint8_t* text, uint16_t length, uint8_t attribute) {
  page_.putRun(row, column, text, length, attribute);
  cellsSinceUpdate_ += length;
}

void ConsoleScreen::scrollUpLines(uint8_t top, uint8_t bottom, uint8_t fillAttribute, uint16_t count) {
  page_.scrollUpLines(top, bottom, fillAttribute, count);
  cellsSinceUpdate_ += page_.columns();
}

void ConsoleScreen::blankRect(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right, uint8_t attribute) {
  page_.blankRect(top, left, bottom, right, attribute);
  cellsSinceUpdate_ += static_cast<uint32_t>(right - left + 1) * static_cast<uint32_t>(bottom - top + 1);
}

DWORD ConsoleScreen::cursorSize(uint8_t start, uint8_t end) {
  const int lines = std::clamp(end - start + 1, 1, 8);
  return static_cast<DWORD>(lines * 100 / 8);
}

bool ConsoleScreen::pageRowBlank(int row) const {
  const Cell* cells = page_.row(row);
  for (int column = 0; column < page_.columns(); ++column)
    if (cells[column].character != ' ' && cells[column].character != 0) return false;
  return true;
}

bool ConsoleScreen::writeRun(int windowRow, int column, int end, const Cell* cells) {
  CHAR_INFO run[kMaxPageColumns];
  const int length = end - column + 1;
  for (int i = 0; i < length; ++i) {
    const Cell& cell = cells[column - 1 + i];
    run[i].Char.UnicodeChar = static_cast<WCHAR>(glyphCodePoint(cell.character));
    run[i].Attributes = cell.attribute;
    shown_[windowRow - 1][column - 1 + i] = ShownCell{cell.character, cell.attribute, true};
  }
  SMALL_RECT region{static_cast<SHORT>(window_.Left + column - 1), static_cast<SHORT>(window_.Top + windowRow - 1),
                    static_cast<SHORT>(window_.Left + end - 1), static_cast<SHORT>(window_.Top + windowRow - 1)};
  return win::calls.writeOutput(output_, run, COORD{static_cast<SHORT>(length), 1}, COORD{0, 0}, &region) != FALSE;
}

bool ConsoleScreen::update() {
  cellsSinceUpdate_ = 0;
  if (!attached()) return true;
  // The window as the console has it now: a change of its height or a
  // scroll sends no buffer-size event when the buffer is larger than the
  // window (a console's usual scrollback).
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!win::calls.getScreenBufferInfo(output_, &info)) return false;
  setWindow(info.srWindow);
  const int rows = visibleRows();
  const int columns = visibleColumns();
  const int top = std::clamp(page_.cursorRow - rows, 0, page_.rows() - rows);
  if (top != viewTop_) {
    viewTop_ = top;
    clearPending_ = true;
  }
  bool hidden = false;
  auto hideWhileDrawing = [&] {
    if (hidden || !shownCursorVisible_) return true;
    hidden = true;
    const CONSOLE_CURSOR_INFO off{shownCursorSize_, FALSE};
    shownCursorVisible_ = false;
    return win::calls.setCursorInfo(output_, &off) != FALSE;
  };
  if (clearPending_) {
    if (!hideWhileDrawing() || !win::calls.fillOutput(output_, window_, 7)) return false;
    for (auto& row : shown_)
      for (auto& cell : row) cell = ShownCell{' ', 7, true};
    clearPending_ = false;
  }
  for (int row = 1; row <= rows; ++row) {
    const int pageRow = row + viewTop_;
    const Cell* cells = page_.row(pageRow);
    const ShownCell* shown = shown_[row - 1];
    auto needed = [&](int column) {
      return needsDrawing(shown[column - 1], cells[column - 1], page_.touched(pageRow, column));
    };
    int column = 1;
    while (column <= columns) {
      if (!needed(column)) {
        ++column;
        continue;
      }
      // One run from here to the last needed cell of the row, never over a
      // cell that this screen did not draw and the program did not write.
      int end = column;
      for (int next = column + 1; next <= columns; ++next) {
        if (needed(next)) {
          end = next;
        } else if (!shown[next - 1].known) {
          break;
        }
      }
      if (!hideWhileDrawing() || !writeRun(row, column, end, cells)) return false;
      column = end + 1;
    }
  }
  return placeConsoleCursor();
}

bool ConsoleScreen::placeConsoleCursor() {
  const int rows = visibleRows();
  const int row = std::clamp(page_.cursorRow - viewTop_, 1, rows);
  const int column =
      std::clamp<int>(page_.cursorColumn, 1, std::min(windowColumns(), std::max<int>(page_.columns(), 1)));
  // The rows below the cursor's that hold text, down to the text area's end.
  const int lastTextRow = std::min(rows, std::min<int>(textAreaEnd_, page_.rows()) - viewTop_);
  textEndRow_ = row;
  while (textEndRow_ < lastTextRow && !pageRowBlank(textEndRow_ + 1 + viewTop_)) ++textEndRow_;
  const COORD position{static_cast<SHORT>(window_.Left + column - 1), static_cast<SHORT>(window_.Top + row - 1)};
  if (position.X != shownCursor_.X || position.Y != shownCursor_.Y) {
    if (!win::calls.setCursorPosition(output_, position)) return false;
    shownCursor_ = position;
  }
  const bool visible = page_.cursorVisible;
  const DWORD size = visible ? cursorSize(page_.cursorStart, page_.cursorEnd) : shownCursorSize_;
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
  output_ = INVALID_HANDLE_VALUE;
}

}  // namespace rangsum
