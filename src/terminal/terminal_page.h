// The text page behind a terminal: a character and an attribute per cell,
// the cursor, and which cells the program has written since the page was
// set up. Rows are reached through a row table, so that scrolling a block of
// rows moves entries of the table instead of every cell: a long run of output
// on the screen scrolls about as cheaply as it is written.
#pragma once

#include <cstdint>
#include <cstring>

#include "interface/platform.h"

namespace rangsum {

class TerminalPage {
 public:
  TerminalPage() { reset(kDefaultPageColumns, kDefaultPageRows); }

  // Sets the geometry, blanks every cell with attribute 7 and forgets which
  // cells were written.
  void reset(uint8_t columns, uint8_t rows);

  uint8_t columns() const { return columns_; }
  uint8_t rows() const { return rows_; }
  const Cell& cell(int row, int column) const { return cells_[rowOf_[row - 1]][column - 1]; }
  const Cell* row(int row) const { return cells_[rowOf_[row - 1]]; }
  // Has the program written this cell (or a scroll or blank covered it)?
  bool touched(int row, int column) const {
    const int physical = rowOf_[row - 1];
    return wholeRowTouched_[physical] || touched_[physical][column - 1] != 0;
  }

  // Cells written since the count was last cleared (a scroll counts one
  // row, a blank its cells): a platform paces its updates by it.
  uint32_t cellsWritten() const { return cellsWritten_; }
  void clearCellsWritten() { cellsWritten_ = 0; }

  void putCell(uint8_t row, uint8_t column, uint8_t character, uint8_t attribute);
  void putRun(uint8_t row, uint8_t column, const uint8_t* text, uint16_t length, uint8_t attribute);
  void scrollUp(uint8_t top, uint8_t bottom, uint8_t fillAttribute) { scrollUpLines(top, bottom, fillAttribute, 1); }
  // scrollUp `count` times, in one step: the rows move up by count (all of
  // them out for a count of the block's height or more), the freed rows at
  // the bottom are blank.
  void scrollUpLines(uint8_t top, uint8_t bottom, uint8_t fillAttribute, uint16_t count);
  void blankRect(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right, uint8_t attribute);
  // The cursor: placed, shown with a shape (scan lines first to last), hidden.
  void placeCursor(uint8_t row, uint8_t column) {
    cursorRow = row;
    cursorColumn = column;
  }
  void setCursorShape(uint8_t start, uint8_t end) {
    cursorStart = start;
    cursorEnd = end;
    cursorVisible = true;
  }
  void hideCursor() { cursorVisible = false; }

  uint8_t cursorRow = 1;
  uint8_t cursorColumn = 1;
  bool cursorVisible = true;
  uint8_t cursorStart = 7;
  uint8_t cursorEnd = 7;

 private:
  uint8_t columns_ = kDefaultPageColumns;
  uint8_t rows_ = kDefaultPageRows;
  uint8_t rowOf_[kMaxPageRows];  // page row - 1 -> row of cells_
  Cell cells_[kMaxPageRows][kMaxPageColumns];
  bool wholeRowTouched_[kMaxPageRows];
  // The block of the last scroll (0, 0: none since the reset), whose rows of
  // cells_ are all marked in wholeRowTouched_.
  uint8_t scrolledTop_ = 0, scrolledBottom_ = 0;
  uint8_t touched_[kMaxPageRows][kMaxPageColumns];
  uint32_t cellsWritten_ = 0;
};

// A cell as a display shows it, kept by the one that draws the page there.
struct ShownCell {
  uint8_t character;
  uint8_t attribute;
  bool known;  // false: the display shows something the page's drawer did not draw
};

// Whether a page cell must be drawn: it differs from what the display
// shows, or the display shows something unknown there and the program wrote
// the cell (a cell never written keeps what the display showed before).
inline bool needsDrawing(const ShownCell& shown, const Cell& cell, bool touched) {
  if (!shown.known) return touched;
  return shown.character != cell.character || shown.attribute != cell.attribute;
}

}  // namespace rangsum
