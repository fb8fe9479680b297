// The terminal renderer: the text page in, the bytes that bring a terminal up
// to date out. It keeps a copy of what the terminal shows and sends only the
// cells that differ, scrolls the terminal where the page scrolled, and clips
// the page to the terminal's real size. No operating-system call is made
// here: the platform writes the update bytes to the terminal.
#pragma once

#include <cstddef>
#include <cstdint>

#include "interface/platform.h"
#include "terminal/page_view.h"

namespace rangsum {

// The page and its view on the terminal (which cells it shows, the runs to
// draw, the cursor's place) are the PageView's; the renderer only emits.
class TerminalRenderer : public PageView {
 public:
  // UTF-8 glyphs of the PC character set, or printable ASCII and '?'.
  void setUtf8(bool utf8) { utf8_ = utf8; }
  // The terminal's real size. With redraw, a change clears the terminal and
  // redraws the page at the next update; without, the terminal is taken to
  // show the page already (the size found at start).
  void setTerminalSize(int columns, int rows, bool redraw = true);
  // The terminal's contents and modes are unknown (the process was stopped
  // and the shell used the terminal): the next update clears it and draws
  // the whole page, attributes and cursor shape included.
  void redrawAll() {
    requestClear();
    termAttribute_ = -1;
    termCursorStyle_ = -1;
  }
  int terminalColumns() const { return displayColumns(); }
  int terminalRows() const { return displayRows(); }

  // --- The page (the display services of the platform; the rest are the
  // PageView's) ---------------------------------------------------------------
  // The console bell, sent with the next update.
  void ringBell() { bellPending_ = true; }
  void scrollUp(uint8_t top, uint8_t bottom, uint8_t fillAttribute) { scrollUpLines(top, bottom, fillAttribute, 1); }
  // scrollUp `count` times, in one step; the terminal scrolls the same at
  // the next update.
  void scrollUpLines(uint8_t top, uint8_t bottom, uint8_t fillAttribute, uint16_t count);

  // --- Updates of the terminal -------------------------------------------------
  // Builds the bytes that bring the terminal up to date; 0 when it already is.
  size_t renderUpdate();
  // The last update and then the terminal restored (restoreSequence at
  // the output position). Always some bytes.
  size_t renderFinal();
  // The cursor style (DECSCUSR value) that the terminal reported at start,
  // put back at the end; 0, the terminal's default, when it reported none.
  void setCursorStyleToRestore(int style) { styleToRestore_ = style; }
  const uint8_t* updateBytes() const { return out_; }

  // The terminal cell (1-based) where the cursor stands after the last update.
  int terminalCursorRow() const { return finalRow_; }
  int terminalCursorColumn() const { return finalColumn_; }
  // The last terminal row of the text the cursor stands in: its own row, or
  // further down while the rows below it hold text (an entry that goes on
  // on the next row while the cursor is moved back into it).
  int terminalTextEndRow() const { return textEndRow_; }

  // The bytes that restore the terminal, on every way out (the final
  // update and the signal path alike): the whole screen as scroll region,
  // default attributes, the cursor at (row, column) or, when that is behind
  // text (column > 1) or the text goes on below it (textEndRow > row), at
  // the start of the row after textEndRow, the cursor style cursorStyle, the
  // cursor visible. No allocation and no library call but memcpy and
  // strlen (async-signal-safe), so that a signal handler may build them. Returns the length; out needs room for
  // kRestoreMax bytes.
  static constexpr size_t kRestoreMax = 64;
  static size_t restoreSequence(uint8_t* out, int row, int column, int textEndRow, int cursorStyle);

 private:
  struct Scroll {
    uint8_t top, bottom;
    uint16_t count;
  };
  static constexpr int kMaxScrolls = 4;
  // Worst case of one update: every visible cell with its own position,
  // attribute change and a three-byte glyph, plus scrolls and the cursor.
  static constexpr size_t kUpdateCapacity = kMaxPageRows * kMaxPageColumns * (8 + 13 + 3) + 4096;

  void emit(const char* text);
  void emitNumber(int value);
  void emitCursorTo(int row, int column);
  void emitAttribute(uint8_t attribute);
  void emitScrolls();
  void emitChanges();
  void emitCursor();

  bool utf8_ = true;
  bool bellPending_ = false;
  Scroll scrolls_[kMaxScrolls];
  int scrollCount_ = 0;
  bool scrollsLost_ = false;

  // The terminal's state as the updates left it.
  int termCursorRow_ = 0, termCursorColumn_ = 0;  // 0: not known
  int termAttribute_ = -1;                        // -1: not known
  bool termCursorShown_ = true;
  int termCursorStyle_ = -1;  // DECSCUSR value, -1: not set by us
  int styleToRestore_ = 0;
  int finalRow_ = 1, finalColumn_ = 1;
  int textEndRow_ = 1;

  uint8_t out_[kUpdateCapacity];
  size_t used_ = 0;
};

}  // namespace rangsum
