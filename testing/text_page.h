// The text page: a character and an attribute per cell, and the cursor. It is
// the video memory that the display services write into; the in-memory
// platform shows it to tests, the terminal platform renders it.
#pragma once

#include <cstdint>

#include "interface/platform.h"

namespace rangsum {

class TextPage {
 public:
  TextPage() { reset(80, 25); }

  // Sets the geometry and blanks every cell with attribute 7.
  void reset(uint8_t columns, uint8_t rows);

  uint8_t columns() const { return columns_; }
  uint8_t rows() const { return rows_; }
  const Cell& cell(int row, int column) const { return cells_[row - 1][column - 1]; }

  void putCell(uint8_t row, uint8_t column, uint8_t character, uint8_t attribute);
  void putRun(uint8_t row, uint8_t column, const uint8_t* text, uint16_t length, uint8_t attribute);
  void scrollUp(uint8_t top, uint8_t bottom, uint8_t fillAttribute);
  void blankRect(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right, uint8_t attribute);

  // The characters of one row, right blanks kept; for tests and debugging.
  // Writes columns() characters and a NUL into out (at least 81 bytes).
  void rowText(int row, char* out) const;

  // Cursor bookkeeping.
  uint8_t cursorRow = 1;
  uint8_t cursorColumn = 1;
  bool cursorVisible = true;
  uint8_t cursorStart = 7;
  uint8_t cursorEnd = 7;

 private:
  bool inside(int row, int column) const { return row >= 1 && row <= rows_ && column >= 1 && column <= columns_; }
  uint8_t columns_ = 80;
  uint8_t rows_ = 25;
  Cell cells_[kMaxPageRows][kMaxPageColumns];
};

}  // namespace rangsum
