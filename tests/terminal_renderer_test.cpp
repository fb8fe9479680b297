// The terminal renderer: bytes out, replayed into a small terminal model, must
// show exactly the page (clipped to the terminal), never carry a control byte
// of the page, never write outside the terminal, and stay small for long runs.
#include "terminal/terminal_renderer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "terminal/terminal_glyphs.h"
#include "testing/text_page.h"

namespace rangsum {
namespace {

// A terminal that understands exactly the sequences the renderer may send and
// records a failure for anything else.
class TerminalModel {
 public:
  struct Cell {
    uint32_t codePoint = ' ';
    int attribute = -1;  // -1: never drawn by the renderer
  };
  TerminalModel(int columns, int rows)
      : columns_(columns),
        rows_(rows),
        cells_(static_cast<size_t>(rows), std::vector<Cell>(static_cast<size_t>(columns))) {}

  void fill(uint32_t codePoint) {
    for (auto& row : cells_)
      for (auto& cell : row) cell = Cell{codePoint, -1};
  }
  const Cell& cell(int row, int column) const { return cells_[at(row)][at(column)]; }
  int cursorRow() const { return row_; }
  int cursorColumn() const { return column_; }
  bool cursorVisible() const { return visible_; }
  int cursorStyle() const { return style_; }
  int bells() const { return bells_; }
  bool scrollRegionReset() const { return top_ == 1 && bottom_ == rows_; }

  void feed(const uint8_t* bytes, size_t length) {
    for (size_t i = 0; i < length;) i = step(bytes, length, i);
  }
  // The give-back at the end may end the last line (CR LF); no update may.
  void feedRestore(const uint8_t* bytes, size_t length) {
    givingBack_ = true;
    feed(bytes, length);
    givingBack_ = false;
  }

 private:
  // The index of a row or column counted from 1.
  static size_t at(int oneBased) { return static_cast<size_t>(oneBased - 1); }
  void lineEnd(uint8_t c) {
    pendingWrap_ = false;
    if (c == '\r') {
      column_ = 1;
    } else if (row_ == bottom_) {
      for (int r = top_; r < bottom_; ++r) cells_[at(r)] = cells_[at(r + 1)];
      cells_[at(bottom_)] = std::vector<Cell>(static_cast<size_t>(columns_), Cell{' ', attribute_});
    } else if (row_ < rows_) {
      ++row_;
    }
  }
  size_t step(const uint8_t* b, size_t n, size_t i) {
    const uint8_t c = b[i];
    if (c == 0x1B) return escape(b, n, i + 1);
    if (c == 0x07) {
      ++bells_;
      return i + 1;
    }
    if ((c == '\r' || c == '\n') && givingBack_) {
      lineEnd(c);
      return i + 1;
    }
    if (c < 0x20 || c == 0x7F) {
      ADD_FAILURE() << "raw control byte " << int(c) << " sent";
      return i + 1;
    }
    // One UTF-8 character.
    uint32_t u = c;
    size_t len = 1;
    if (c >= 0xE0) {
      u = c & 0x0F;
      len = 3;
    } else if (c >= 0xC0) {
      u = c & 0x1F;
      len = 2;
    }
    for (size_t k = 1; k < len; ++k) u = (u << 6) | (b[i + k] & 0x3F);
    put(u);
    return i + len;
  }
  void put(uint32_t u) {
    if (pendingWrap_) ADD_FAILURE() << "a glyph relies on the terminal's wrap at row " << row_;
    if (row_ < 1 || row_ > rows_ || column_ < 1 || column_ > columns_) {
      ADD_FAILURE() << "glyph outside the terminal";
      return;
    }
    cells_[at(row_)][at(column_)] = Cell{u, attribute_};
    if (column_ == columns_) {
      pendingWrap_ = true;
    } else {
      ++column_;
    }
  }
  size_t escape(const uint8_t* b, size_t n, size_t i) {
    if (i < n && b[i] == 'D') {  // index
      pendingWrap_ = false;
      if (row_ == bottom_) {
        for (int r = top_; r < bottom_; ++r) cells_[at(r)] = cells_[at(r + 1)];
        cells_[at(bottom_)] = std::vector<Cell>(static_cast<size_t>(columns_), Cell{' ', attribute_});
      } else if (row_ < rows_) {
        ++row_;
      }
      return i + 1;
    }
    if (i >= n || b[i] != '[') {
      ADD_FAILURE() << "unexpected escape sequence";
      return i;
    }
    ++i;
    bool privateMode = false;
    if (i < n && b[i] == '?') {
      privateMode = true;
      ++i;
    }
    std::vector<int> params{0};
    bool space = false;
    for (; i < n && ((b[i] >= '0' && b[i] <= '9') || b[i] == ';' || b[i] == ' '); ++i) {
      if (b[i] == ';') {
        params.push_back(0);
      } else if (b[i] == ' ') {
        space = true;
      } else {
        params.back() = params.back() * 10 + (b[i] - '0');
      }
    }
    if (i >= n) {
      ADD_FAILURE() << "sequence cut off";
      return i;
    }
    const uint8_t final = b[i];
    auto param = [&](size_t k, int absent) { return k < params.size() && params[k] != 0 ? params[k] : absent; };
    if (privateMode && params[0] == 25 && (final == 'h' || final == 'l')) {
      visible_ = final == 'h';
    } else if (space && final == 'q') {
      style_ = params[0];
    } else if (final == 'H') {
      row_ = param(0, 1);
      column_ = param(1, 1);
      pendingWrap_ = false;
      if (row_ > rows_ || column_ > columns_) ADD_FAILURE() << "cursor moved outside the terminal";
    } else if (final == 'J' && params[0] == 2) {
      for (auto& row : cells_)
        for (auto& cell : row) cell = Cell{' ', attribute_};
    } else if (final == 'r') {
      top_ = param(0, 1);
      bottom_ = param(1, rows_);
      if (bottom_ > rows_ || top_ >= bottom_) ADD_FAILURE() << "bad scroll region";
      row_ = column_ = 1;
      pendingWrap_ = false;
    } else if (final == 'm') {
      int fg = 7, bg = 0, bright = 0, blink = 0;
      constexpr int kPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};  // ANSI colour to PC colour
      for (int p : params) {
        if (p >= 30 && p <= 37) fg = kPc[p - 30];
        if (p >= 90 && p <= 97) fg = kPc[p - 90], bright = 8;
        if (p >= 40 && p <= 47) bg = kPc[p - 40];
        if (p == 5) blink = 0x80;
      }
      attribute_ = blink | (bg << 4) | bright | fg;
    } else {
      ADD_FAILURE() << "unexpected sequence ending in " << char(final);
    }
    return i + 1;
  }

  int columns_, rows_;
  std::vector<std::vector<Cell>> cells_;
  int row_ = 1, column_ = 1;
  bool pendingWrap_ = false;
  int top_ = 1, bottom_;
  int attribute_ = 7;
  bool visible_ = true;
  int style_ = -1;
  int bells_ = 0;
  bool givingBack_ = false;

 public:
  void init() { bottom_ = rows_; }
};

TerminalModel makeModel(int columns, int rows) {
  TerminalModel model(columns, rows);
  model.init();
  return model;
}

size_t frame(TerminalRenderer& renderer, TerminalModel& model) {
  const size_t n = renderer.renderUpdate();
  model.feed(renderer.updateBytes(), n);
  return n;
}

// The terminal shows the page rows [top + 1 ..] in its top-left cells.
void expectShowsPage(const TerminalModel& model, const TerminalRenderer& renderer, int columns, int rows, int top,
                     const std::string& where) {
  const TerminalPage& page = renderer.page();
  for (int row = 1; row <= std::min<int>(rows, page.rows()); ++row)
    for (int column = 1; column <= std::min<int>(columns, page.columns()); ++column) {
      const Cell& want = page.cell(row + top, column);
      const TerminalModel::Cell& got = model.cell(row, column);
      ASSERT_EQ(got.codePoint, glyphCodePoint(want.character)) << where << " at " << row << "," << column;
      ASSERT_EQ(got.attribute, want.attribute) << where << " at " << row << "," << column;
    }
}

struct Geometry {
  int terminalColumns, terminalRows;
  uint8_t pageColumns, pageRows;
};

// Random page operations with frames in between: after every frame the
// terminal shows the page exactly, at every relation of terminal and page size.
TEST(TerminalRenderer, EveryFrameShowsThePage) {
  // clang-format off
  const Geometry geometries[] = {
      {80, 25, 80, 25}, {40, 25, 40, 25}, {80, 50, 80, 50},  // the page is the terminal
      {80, 24, 80, 25}, {132, 43, 80, 43},                   // page taller / narrower than the terminal
      {30, 10, 80, 25},                                      // a terminal smaller both ways
  };
  // clang-format on
  for (const Geometry& g : geometries) {
    std::mt19937 random(1234);
    TerminalRenderer renderer;
    renderer.setTerminalSize(g.terminalColumns, g.terminalRows, false);
    renderer.setMode(g.pageColumns, g.pageRows, true);
    TerminalModel model = makeModel(g.terminalColumns, g.terminalRows);
    TextPage reference;  // the same operations on the plain page
    reference.reset(g.pageColumns, g.pageRows);
    auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const std::string where = std::to_string(g.terminalColumns) + "x" + std::to_string(g.terminalRows);
    for (int step = 0; step < 3000; ++step) {
      const int rows = g.pageRows, columns = g.pageColumns;
      const uint8_t attribute = static_cast<uint8_t>(pick(0, 3) == 0 ? pick(0, 255) : 7);
      // clang-format off
      switch (pick(0, 9)) {
        case 0:
        case 1:
        case 2: {
          uint8_t text[100];
          const int length = pick(1, 90);
          for (int i = 0; i < length; ++i) text[i] = static_cast<uint8_t>(pick(0, 3) == 0 ? pick(0, 255) : pick('0', 'z'));
          const auto row = static_cast<uint8_t>(pick(1, rows)), column = static_cast<uint8_t>(pick(1, columns));
          renderer.putRun(row, column, text, static_cast<uint16_t>(length), attribute);
          reference.putRun(row, column, text, static_cast<uint16_t>(length), attribute);
          break;
        }
        case 3: {
          const auto row = static_cast<uint8_t>(pick(1, rows)), column = static_cast<uint8_t>(pick(1, columns));
          const auto character = static_cast<uint8_t>(pick(0, 255));
          renderer.putCell(row, column, character, attribute);
          reference.putCell(row, column, character, attribute);
          break;
        }
        case 4:
        case 5:
          // The print area's scroll, sometimes the whole page's (the teletype).
        {
          const auto top = static_cast<uint8_t>(pick(0, 4) == 0 ? pick(1, rows) : 1);
          const auto bottom = static_cast<uint8_t>(pick(0, 4) == 0 ? rows : rows - 1);
          renderer.scrollUp(top, bottom, attribute);
          reference.scrollUp(top, bottom, attribute);
          break;
        }
        case 6: {
          const int top = pick(1, rows), left = pick(1, columns);
          const auto bottom = static_cast<uint8_t>(pick(top, rows)), right = static_cast<uint8_t>(pick(left, columns));
          renderer.blankRect(static_cast<uint8_t>(top), static_cast<uint8_t>(left), bottom, right, attribute);
          reference.blankRect(static_cast<uint8_t>(top), static_cast<uint8_t>(left), bottom, right, attribute);
          break;
        }
        case 7:
          renderer.placeCursor(static_cast<uint8_t>(pick(1, rows)), static_cast<uint8_t>(pick(1, columns)));
          break;
        case 8:
          if (pick(0, 1) == 0) {
            renderer.hideCursor();
          } else {
            renderer.setCursorShape(static_cast<uint8_t>(pick(0, 1) ? 7 : 4), 7);
          }
          break;
        case 9: {
          frame(renderer, model);
          const TerminalPage& page = renderer.page();
          for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= columns; ++c)
              ASSERT_EQ(page.cell(r, c), reference.cell(r, c)) << where << " page cell " << r << "," << c;
          // The rows in view keep the cursor visible.
          const int view = std::min<int>(g.terminalRows, page.rows());
          const int top = page.cursorRow > view ? page.cursorRow - view : 0;
          expectShowsPage(model, renderer, g.terminalColumns, g.terminalRows, top, where + " step " + std::to_string(step));
          if (::testing::Test::HasFatalFailure()) return;
          EXPECT_EQ(model.cursorRow(), page.cursorRow - top) << where;
          EXPECT_EQ(model.cursorColumn(), std::min<int>(page.cursorColumn, g.terminalColumns)) << where;
          EXPECT_EQ(model.cursorVisible(), page.cursorVisible) << where;
          EXPECT_TRUE(model.scrollRegionReset()) << where;
          break;
        }
      }
      // clang-format on
    }
  }
}

// Writes the values 1..limit as the count does: each value with its blanks,
// a new line (a scroll of the print area) when the next one does not fit.
void runCount(TerminalRenderer& renderer, long limit, TerminalModel* model, size_t& bytes, int valuesPerFrame) {
  int row = 1, column = 1;
  for (long value = 1; value <= limit; ++value) {
    std::string text = " ";
    text += std::to_string(value);
    text += ' ';
    if (column + static_cast<int>(text.size()) - 1 > 80) {
      column = 1;
      if (row == 24) {
        renderer.scrollUp(1, 24, 7);
      } else {
        ++row;
      }
    }
    renderer.putRun(static_cast<uint8_t>(row), static_cast<uint8_t>(column),
                    reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint16_t>(text.size()), 7);
    column += static_cast<int>(text.size());
    renderer.placeCursor(static_cast<uint8_t>(row), static_cast<uint8_t>(column));
    if (valuesPerFrame > 0 && value % valuesPerFrame == 0) {
      const size_t n = renderer.renderUpdate();
      if (model != nullptr) model->feed(renderer.updateBytes(), n);
      bytes += n;
    }
  }
  const size_t n = renderer.renderUpdate();
  if (model != nullptr) model->feed(renderer.updateBytes(), n);
  bytes += n;
}

TEST(TerminalRenderer, LongOutputCostsWhatIsOnTheScreenNotWhatWasWritten) {
  constexpr long kLimit = 200000;  // about 1.4 million characters of output
  constexpr size_t kScreenCells = 80 * 25;
  struct Case {
    const char* name;
    int valuesPerFrame;  // 0: only the final frame
    size_t maxBytesPerFrame;
  };
  // clang-format off
  const Case cases[] = {
      {"one frame at the end", 0, 3 * kScreenCells},
      {"a frame every 5000 values", 5000, 3 * kScreenCells},
  };
  // clang-format on
  for (const Case& c : cases) {
    TerminalRenderer renderer;
    renderer.setTerminalSize(80, 25, false);
    renderer.setMode(80, 25, true);
    TerminalModel model = makeModel(80, 25);
    size_t bytes = 0;
    runCount(renderer, kLimit, &model, bytes, c.valuesPerFrame);
    const size_t frames = c.valuesPerFrame == 0 ? 1 : 1 + static_cast<size_t>(kLimit / c.valuesPerFrame);
    EXPECT_LE(bytes, frames * c.maxBytesPerFrame) << c.name;
    EXPECT_LT(bytes, 1400000u / 10) << c.name;
    expectShowsPage(model, renderer, 80, 25, 0, c.name);
  }
}

TEST(TerminalRenderer, ScrollsTheTerminalInsteadOfRedrawing) {
  TerminalRenderer renderer;
  renderer.setTerminalSize(80, 25, false);
  renderer.setMode(80, 25, true);
  TerminalModel model = makeModel(80, 25);
  renderer.blankRect(1, 1, 25, 80, 7);  // as clearing the screen does first
  for (int row = 1; row <= 24; ++row) {
    const std::string text = "row " + std::to_string(row) + std::string(60, '.');
    renderer.putRun(static_cast<uint8_t>(row), 1, reinterpret_cast<const uint8_t*>(text.data()),
                    static_cast<uint16_t>(text.size()), 7);
  }
  frame(renderer, model);
  renderer.scrollUp(1, 24, 7);
  renderer.putRun(24, 1, reinterpret_cast<const uint8_t*>("new"), 3, 7);
  const size_t n = frame(renderer, model);
  expectShowsPage(model, renderer, 80, 25, 0, "after one scroll");
  EXPECT_LT(n, 200u) << "one scroll and one row, not 24 rows";
}

TEST(TerminalRenderer, NothingChangedSendsNothing) {
  TerminalRenderer renderer;
  renderer.setTerminalSize(80, 25, false);
  renderer.setMode(80, 25, true);
  renderer.putRun(3, 5, reinterpret_cast<const uint8_t*>("abc"), 3, 7);
  EXPECT_GT(renderer.renderUpdate(), 0u);
  EXPECT_EQ(renderer.renderUpdate(), 0u);
  renderer.putRun(3, 5, reinterpret_cast<const uint8_t*>("abc"), 3, 7);  // the same cells again
  EXPECT_EQ(renderer.renderUpdate(), 0u);
}

// Without a mode switch the terminal keeps what it showed before, except in
// the cells the program writes.
TEST(TerminalRenderer, CellsNeverWrittenKeepTheTerminalsText) {
  TerminalRenderer renderer;
  renderer.setTerminalSize(80, 25, false);
  renderer.setMode(80, 25, false);
  TerminalModel model = makeModel(80, 25);
  model.fill('X');
  renderer.putRun(3, 5, reinterpret_cast<const uint8_t*>("ab  cd"), 6, 7);
  frame(renderer, model);
  std::string row3, row4;
  for (int column = 1; column <= 12; ++column) {
    row3 += static_cast<char>(model.cell(3, column).codePoint);
    row4 += static_cast<char>(model.cell(4, column).codePoint);
  }
  EXPECT_EQ(row3, "XXXXab  cdXX");
  EXPECT_EQ(row4, "XXXXXXXXXXXX");
  // A mode switch clears the whole terminal.
  renderer.setMode(80, 25, true);
  frame(renderer, model);
  EXPECT_EQ(model.cell(4, 1).codePoint, uint32_t{' '});
}

TEST(TerminalRenderer, GlyphsPerLocale) {
  const uint8_t text[] = {'A', 0x01, 0x07, 0x0D, 0x1B, 0x82, 0x87, 0x7F, 0xDB, 0x00};
  struct Case {
    bool utf8;
    std::vector<uint32_t> shown;
  };
  // clang-format off
  const Case cases[] = {
      {true, {'A', 0x263A, 0x2022, 0x266A, 0x2190, 0x00E9, 0x00E7, 0x2302, 0x2588, ' '}},
      {false, {'A', '?', '?', '?', '?', '?', '?', '?', '?', ' '}},
  };
  // clang-format on
  for (const Case& c : cases) {
    TerminalRenderer renderer;
    renderer.setUtf8(c.utf8);
    renderer.setTerminalSize(80, 25, false);
    renderer.setMode(80, 25, true);
    TerminalModel model = makeModel(80, 25);  // fails on any raw control byte
    renderer.putRun(1, 1, text, sizeof text, 7);
    frame(renderer, model);
    for (size_t i = 0; i < sizeof text; ++i)
      EXPECT_EQ(model.cell(1, static_cast<int>(i) + 1).codePoint, c.shown[i])
          << "utf8 " << c.utf8 << " code " << int(text[i]);
    EXPECT_EQ(model.bells(), 0);
  }
}

TEST(TerminalRenderer, AttributesMapPcColoursToAnsi) {
  struct Case {
    uint8_t attribute;
    const char* sequence;
  };
  // clang-format off
  const Case cases[] = {
      {0x07, "\x1b[0m"},         // the normal attribute: the terminal's own colours
      {0x1F, "\x1b[0;97;44m"},    // bright white on blue
      {0x4E, "\x1b[0;93;41m"},    // yellow on red
      {0x82, "\x1b[0;5;32;40m"},  // blinking green
      {0x63, "\x1b[0;36;43m"},    // cyan on brown
  };
  // clang-format on
  for (const Case& c : cases) {
    TerminalRenderer renderer;
    renderer.setTerminalSize(80, 25, false);
    renderer.setMode(80, 25, false);
    renderer.putCell(2, 2, 'x', c.attribute);
    const std::string bytes(reinterpret_cast<const char*>(renderer.updateBytes()), renderer.renderUpdate());
    EXPECT_NE(bytes.find(std::string(c.sequence) + "x"), std::string::npos) << int(c.attribute);
  }
}

TEST(TerminalRenderer, CursorShapesAndTheFinalFrame) {
  TerminalRenderer renderer;
  renderer.setTerminalSize(80, 25, false);
  renderer.setMode(80, 25, true);
  TerminalModel model = makeModel(80, 25);
  struct Case {
    uint8_t start, end;
    int style;
  };
  const Case cases[] = {{7, 7, 3}, {4, 7, 1}, {12, 12, 3}, {4, 12, 1}};
  for (const Case& c : cases) {
    renderer.setCursorShape(c.start, c.end);
    frame(renderer, model);
    EXPECT_EQ(model.cursorStyle(), c.style) << int(c.start) << "-" << int(c.end);
    EXPECT_TRUE(model.cursorVisible());
  }
  renderer.hideCursor();
  renderer.putRun(10, 1, reinterpret_cast<const uint8_t*>("total"), 5, 7);
  renderer.placeCursor(11, 1);
  renderer.ringBell();
  frame(renderer, model);
  EXPECT_FALSE(model.cursorVisible());
  EXPECT_EQ(model.bells(), 1);
  // The end: text stays, cursor at the output position, shown, default shape.
  model.feedRestore(renderer.updateBytes(), renderer.renderFinal());
  EXPECT_EQ(model.cell(10, 1).codePoint, uint32_t{'t'});
  EXPECT_EQ(model.cursorRow(), 11);
  EXPECT_EQ(model.cursorColumn(), 1);
  EXPECT_TRUE(model.cursorVisible());
  EXPECT_EQ(model.cursorStyle(), 0);
  EXPECT_TRUE(model.scrollRegionReset());
}

// A cursor that stands behind blanks only (a count caught between the scroll
// of its line break and the return to column 1) is given back at the start
// of its row: the shell's line follows the last values at once, with no
// empty row above it. Behind text it moves to the next row as before.
TEST(TerminalRenderer, CursorBehindBlanksOnlyIsGivenBackAtItsRowsStart) {
  struct Case {
    const char* name;
    const char* text;  // on row 24, from column 1
    int cursorRow, cursorColumn, shellRow;
  };
  const Case cases[] = {
      {"blanks only", "", 24, 78, 24},
      {"behind text", " 1  2 ", 24, 78, 25},
  };
  for (const Case& c : cases) {
    TerminalRenderer renderer;
    renderer.setTerminalSize(80, 25, false);
    renderer.setMode(80, 25, true);
    renderer.setTextAreaEnd(24);
    TerminalModel model = makeModel(80, 25);
    renderer.putRun(23, 1, reinterpret_cast<const uint8_t*>(" 9 "), 3, 7);
    renderer.putRun(24, 1, reinterpret_cast<const uint8_t*>(c.text), static_cast<uint16_t>(std::strlen(c.text)), 7);
    renderer.placeCursor(static_cast<uint8_t>(c.cursorRow), static_cast<uint8_t>(c.cursorColumn));
    frame(renderer, model);
    EXPECT_EQ(renderer.terminalCursorColumn(), c.text[0] == 0 ? 1 : c.cursorColumn) << c.name;
    uint8_t bytes[TerminalRenderer::kRestoreMax];
    const size_t n = TerminalRenderer::restoreSequence(
        bytes, renderer.terminalCursorRow(), renderer.terminalCursorColumn(), renderer.terminalTextEndRow(), 0);
    model.feedRestore(bytes, n);
    EXPECT_EQ(model.cursorRow(), c.shellRow) << c.name;
    EXPECT_EQ(model.cursorColumn(), 1) << c.name;
  }
}

// A change of the cursor's shape is sent as the steady form of the new
// shape, then its blinking form, in the one update that changes it (Konsole
// shows a blinking cursor's new shape at once only when its blinking changes
// too); an update that keeps the shape sends no style.
TEST(TerminalRenderer, ShapeChangeSendsTheSteadyFormFirst) {
  TerminalRenderer renderer;
  renderer.setTerminalSize(80, 25, false);
  renderer.setMode(80, 25, true);
  const auto update = [&renderer] {
    return std::string(reinterpret_cast<const char*>(renderer.updateBytes()), renderer.renderUpdate());
  };
  renderer.setCursorShape(7, 7);
  EXPECT_NE(update().find("\x1b[4 q\x1b[3 q\x1b[?25h"), std::string::npos);
  renderer.setCursorShape(4, 7);  // insert: the block
  EXPECT_EQ(update(), "\x1b[?25l\x1b[2 q\x1b[1 q\x1b[?25h");
  renderer.placeCursor(1, 2);
  EXPECT_EQ(update().find(" q"), std::string::npos);
  renderer.setCursorShape(7, 7);
  EXPECT_EQ(update(), "\x1b[?25l\x1b[4 q\x1b[3 q\x1b[?25h");
}

// The rows below the text area (the key labels) are no text of the entry:
// the shell goes on right below the entry, over the labels, and nothing
// scrolls. Without a text area set, the last row counts as text.
TEST(TerminalRenderer, RestoreLooksForTheTextEndOnlyInTheTextArea) {
  struct Case {
    const char* name;
    int textAreaEnd;   // 0: not set
    int textRowAfter;  // where the entry's first row is after the give-back
  };
  for (const Case& c : {Case{"labels below the text area", 24, 23}, Case{"every row text", 0, 22}}) {
    TerminalRenderer renderer;
    renderer.setTerminalSize(80, 25, false);
    renderer.setMode(80, 25, true);
    if (c.textAreaEnd != 0) renderer.setTextAreaEnd(static_cast<uint8_t>(c.textAreaEnd));
    TerminalModel model = makeModel(80, 25);
    renderer.putRun(23, 1, reinterpret_cast<const uint8_t*>("entry"), 5, 7);
    renderer.putRun(24, 1, reinterpret_cast<const uint8_t*>("goes on"), 7, 7);
    renderer.putRun(25, 1, reinterpret_cast<const uint8_t*>("1"), 1, 7);
    renderer.setCursorShape(7, 7);
    renderer.placeCursor(23, 3);
    frame(renderer, model);
    model.feedRestore(renderer.updateBytes(), renderer.renderFinal());
    EXPECT_EQ(model.cursorRow(), 25) << c.name;
    EXPECT_EQ(model.cell(c.textRowAfter, 1).codePoint, uint32_t{'e'}) << c.name;
  }
}

// Where the last text ends decides where the shell goes on: behind text the
// cursor moves to the start of the next row (the terminal scrolls on its
// bottom row), in column 1 it stays. The style put back is the one the
// terminal reported, else its default.
TEST(TerminalRenderer, RestoreLeavesTheShellARowOfItsOwn) {
  struct Case {
    const char* name;
    uint8_t row, column;
    int reportedStyle;  // -1: the terminal reported none
    int rowAfter;
    int styleAfter;
    int textRows;  // rows of text from `row` down
  };
  // clang-format off
  const Case cases[] = {
      {"after the total, column 1", 5, 1, -1, 5, 0, 1},
      {"behind text", 5, 12, 2, 6, 2, 1},
      {"behind text on the bottom row", 25, 12, 6, 25, 6, 1},
      {"in the last column", 10, 80, 4, 11, 4, 1},
      {"moved back into an entry that goes on below", 5, 12, -1, 7, 0, 2},
      {"at the start of an entry's first row", 5, 1, -1, 7, 0, 2},
      {"an entry that goes on to the print area's last row", 23, 3, -1, 25, 0, 2},
  };
  // clang-format on
  for (const Case& c : cases) {
    TerminalRenderer renderer;
    renderer.setTerminalSize(80, 25, false);
    renderer.setMode(80, 25, true);
    if (c.reportedStyle >= 0) renderer.setCursorStyleToRestore(c.reportedStyle);
    TerminalModel model = makeModel(80, 25);
    for (int r = 0; r < c.textRows; ++r)
      renderer.putRun(static_cast<uint8_t>(c.row + r), 1, reinterpret_cast<const uint8_t*>("last text"), 9, 7);
    renderer.setCursorShape(7, 7);
    renderer.placeCursor(c.row, c.column);
    frame(renderer, model);
    model.feedRestore(renderer.updateBytes(), renderer.renderFinal());
    EXPECT_EQ(model.cursorRow(), c.rowAfter) << c.name;
    EXPECT_EQ(model.cursorColumn(), 1) << c.name;
    EXPECT_EQ(model.cursorStyle(), c.styleAfter) << c.name;
    // Scrolled up on the bottom row: the text is on row 24, row 25 is blank.
    const int textRow = c.row == 25 ? 24 : c.row;
    EXPECT_EQ(model.cell(textRow, 1).codePoint, uint32_t{'l'}) << c.name;
    if (c.row == 25) {
      EXPECT_EQ(model.cell(25, 1).codePoint, uint32_t{' '}) << c.name;
    }
  }
}

// The signal path builds the same bytes from the last update's position.
TEST(TerminalRenderer, RestoreSequenceForTheSignalPath) {
  struct Case {
    int row, column, textEndRow, style;
    const char* bytes;
  };
  // clang-format off
  const Case cases[] = {
      {24, 80, 24, 0, "\x1b[r\x1b[0m\x1b[24;80H\r\n\x1b[0 q\x1b[?25h"},
      {11, 1, 11, 2, "\x1b[r\x1b[0m\x1b[11;1H\x1b[2 q\x1b[?25h"},
      {11, 1, 12, 2, "\x1b[r\x1b[0m\x1b[11;1H\x1b[12H\r\n\x1b[2 q\x1b[?25h"},
      {1, 9999, 9999, 99, "\x1b[r\x1b[0m\x1b[1;9999H\x1b[9999H\r\n\x1b[99 q\x1b[?25h"},  // the longest
  };
  // clang-format on
  for (const Case& c : cases) {
    uint8_t bytes[TerminalRenderer::kRestoreMax];
    const size_t n = TerminalRenderer::restoreSequence(bytes, c.row, c.column, c.textEndRow, c.style);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), n), c.bytes);
  }
}

TEST(TerminalRenderer, ResizeRedrawsClipped) {
  TerminalRenderer renderer;
  renderer.setTerminalSize(80, 25, false);
  renderer.setMode(80, 25, true);
  TerminalModel wide = makeModel(80, 25);
  for (int row = 1; row <= 25; ++row)
    renderer.putRun(static_cast<uint8_t>(row), 1, reinterpret_cast<const uint8_t*>("0123456789ABCDEFGHIJ"), 20, 7);
  renderer.placeCursor(20, 15);
  frame(renderer, wide);
  // The terminal shrinks to 12x10: everything is drawn again, clipped, with
  // the cursor's row in view.
  renderer.setTerminalSize(12, 10);
  TerminalModel small = makeModel(12, 10);
  frame(renderer, small);
  expectShowsPage(small, renderer, 12, 10, 10, "12x10");
  EXPECT_EQ(small.cursorRow(), 10);
  EXPECT_EQ(small.cursorColumn(), 12);
}

}  // namespace
}  // namespace rangsum
