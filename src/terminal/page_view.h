// The view of the text page on a display that shows it (a terminal, a
// console window), written once for whatever draws the page there: the
// page itself with its display services, what the display shows of each
// cell, which page rows are in view, the runs of cells an update must draw,
// and where the cursor and the text below it stand. The terminal renderer
// and the Windows console screen derive from it and only emit: bytes to a
// terminal, runs of cells to a console.
#pragma once

#include <cstdint>

#include "interface/platform.h"
#include "terminal/terminal_page.h"

namespace rangsum {

class PageView {
 public:
  PageView() { forgetShown(false); }

  // --- The page (the display services of the platform) ---------------------
  const TerminalPage& page() const { return page_; }
  // The page gets the geometry and is blank. With clearDisplay (a mode
  // switch) the display is cleared at the next update; without, what it
  // shows stays until cells are written over it.
  void setMode(uint8_t columns, uint8_t rows, bool clearDisplay = true) {
    page_.reset(columns, rows);
    if (clearDisplay) clearPending_ = true;
  }
  // The output's text ends at that page row (the rows below hold key
  // labels): the text end below the cursor looks no further. Default: the
  // last row.
  void setTextAreaEnd(uint8_t lastRow) { textAreaEnd_ = lastRow; }
  void putCell(uint8_t row, uint8_t column, uint8_t character, uint8_t attribute) {
    page_.putCell(row, column, character, attribute);
  }
  void putRun(uint8_t row, uint8_t column, const uint8_t* text, uint16_t length, uint8_t attribute) {
    page_.putRun(row, column, text, length, attribute);
  }
  void scrollUp(uint8_t top, uint8_t bottom, uint8_t fillAttribute) { scrollUpLines(top, bottom, fillAttribute, 1); }
  // scrollUp `lines` times, in one step. True when rows of the page moved
  // (a display that can scroll may replay it).
  bool scrollUpLines(uint8_t top, uint8_t bottom, uint8_t fillAttribute, uint16_t lines);
  void blankRect(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right, uint8_t attribute) {
    page_.blankRect(top, left, bottom, right, attribute);
  }
  void placeCursor(uint8_t row, uint8_t column) { page_.placeCursor(row, column); }
  void setCursorShape(uint8_t start, uint8_t end) { page_.setCursorShape(start, end); }
  void hideCursor() { page_.hideCursor(); }
  // Cells written since the last update (the page's count, for the pacing
  // of updates).
  uint32_t cellsSinceUpdate() const { return page_.cellsWritten(); }

 protected:
  // Where the cursor goes on the display (a view row and a column, inside
  // the view and the display) and the last view row of the text it stands
  // in: its own row, or further down while the rows below it hold text (an
  // entry that goes on on the next row while the cursor is moved back into
  // it), down to the text area's end.
  struct CursorPlace {
    int row, column, textEndRow;
  };
  // Runs of cells bridge at most this many cells that the display already
  // shows right; kNoBridgeLimit: a run goes on to the row's last cell to draw.
  static constexpr int kNoBridgeLimit = kMaxPageColumns;

  // The display's size, at least 1 x 1.
  void setDisplaySize(int columns, int rows) {
    displayColumns_ = columns < 1 ? 1 : columns;
    displayRows_ = rows < 1 ? 1 : rows;
  }
  int displayColumns() const { return displayColumns_; }
  int displayRows() const { return displayRows_; }
  // The page's rows and columns the display shows.
  int visibleRows() const;
  int visibleColumns() const;
  // The display must be cleared and drawn anew at the next update.
  void requestClear() { clearPending_ = true; }

  // An update of a display that shows the whole page (no view to move) has
  // begun: the count of cells written starts again.
  void updateStarts() { page_.clearCellsWritten(); }
  // Starts an update: the rows in view follow the cursor (a display with
  // fewer rows shows the page from its top down to the cursor's row at
  // least); a move of the view draws the display anew. True when the
  // display is to be cleared first; the drawer then calls displayCleared.
  bool beginUpdate();
  // The display was cleared: every cell shows a blank, known to be one
  // (blankKnown) or shown by something this view does not know.
  void displayCleared(bool blankKnown) {
    forgetShown(blankKnown);
    clearPending_ = false;
  }
  // The next run of cells to draw in view row `row`, from `column` on:
  // false when no cell of the row is left; else [column, end], from the first
  // cell that needs drawing to the last one within the bridge, never over a
  // cell that the display shows and this view did not draw.
  bool nextRun(int row, int& column, int& end, int bridge) const;
  // The page's cells of a view row, and a cell of it drawn on the display.
  const Cell* viewRow(int row) const { return page_.row(row + viewTop_); }
  void drawn(int row, int column, const Cell& cell) {
    shown_[row - 1][column - 1] = ShownCell{cell.character, cell.attribute, true};
  }
  // The display scrolled the view rows top..bottom up by count: what it
  // shows moves with them, the rows freed at the bottom are unknown.
  // anyShownKnown: does the display show anything this view drew in those
  // rows (else a scroll saves nothing)?
  bool anyShownKnown(int firstRow, int lastRow) const;
  void scrollShown(int top, int bottom, int count);
  CursorPlace cursorPlace() const;
  int viewTop() const { return viewTop_; }

 private:
  void forgetShown(bool blankKnown);
  bool pageRowBlank(int row) const;

  // Cells that the page never had written keep whatever the display showed
  // before (the page records which ones were written).
  TerminalPage page_;
  ShownCell shown_[kMaxPageRows][kMaxPageColumns];  // view rows x columns
  int viewTop_ = 0;                                 // page rows above the display's first row
  int displayColumns_ = kDefaultPageColumns, displayRows_ = kDefaultPageRows;
  bool clearPending_ = false;
  int textAreaEnd_ = 255;  // page rows; beyond the last: every row
};

}  // namespace rangsum
