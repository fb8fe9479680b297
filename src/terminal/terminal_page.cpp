#include "terminal/terminal_page.h"

#include <algorithm>
#include <cstddef>

namespace rangsum {
namespace {

// count cells from `cells` on set to one character and attribute, four
// cells to a 64-bit store where they can (the character comes first in a
// Cell, the low byte of its 16-bit pair).
void fillCells(Cell* cells, int count, Cell value) {
  static_assert(sizeof(Cell) == 2 && offsetof(Cell, character) == 0);
  const uint64_t four = 0x0001000100010001 * (uint64_t{value.character} | uint64_t{value.attribute} << 8);
  int i = 0;
  for (; i + 4 <= count; i += 4) std::memcpy(static_cast<void*>(cells + i), &four, 8);
  for (; i < count; ++i) cells[i] = value;
}

}  // namespace

void TerminalPage::reset(uint8_t columns, uint8_t rows) {
  columns_ = std::min<uint8_t>(columns, kMaxPageColumns);
  rows_ = std::min<uint8_t>(rows, kMaxPageRows);
  for (int r = 0; r < kMaxPageRows; ++r) {
    rowOf_[r] = static_cast<uint8_t>(r);
    wholeRowTouched_[r] = false;
    for (auto& cell : cells_[r]) cell = Cell{};
  }
  std::memset(touched_, 0, sizeof touched_);
  scrolledTop_ = scrolledBottom_ = 0;
  cursorRow = 1;
  cursorColumn = 1;
}

void TerminalPage::putCell(uint8_t row, uint8_t column, uint8_t character, uint8_t attribute) {
  if (row < 1 || row > rows_ || column < 1 || column > columns_) return;
  const int physical = rowOf_[row - 1];
  cells_[physical][column - 1] = Cell{character, attribute};
  touched_[physical][column - 1] = 1;
  ++cellsWritten_;
}

void TerminalPage::putRun(uint8_t row, uint8_t column, const uint8_t* text, uint16_t length, uint8_t attribute) {
  if (row < 1 || row > rows_ || column < 1 || column > columns_) return;
  const int physical = rowOf_[row - 1];
  const int count = std::min<int>(length, columns_ - column + 1);
  Cell* cells = &cells_[physical][column - 1];
  for (int i = 0; i < count; ++i) cells[i] = Cell{text[i], attribute};
  cellsWritten_ += static_cast<uint32_t>(count);
  // A row that a scroll or blank marked whole needs no marks per cell.
  if (!wholeRowTouched_[physical]) std::memset(&touched_[physical][column - 1], 1, static_cast<size_t>(count));
}

void TerminalPage::scrollUpLines(uint8_t top, uint8_t bottom, uint8_t fillAttribute, uint16_t count) {
  if (top < 1 || bottom > rows_ || top > bottom || count == 0) return;
  // The block's top rows of cells_ become its freed bottom rows: the row
  // table turns by the number of lines (by its height at most: every row
  // freed), and the freed rows are blanked.
  const int height = bottom - top + 1;
  const int lines = std::min<int>(count, height);
  std::rotate(&rowOf_[top - 1], &rowOf_[top - 1 + lines % height], &rowOf_[bottom]);
  for (int row = bottom - lines + 1; row <= bottom; ++row)
    fillCells(cells_[rowOf_[row - 1]], columns_, Cell{' ', fillAttribute});
  cellsWritten_ += columns_;
  // A scroll keeps the same rows of cells_ in the block, only in another
  // order; so after a scroll of the same block they are all marked already.
  if (top == scrolledTop_ && bottom == scrolledBottom_) return;
  for (int row = top; row <= bottom; ++row) wholeRowTouched_[rowOf_[row - 1]] = true;
  scrolledTop_ = top;
  scrolledBottom_ = bottom;
}

void TerminalPage::blankRect(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right, uint8_t attribute) {
  const int firstRow = std::max<int>(top, 1), lastRow = std::min<int>(bottom, rows_);
  const int firstColumn = std::max<int>(left, 1), lastColumn = std::min<int>(right, columns_);
  if (firstRow > lastRow || firstColumn > lastColumn) return;
  cellsWritten_ += static_cast<uint32_t>(lastRow - firstRow + 1) * static_cast<uint32_t>(lastColumn - firstColumn + 1);
  for (int row = firstRow; row <= lastRow; ++row) {
    const int physical = rowOf_[row - 1];
    for (int column = firstColumn; column <= lastColumn; ++column) cells_[physical][column - 1] = Cell{' ', attribute};
    const int width = lastColumn - firstColumn + 1;
    std::memset(&touched_[physical][firstColumn - 1], 1, static_cast<size_t>(width));
  }
}

}  // namespace rangsum
