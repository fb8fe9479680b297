/*
 * Edits the page's cells in place, turning 1-based rows and columns into zero-based array indexes.
 * Writes outside the current geometry are dropped or clipped, and only reset moves the cursor.
 */
#include "testing/text_page.h"

namespace rangsum {

void TextPage::reset(uint8_t columns, uint8_t rows) {
  columns_ = columns > kMaxPageColumns ? kMaxPageColumns : columns;
  rows_ = rows > kMaxPageRows ? kMaxPageRows : rows;
  // Covers the full array, including cells outside the chosen geometry.
  for (auto& row : cells_)
    for (auto& cell : row) cell = Cell{};
  cursorRow = 1;
  cursorColumn = 1;
}

void TextPage::putCell(uint8_t row, uint8_t column, uint8_t character, uint8_t attribute) {
  if (inside(row, column)) cells_[row - 1][column - 1] = Cell{character, attribute};
}

void TextPage::putRun(uint8_t row, uint8_t column, const uint8_t* text, uint16_t length, uint8_t attribute) {
  if (row < 1 || row > rows_) return;
  // Clips at the right edge without wrapping: on 80 columns, five characters from column 78 fill
  // three cells.
  for (uint16_t i = 0; i < length && column + i <= columns_; ++i) {
    if (column + i >= 1) cells_[row - 1][column + i - 1] = Cell{text[i], attribute};
  }
}

void TextPage::scrollUp(uint8_t top, uint8_t bottom, uint8_t fillAttribute) {
  if (top < 1 || bottom > rows_ || top > bottom) return;
  // Runs downwards so that each row is copied up before being overwritten.
  for (int row = top; row < bottom; ++row)
    for (int column = 0; column < columns_; ++column) cells_[row - 1][column] = cells_[row][column];
  for (int column = 0; column < columns_; ++column) cells_[bottom - 1][column] = Cell{' ', fillAttribute};
}

void TextPage::blankRect(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right, uint8_t attribute) {
  // The counters are int because a uint8_t could never pass a bound of 255.
  for (int row = top; row <= bottom; ++row)
    for (int column = left; column <= right; ++column)
      if (inside(row, column)) cells_[row - 1][column - 1] = Cell{' ', attribute};
}

void TextPage::rowText(int row, char* out) const {
  int n = 0;
  // A row off the page yields an empty string.
  if (row >= 1 && row <= rows_)
    for (; n < columns_; ++n) out[n] = static_cast<char>(cells_[row - 1][n].character);
  out[n] = '\0';
}

}  // namespace rangsum
