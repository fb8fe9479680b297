/*
 * Packs the page in memory into 32-bit cells and hands them over with the cursor.
 */
#include "platform/web/web_screen.h"

#include "platform/web/system_calls.h"
#include "terminal/terminal_glyphs.h"

namespace rangsum {

void WebScreen::update() {
  clearCellsWritten();
  uint32_t* out = shown_;
  for (int r = 1; r <= rows(); ++r) {
    const Cell* cells = row(r);
    // Glyph code point 41h with attribute 07h packs to 00070041h; rows count from 1, columns from
    // 0.
    for (int column = 0; column < columns(); ++column)
      *out++ = glyphCodePoint(cells[column].character) | static_cast<uint32_t>(cells[column].attribute) << 16;
  }
  web::showPage(shown_, columns(), rows(),
                web::ShownCursor{cursorRow, cursorColumn, cursorStart, cursorEnd, cursorVisible});
}

}  // namespace rangsum
