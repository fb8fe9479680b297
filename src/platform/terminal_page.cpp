/*
 * Keeps a text page as character and attribute cells and marks what was written. Rows and columns
 * come in 1-based; rowOf_ turns a screen row into the physical row holding its cells, so a scroll
 * rotates that map instead of copying text. Touched marks go by physical row and so travel with
 * the cells.
 */
#include "platform/terminal_page.h"

#include <algorithm>

namespace rangsum {

void TerminalPage::reset(uint8_t columns, uint8_t rows) {
  columns_ = std::min<uint8_t>(columns, kMaxPageColumns);
  rows_ = std::min<uint8_t>(rows, kMaxPageRows);
  // Covers the full capacity, not just rows_, so nothing stale is left from a larger page.
  for (int r = 0; r < kMaxPageRows; ++r) {
    rowOf_[r] = static_cast<uint8_t>(r);
    wholeRowTouched_[r] = false;
    for (auto& cell : cells_[r]) cell = Cell{};
  }
  std::memset(touched_, 0, sizeof touched_);
  cursorRow = 1;
  cursorColumn = 1;
}

void TerminalPage::putCell(uint8_t row, uint8_t column, uint8_t character, uint8_t attribute) {
  if (row < 1 || row > rows_ || column < 1 || column > columns_) return;
  const int physical = rowOf_[row - 1];
  cells_[physical][column - 1] = Cell{character, attribute};
  touched_[physical][column - 1] = 1;
}

void TerminalPage::putRun(uint8_t row, uint8_t column, const uint8_t* text, uint16_t length,
                          uint8_t attribute) {
  if (row < 1 || row > rows_ || column < 1 || column > columns_) return;
  const int physical = rowOf_[row - 1];
  // Cut at the right edge, without wrapping: from column 78 of 80, a length of 10 writes 3 cells.
  const int count = std::min<int>(length, columns_ - column + 1);
  Cell* cells = &cells_[physical][column - 1];
  for (int i = 0; i < count; ++i) cells[i] = Cell{text[i], attribute};
  std::memset(&touched_[physical][column - 1], 1, static_cast<size_t>(count));
}

void TerminalPage::scrollUp(uint8_t top, uint8_t bottom, uint8_t fillAttribute) {
  if (top < 1 || bottom > rows_ || top > bottom) return;
  // The top row's cells become the freed bottom row.
  const uint8_t freed = rowOf_[top - 1];
  // Scrolling rows 1 to 3 turns a map of 0, 1, 2 into 1, 2, 0; the ranges overlap, hence memmove.
  std::memmove(&rowOf_[top - 1], &rowOf_[top], static_cast<size_t>(bottom - top));
  rowOf_[bottom - 1] = freed;
  for (int column = 0; column < columns_; ++column) cells_[freed][column] = Cell{' ', fillAttribute};
  // Each row in the range now shows other cells, though only the freed row's were rewritten.
  for (int row = top; row <= bottom; ++row) wholeRowTouched_[rowOf_[row - 1]] = true;
}

void TerminalPage::blankRect(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right, uint8_t attribute) {
  // An overhanging rectangle is clipped, not refused: bottom 30 on 25 rows becomes 25.
  const int firstRow = std::max<int>(top, 1), lastRow = std::min<int>(bottom, rows_);
  const int firstColumn = std::max<int>(left, 1), lastColumn = std::min<int>(right, columns_);
  if (firstRow > lastRow || firstColumn > lastColumn) return;
  for (int row = firstRow; row <= lastRow; ++row) {
    const int physical = rowOf_[row - 1];
    for (int column = firstColumn; column <= lastColumn; ++column) cells_[physical][column - 1] = Cell{' ', attribute};
    std::memset(&touched_[physical][firstColumn - 1], 1, static_cast<size_t>(lastColumn - firstColumn + 1));
  }
}

}  // namespace rangsum
