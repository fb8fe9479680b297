// What a platform decides about its display at start, written once for every
// platform: whether the run touches the display at all, and the page it
// shows there.
#pragma once

#include <algorithm>
#include <cstdint>

#include "interface/platform.h"

namespace rangsum {

// A batch run: neither standard stream is at the display (both redirected,
// `rangsum < in > out`). It shows nothing and reads no key, so it leaves the
// display alone altogether: no clear, no question to a terminal, no mode,
// not a byte written there; its page is the invisible default one. Each
// platform asks this once, at the start, before it takes its display.
constexpr bool isBatchRun(bool stdinAtDisplay, bool stdoutAtDisplay) { return !stdinAtDisplay && !stdoutAtDisplay; }

// Where the display's cursor stood at start, when the display said.
struct CursorFound {
  bool known = false;
  int row = 0, column = 0;  // 1-based, in the display's window
};

// queryDisplay's answer for a display of columns x rows (0 x 0: of unknown
// size, which counts as a mode switch). A display of the page's own size
// (pageColumnsFor, pageRowsFor) is the page itself: the Page (the platform's
// renderer or console screen) takes that geometry without a clear, and the
// page starts where the cursor stands; a display whose cursor is not known
// is treated as a mode switch all the same (textMode false). A display of
// another size is left to the mode switch that follows.
template <typename Page>
DisplayState choosePage(Page& page, int columns, int rows, const CursorFound& cursor) {
  DisplayState found;
  const uint8_t chosenColumns = pageColumnsFor(columns, false);
  const uint8_t chosenRows = pageRowsFor(rows);
  found.columns = static_cast<uint8_t>(std::min(columns, 255));
  found.rows = static_cast<uint8_t>(std::min(rows, 255));
  if (columns != chosenColumns || rows != chosenRows) return found;  // a mode switch follows
  page.setMode(chosenColumns, chosenRows, false);
  if (!cursor.known) {
    found.textMode = false;
    return found;
  }
  found.cursorRow = static_cast<uint8_t>(std::clamp(cursor.row, 1, rows));
  found.cursorColumn = static_cast<uint8_t>(std::clamp(cursor.column, 1, columns));
  page.placeCursor(found.cursorRow, found.cursorColumn);
  return found;
}

}  // namespace rangsum
