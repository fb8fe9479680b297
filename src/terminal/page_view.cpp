/*
 * Compares the page's cells with a record of what the display shows, so that an update draws just
 * the difference. beginUpdate comes first: it fixes viewTop_, which nextRun and cursorPlace then
 * use to turn view rows into page rows. View rows and columns count from 1, the shown_ array from
 * 0.
 */
#include "terminal/page_view.h"

#include <algorithm>

namespace rangsum {

bool PageView::scrollUpLines(uint8_t top, uint8_t bottom, uint8_t fillAttribute, uint16_t lines) {
  if (lines == 0) return false;
  page_.scrollUpLines(top, bottom, fillAttribute, lines);
  return top >= 1 && bottom <= page_.rows() && top <= bottom;
}

int PageView::visibleRows() const { return std::max(1, std::min<int>(page_.rows(), displayRows_)); }
int PageView::visibleColumns() const { return std::max(1, std::min<int>(page_.columns(), displayColumns_)); }

bool PageView::beginUpdate() {
  page_.clearCellsWritten();
  const int rows = visibleRows();
  // With 25 page rows, 10 in view and the cursor on row 18, top is 8: page rows 9 to 18 show.
  const int top = std::clamp(page_.cursorRow - rows, 0, page_.rows() - rows);
  if (top != viewTop_) {
    viewTop_ = top;
    clearPending_ = true;
  }
  // Stays true on later updates too, until displayCleared resets the flag.
  return clearPending_;
}

void PageView::forgetShown(bool blankKnown) {
  for (auto& row : shown_)
    for (auto& cell : row) cell = ShownCell{' ', kNormalAttribute, blankKnown};
}

bool PageView::nextRun(int row, int& column, int& end, int bridge) const {
  const int columns = visibleColumns();
  const int pageRow = row + viewTop_;
  const Cell* cells = page_.row(pageRow);
  const ShownCell* shown = shown_[row - 1];
  auto needed = [&](int at) { return needsDrawing(shown[at - 1], cells[at - 1], page_.touched(pageRow, at)); };
  while (column <= columns && !needed(column)) ++column;
  if (column > columns) return false;
  end = column;
  // With a bridge of 2, cells to draw at columns 5 and 8 join into one run; 5 and 9 do not.
  for (int next = column + 1; next <= columns && next - end <= bridge + 1; ++next) {
    if (needed(next)) {
      end = next;
    } else if (!shown[next - 1].known) {
      break;  // never draw over what this view did not draw
    }
  }
  return true;
}

bool PageView::anyShownKnown(int firstRow, int lastRow) const {
  const int columns = visibleColumns();
  for (int row = firstRow; row <= lastRow; ++row)
    for (int column = 1; column <= columns; ++column)
      if (shown_[row - 1][column - 1].known) return true;
  return false;
}

void PageView::scrollShown(int top, int bottom, int count) {
  const int columns = visibleColumns();
  // Going downward, each row is read before it is overwritten; this needs a count that is not
  // negative.
  for (int row = top; row <= bottom; ++row)
    for (int column = 1; column <= columns; ++column)
      shown_[row - 1][column - 1] =
          row + count <= bottom ? shown_[row + count - 1][column - 1] : ShownCell{' ', kNormalAttribute, false};
}

bool PageView::pageRowBlank(int row) const {
  const Cell* cells = page_.row(row);
  for (int column = 0; column < page_.columns(); ++column)
    if (cells[column].character != ' ' && cells[column].character != 0) return false;
  return true;
}

PageView::CursorPlace PageView::cursorPlace() const {
  const int rows = visibleRows();
  CursorPlace place{};
  place.row = std::clamp(page_.cursorRow - viewTop_, 1, rows);
  place.column = std::clamp<int>(page_.cursorColumn, 1, std::min(displayColumns_, std::max<int>(page_.columns(), 1)));
  // The text area's end as a view row: end 23 with viewTop_ 15 gives 8. A cursor at or below it
  // keeps its own row as the text end.
  const int lastTextRow = std::min(rows, std::min<int>(textAreaEnd_, page_.rows()) - viewTop_);
  place.textEndRow = place.row;
  while (place.textEndRow < lastTextRow && !pageRowBlank(place.textEndRow + 1 + viewTop_)) ++place.textEndRow;
  return place;
}

}  // namespace rangsum
