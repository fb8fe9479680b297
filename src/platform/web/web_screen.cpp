#include "platform/web/web_screen.h"

#include "platform/web/system_calls.h"
#include "terminal/terminal_glyphs.h"

namespace rangsum {

void WebScreen::setMode(uint8_t columns, uint8_t rows, bool) {
  page_.reset(columns, rows);
  cellsSinceUpdate_ += static_cast<uint32_t>(columns) * rows;
}

void WebScreen::putCell(uint8_t row, uint8_t column, uint8_t character, uint8_t attribute) {
  page_.putCell(row, column, character, attribute);
  ++cellsSinceUpdate_;
}

void WebScreen::putRun(uint8_t row, uint8_t column, const uint8_t* text, uint16_t length, uint8_t attribute) {
  page_.putRun(row, column, text, length, attribute);
  cellsSinceUpdate_ += length;
}

void WebScreen::scrollUpLines(uint8_t top, uint8_t bottom, uint8_t fillAttribute, uint16_t count) {
  page_.scrollUpLines(top, bottom, fillAttribute, count);
  cellsSinceUpdate_ += page_.columns();
}

void WebScreen::blankRect(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right, uint8_t attribute) {
  page_.blankRect(top, left, bottom, right, attribute);
  cellsSinceUpdate_ += static_cast<uint32_t>(right - left + 1) * static_cast<uint32_t>(bottom - top + 1);
}

void WebScreen::update() {
  cellsSinceUpdate_ = 0;
  const int columns = page_.columns(), rows = page_.rows();
  uint32_t* out = cells_;
  for (int row = 1; row <= rows; ++row) {
    const Cell* cells = page_.row(row);
    for (int column = 0; column < columns; ++column)
      *out++ = glyphCodePoint(cells[column].character) | static_cast<uint32_t>(cells[column].attribute) << 16;
  }
  web::showPage(
      cells_, columns, rows,
      web::ShownCursor{page_.cursorRow, page_.cursorColumn, page_.cursorStart, page_.cursorEnd, page_.cursorVisible});
}

}  // namespace rangsum
