// The terminal renderer.
//
// Sequences sent to the terminal (CSI = ESC [):
//   CSI ? 25 l          hide the cursor (at the start of every update that draws)
//   CSI ? 25 h          show the cursor (at the end of the update, when the page shows it)
//   CSI n SP q          cursor style: 1 blinking block (insert shape), 3 blinking
//                       underline (normal shape), each sent after its steady
//                       form (2, 4) in the same update; at the end the style
//                       the terminal reported at start, or 0 (its default)
//   CSI H CSI 2 J       home and clear the whole terminal (mode switch, new size,
//                       new rows in view)
//   CSI row ; col H     move the cursor (only where the next cell is not where
//                       the last glyph left it)
//   CSI t ; b r         scroll region rows t..b, before an index
//   ESC D               index: inside the scroll region, scroll it up one row
//   CSI r               whole screen as scroll region again (homes the cursor)
//   CSI 0 ; [5 ;] f ; b m   attribute: 5 blink (bit 7), f 30-37 or 90-97 (bit 3
//                       bright), b 40-47; the PC colour order blue-green-red is
//                       mapped onto the ANSI order red-green-blue
//   CSI 0 m             attribute 07h, the normal one, in the terminal's own
//                       default colours (a light theme stays light, and the
//                       emulators that draw the cursor in the default colour
//                       keep it visible); also at the end
//   CR LF               at the end only, when the cursor is not in column 1:
//                       the shell's next text begins a row of its own
//   BEL                 the console bell
// Between sequences only glyphs are sent: UTF-8 of the PC character set, or
// printable ASCII; never a control byte of the page.
#include "terminal/terminal_renderer.h"

#include <algorithm>
#include <cstring>

#include "common/digits.h"
#include "common/line_text.h"
#include "terminal/terminal_glyphs.h"

namespace rangsum {
namespace {

// PC colour number (bit 0 blue, bit 1 green, bit 2 red) to ANSI colour number
// (bit 0 red, bit 1 green, bit 2 blue).
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// A run of cells may bridge this many unchanged cells rather than move the cursor.
constexpr int kBridge = 4;

// Cursor styles of DECSCUSR.
constexpr int kStyleBlock = 1;
constexpr int kStyleUnderline = 3;

// A number of a control sequence (never below 0).
size_t appendNumber(uint8_t* out, size_t at, size_t room, int value) {
  return appendDigits(out, at, room, static_cast<uint32_t>(std::max(value, 0)));
}

}  // namespace

void TerminalRenderer::setTerminalSize(int columns, int rows, bool redraw) {
  columns = std::max(columns, 1);
  rows = std::max(rows, 1);
  if (columns == displayColumns() && rows == displayRows()) return;
  setDisplaySize(columns, rows);
  if (redraw) requestClear();
}

void TerminalRenderer::scrollUpLines(uint8_t top, uint8_t bottom, uint8_t fillAttribute, uint16_t lines) {
  if (!PageView::scrollUpLines(top, bottom, fillAttribute, lines) || scrollsLost_) return;
  // A count that saturates still clears the block, as any count >= its height.
  if (scrollCount_ > 0 && scrolls_[scrollCount_ - 1].top == top && scrolls_[scrollCount_ - 1].bottom == bottom) {
    scrolls_[scrollCount_ - 1].count =
        static_cast<uint16_t>(std::min(0xFFFF, scrolls_[scrollCount_ - 1].count + lines));
  } else if (scrollCount_ < kMaxScrolls) {
    scrolls_[scrollCount_++] = Scroll{top, bottom, lines};
  } else {
    scrollsLost_ = true;  // too mixed to replay: the update redraws instead
  }
}

void TerminalRenderer::emit(const char* text) { used_ = appendText(out_, used_, kUpdateCapacity, text); }
void TerminalRenderer::emitNumber(int value) { used_ = appendNumber(out_, used_, kUpdateCapacity, value); }

void TerminalRenderer::emitCursorTo(int row, int column) {
  if (row == termCursorRow_ && column == termCursorColumn_) return;
  emit("\x1b[");
  emitNumber(row);
  emit(";");
  emitNumber(column);
  emit("H");
  termCursorRow_ = row;
  termCursorColumn_ = column;
}

void TerminalRenderer::emitAttribute(uint8_t attribute) {
  if (attribute == termAttribute_) return;
  termAttribute_ = attribute;
  if (attribute == kNormalAttribute) {
    emit("\x1b[0m");
    return;
  }
  emit("\x1b[0;");
  if (attribute & 0x80) emit("5;");
  emitNumber(((attribute & 0x08) ? 90 : 30) + kAnsiColour[attribute & 7]);
  emit(";");
  emitNumber(40 + kAnsiColour[(attribute >> 4) & 7]);
  emit("m");
}

// Replays the page's scrolls of rows in view on the terminal, so that the
// cell comparison that follows finds most rows already in place.
void TerminalRenderer::emitScrolls() {
  const int rows = visibleRows();
  bool regionSet = false;
  for (int i = 0; i < scrollCount_ && !scrollsLost_; ++i) {
    const int top = scrolls_[i].top - viewTop();
    const int bottom = scrolls_[i].bottom - viewTop();
    const int height = bottom - top + 1;
    const int count = scrolls_[i].count;
    if (top < 1 || bottom > rows || height < 2 || count >= height) continue;
    // Scrolling rows this renderer never drew saves nothing.
    if (!anyShownKnown(top + count, bottom)) continue;
    emit("\x1b[");
    emitNumber(top);
    emit(";");
    emitNumber(bottom);
    emit("r");
    regionSet = true;
    termCursorRow_ = termCursorColumn_ = 0;
    emitCursorTo(bottom, 1);
    for (int n = 0; n < count; ++n)
      emit(
          "\x1b"
          "D");
    scrollShown(top, bottom, count);
  }
  if (regionSet) {
    emit("\x1b[r");
    termCursorRow_ = termCursorColumn_ = 0;
  }
  scrollCount_ = 0;
  scrollsLost_ = false;
}

// Sends every cell in view that differs from what the terminal shows, in
// runs along each row.
void TerminalRenderer::emitChanges() {
  const int rows = visibleRows();
  for (int row = 1; row <= rows; ++row) {
    const Cell* cells = viewRow(row);
    int column = 1, end = 0;
    // Runs bridging short stretches of cells that the terminal already
    // shows correctly.
    while (nextRun(row, column, end, kBridge)) {
      emitCursorTo(row, column);
      for (; column <= end; ++column) {
        const Cell& cell = cells[column - 1];
        emitAttribute(cell.attribute);
        const GlyphBytes& glyph = glyphBytes(cell.character, utf8_);
        std::memcpy(out_ + used_, glyph.bytes, glyph.length);
        used_ += glyph.length;
        drawn(row, column, cell);
      }
      // The glyph in the terminal's last column leaves the cursor's place to
      // the terminal's wrap rule: move explicitly next time.
      termCursorColumn_ = column <= terminalColumns() ? column : 0;
      if (termCursorColumn_ == 0) termCursorRow_ = 0;
    }
  }
}

void TerminalRenderer::emitCursor() {
  const CursorPlace place = cursorPlace();
  emitCursorTo(place.row, place.column);
  finalRow_ = place.row;
  finalColumn_ = place.column;
  textEndRow_ = place.textEndRow;
  // Only blanks left of the cursor on its row (a count caught between the
  // scroll of its line break and the return to column 1): the give-back
  // leaves the cursor at that row's start, where the drawn text ends, and
  // not one row lower, behind blanks, where the shell's line would follow
  // an empty row.
  if (textEndRow_ == finalRow_) {
    const Cell* cells = viewRow(finalRow_);
    bool blank = true;
    for (int column = 0; column < finalColumn_ - 1 && blank; ++column)
      blank = cells[column].character == ' ' || cells[column].character == 0;
    if (blank) finalColumn_ = 1;
  }
  if (page().cursorVisible) {
    const int style = page().cursorEnd - page().cursorStart >= 2 ? kStyleBlock : kStyleUnderline;
    if (style != termCursorStyle_) {
      // The steady form first: Konsole draws a blinking cursor's new shape
      // only at its next blink (up to a second later, after the key press
      // that restarted the blink) unless the blinking changes with it.
      emit("\x1b[");
      emitNumber(style + 1);
      emit(" q\x1b[");
      emitNumber(style);
      emit(" q");
      termCursorStyle_ = style;
    }
    emit("\x1b[?25h");
    termCursorShown_ = true;
  } else {
    termCursorShown_ = false;
  }
}

size_t TerminalRenderer::renderUpdate() {
  used_ = 0;
  // A terminal with fewer rows shows the page from its top down to the
  // cursor's row at least: on a terminal of 24 rows, rows 1..24 of 25 while
  // the cursor is above the last row.
  const bool clear = beginUpdate();
  emit("\x1b[?25l");  // hidden while drawing, whatever it was
  const size_t startOfDrawing = used_;
  if (clear) {
    emit("\x1b[0m\x1b[H\x1b[2J");
    termAttribute_ = kNormalAttribute;
    termCursorRow_ = termCursorColumn_ = 1;
    displayCleared(false);  // what the cleared terminal shows is its own default
    scrollCount_ = 0;
    scrollsLost_ = false;
  }
  emitScrolls();
  emitChanges();
  const bool drew = used_ != startOfDrawing || bellPending_;
  const int oldRow = termCursorRow_, oldColumn = termCursorColumn_;
  const bool wasShown = termCursorShown_;
  const int oldStyle = termCursorStyle_;
  emitCursor();
  if (bellPending_) {
    emit("\a");
    bellPending_ = false;
  }
  // Nothing drawn and the cursor as it was: no update at all.
  const bool cursorChanged = oldRow != termCursorRow_ || oldColumn != termCursorColumn_ ||
                             wasShown != termCursorShown_ || oldStyle != termCursorStyle_;
  if (!drew && !cursorChanged) used_ = 0;
  return used_;
}

size_t TerminalRenderer::renderFinal() {
  renderUpdate();
  used_ += restoreSequence(out_ + used_, finalRow_, finalColumn_, textEndRow_, styleToRestore_);
  termCursorRow_ = termCursorColumn_ = 0;
  termAttribute_ = -1;
  termCursorStyle_ = -1;
  termCursorShown_ = true;
  return used_;
}

size_t TerminalRenderer::restoreSequence(uint8_t* out, int row, int column, int textEndRow, int cursorStyle) {
  size_t n = appendText(out, 0, kRestoreMax, "\x1b[r\x1b[0m\x1b[");  // the scroll region reset homes the cursor
  n = appendNumber(out, n, kRestoreMax, std::clamp(row, 1, 9999));
  n = appendText(out, n, kRestoreMax, ";");
  n = appendNumber(out, n, kRestoreMax, std::clamp(column, 1, 9999));
  n = appendText(out, n, kRestoreMax, "H");
  // Text goes on below the cursor: to its last row first.
  if (textEndRow > row) {
    n = appendText(out, n, kRestoreMax, "\x1b[");
    n = appendNumber(out, n, kRestoreMax, std::clamp(textEndRow, 1, 9999));
    n = appendText(out, n, kRestoreMax, "H");
  }
  // Behind text: to the start of the next row, scrolling on the bottom row.
  if (column > 1 || textEndRow > row) n = appendText(out, n, kRestoreMax, "\r\n");
  n = appendText(out, n, kRestoreMax, "\x1b[");
  n = appendNumber(out, n, kRestoreMax, std::clamp(cursorStyle, 0, 99));
  n = appendText(out, n, kRestoreMax, " q\x1b[?25h");
  return n;
}

}  // namespace rangsum
