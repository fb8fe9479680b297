// The text page in a web page: the page is kept in memory (the video memory
// of the program; the display services of the platform are the page's own
// writes), and each update hands the whole page to the page's script as
// glyphs (code points of the code page 437 table of the terminal platform)
// and attributes, with the cursor; the script paints the cells that changed
// on its canvas and mirrors the rows as text. The canvas is the page itself:
// no window smaller than it, nothing else on it. No allocation: the cells go
// out through one fixed array.
#pragma once

#include <cstdint>

#include "interface/platform.h"
#include "terminal/terminal_page.h"

namespace rangsum {

class WebScreen : public TerminalPage {
 public:
  // The page gets the geometry and is blank; the canvas follows at the next
  // update.
  void setMode(uint8_t columns, uint8_t rows, bool) { reset(columns, rows); }
  // The canvas holds nothing below the page: no text end to look for.
  void setTextAreaEnd(uint8_t) {}
  // Cells written since the last update (for the pacing of updates).
  uint32_t cellsSinceUpdate() const { return cellsWritten(); }

  // Hands the page to the page's script.
  void update();

 private:
  uint32_t shown_[kMaxPageRows * kMaxPageColumns] = {};
};

}  // namespace rangsum
