// The text page in a web page: the page is kept in memory (the video memory
// of the program), and each update hands the whole page to the page's
// script as glyphs (code points of the code page 437 table of the terminal
// platform) and attributes, with the cursor; the script paints the cells
// that changed on its canvas and mirrors the rows as text. The canvas is the
// page itself: no window smaller than it, nothing else on it. No allocation:
// the cells go out through one fixed array.
#pragma once

#include <cstdint>

#include "interface/platform.h"
#include "terminal/terminal_page.h"

namespace rangsum {

class WebScreen {
 public:
  // --- The page (the display services of the platform) ---------------------
  const TerminalPage& page() const { return page_; }
  // The page gets the geometry and is blank.
  void setMode(uint8_t columns, uint8_t rows, bool clearWindow);
  void setTextAreaEnd(uint8_t) {}
  void putCell(uint8_t row, uint8_t column, uint8_t character, uint8_t attribute);
  void putRun(uint8_t row, uint8_t column, const uint8_t* text, uint16_t length, uint8_t attribute);
  void scrollUpLines(uint8_t top, uint8_t bottom, uint8_t fillAttribute, uint16_t count);
  void blankRect(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right, uint8_t attribute);
  void placeCursor(uint8_t row, uint8_t column) { page_.placeCursor(row, column); }
  void setCursorShape(uint8_t start, uint8_t end) { page_.setCursorShape(start, end); }
  void hideCursor() { page_.hideCursor(); }
  // Cells written since the last update (for the pacing of updates).
  uint32_t cellsSinceUpdate() const { return cellsSinceUpdate_; }

  // Hands the page to the page's script.
  void update();

 private:
  TerminalPage page_;
  uint32_t cells_[kMaxPageRows * kMaxPageColumns] = {};
  uint32_t cellsSinceUpdate_ = 0;
};

}  // namespace rangsum
