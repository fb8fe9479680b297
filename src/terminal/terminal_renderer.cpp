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

// The attribute that every text of the program uses, drawn as SGR 0.

size_t appendText(uint8_t* out, size_t at, const char* text) {
  while (*text != '\0') out[at++] = static_cast<uint8_t>(*text++);
  return at;
}

size_t appendNumber(uint8_t* out, size_t at, int value) {
  char digits[12];
  int n = 0;
  if (value < 0) value = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  while (n > 0) out[at++] = static_cast<uint8_t>(digits[--n]);
  return at;
}

}  // namespace

TerminalRenderer::TerminalRenderer() { forgetShown(); }

int TerminalRenderer::visibleRows() const { return std::min<int>(page_.rows(), termRows_); }
int TerminalRenderer::visibleColumns() const { return std::min<int>(page_.columns(), termColumns_); }

void TerminalRenderer::forgetShown() {
  for (auto& row : shown_)
    for (auto& cell : row) cell = ShownCell{' ', 7, false};
  scrollCount_ = 0;
  scrollsLost_ = false;
}

void TerminalRenderer::setTerminalSize(int columns, int rows, bool redraw) {
  columns = std::max(columns, 1);
  rows = std::max(rows, 1);
  if (columns == termColumns_ && rows == termRows_) return;
  termColumns_ = columns;
  termRows_ = rows;
  if (redraw) clearPending_ = true;
}

void TerminalRenderer::setMode(uint8_t columns, uint8_t rows, bool clearTerminal) {
  page_.reset(columns, rows);
  if (clearTerminal) clearPending_ = true;
}

void TerminalRenderer::putCell(uint8_t row, uint8_t column, uint8_t character, uint8_t attribute) {
  page_.putCell(row, column, character, attribute);
  count(1);
}

void TerminalRenderer::putRun(uint8_t row, uint8_t column, const uint8_t* text, uint16_t length, uint8_t attribute) {
  page_.putRun(row, column, text, length, attribute);
  count(length);
}

void TerminalRenderer::scrollUpLines(uint8_t top, uint8_t bottom, uint8_t fillAttribute, uint16_t lines) {
  if (lines == 0) return;
  page_.scrollUpLines(top, bottom, fillAttribute, lines);
  if (top < 1 || bottom > page_.rows() || top > bottom) return;
  // The cells that change: the block's, or a row per line.
  count(page_.columns() * std::min<int>(lines, bottom - top + 1));
  if (scrollsLost_) return;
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

void TerminalRenderer::blankRect(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right, uint8_t attribute) {
  page_.blankRect(top, left, bottom, right, attribute);
  if (bottom >= top && right >= left) count((bottom - top + 1) * (right - left + 1));
}

void TerminalRenderer::emit(const char* text) { used_ = appendText(out_, used_, text); }
void TerminalRenderer::emitNumber(int value) { used_ = appendNumber(out_, used_, value); }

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
  const int columns = visibleColumns();
  bool regionSet = false;
  for (int i = 0; i < scrollCount_ && !scrollsLost_; ++i) {
    const int top = scrolls_[i].top - viewTop_;
    const int bottom = scrolls_[i].bottom - viewTop_;
    const int height = bottom - top + 1;
    const int count = scrolls_[i].count;
    if (top < 1 || bottom > rows || height < 2 || count >= height) continue;
    // Scrolling rows this renderer never drew saves nothing.
    bool anyKnown = false;
    for (int row = top + count; row <= bottom && !anyKnown; ++row)
      for (int column = 1; column <= columns && !anyKnown; ++column) anyKnown = shown_[row - 1][column - 1].known;
    if (!anyKnown) continue;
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
    for (int row = top; row <= bottom; ++row)
      for (int column = 1; column <= columns; ++column)
        shown_[row - 1][column - 1] =
            row + count <= bottom ? shown_[row + count - 1][column - 1] : ShownCell{' ', 7, false};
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
  const int columns = visibleColumns();
  for (int row = 1; row <= rows; ++row) {
    const int pageRow = row + viewTop_;
    ShownCell* shown = shown_[row - 1];
    const Cell* cells = page_.row(pageRow);
    auto needed = [&](int column) {
      return needsDrawing(shown[column - 1], cells[column - 1], page_.touched(pageRow, column));
    };
    int column = 1;
    while (column <= columns) {
      if (!needed(column)) {
        ++column;
        continue;
      }
      // A run from here to the last needed cell, bridging short stretches of
      // cells that the terminal already shows correctly.
      int end = column;
      for (int next = column + 1; next <= columns && next - end <= kBridge + 1; ++next) {
        if (needed(next)) {
          end = next;
        } else if (!shown[next - 1].known) {
          break;  // never draw over what this renderer did not draw
        }
      }
      emitCursorTo(row, column);
      for (; column <= end; ++column) {
        const Cell& cell = cells[column - 1];
        emitAttribute(cell.attribute);
        const GlyphBytes& glyph = glyphBytes(cell.character, utf8_);
        std::memcpy(out_ + used_, glyph.bytes, glyph.length);
        used_ += glyph.length;
        shown[column - 1] = ShownCell{cell.character, cell.attribute, true};
      }
      // The glyph in the terminal's last column leaves the cursor's place to
      // the terminal's wrap rule: move explicitly next time.
      termCursorColumn_ = column <= termColumns_ ? column : 0;
      if (termCursorColumn_ == 0) termCursorRow_ = 0;
    }
  }
}

void TerminalRenderer::emitCursor() {
  const int rows = visibleRows();
  int row = page_.cursorRow - viewTop_;
  int column = page_.cursorColumn;
  row = std::clamp(row, 1, rows);
  column = std::clamp(column, 1, std::min(termColumns_, std::max<int>(page_.columns(), 1)));
  emitCursorTo(row, column);
  finalRow_ = row;
  finalColumn_ = column;
  // The rows below the cursor's that hold text, down to the text area's end.
  const int lastTextRow = std::min(rows, std::min<int>(textAreaEnd_, page_.rows()) - viewTop_);
  textEndRow_ = row;
  while (textEndRow_ < lastTextRow && !pageRowBlank(textEndRow_ + 1 + viewTop_)) ++textEndRow_;
  if (page_.cursorVisible) {
    const int style = page_.cursorEnd - page_.cursorStart >= 2 ? kStyleBlock : kStyleUnderline;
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
  cellsSinceUpdate_ = 0;
  // A terminal with fewer rows shows the page from its top down to the
  // cursor's row at least: on a terminal of 24 rows, rows 1..24 of 25 while
  // the cursor is above the last row.
  const int rows = visibleRows();
  const int top = std::clamp(page_.cursorRow - rows, 0, page_.rows() - rows);
  if (top != viewTop_) {
    viewTop_ = top;
    clearPending_ = true;
  }

  emit("\x1b[?25l");  // hidden while drawing, whatever it was
  const size_t startOfDrawing = used_;
  if (clearPending_) {
    emit("\x1b[0m\x1b[H\x1b[2J");
    termAttribute_ = kNormalAttribute;
    termCursorRow_ = termCursorColumn_ = 1;
    forgetShown();
    clearPending_ = false;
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

bool TerminalRenderer::pageRowBlank(int row) const {
  const Cell* cells = page_.row(row);
  for (int column = 0; column < page_.columns(); ++column)
    if (cells[column].character != ' ' && cells[column].character != 0) return false;
  return true;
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
  size_t n = appendText(out, 0, "\x1b[r\x1b[0m\x1b[");  // the scroll region reset homes the cursor
  n = appendNumber(out, n, std::clamp(row, 1, 9999));
  n = appendText(out, n, ";");
  n = appendNumber(out, n, std::clamp(column, 1, 9999));
  n = appendText(out, n, "H");
  // Text goes on below the cursor: to its last row first.
  if (textEndRow > row) {
    n = appendText(out, n, "\x1b[");
    n = appendNumber(out, n, std::clamp(textEndRow, 1, 9999));
    n = appendText(out, n, "H");
  }
  // Behind text: to the start of the next row, scrolling on the bottom row.
  if (column > 1 || textEndRow > row) n = appendText(out, n, "\r\n");
  n = appendText(out, n, "\x1b[");
  n = appendNumber(out, n, std::clamp(cursorStyle, 0, 99));
  n = appendText(out, n, " q\x1b[?25h");
  return n;
}

}  // namespace rangsum
