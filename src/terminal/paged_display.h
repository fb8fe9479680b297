// The display half of a platform whose screen is a text page kept in memory
// and brought to the real display in updates (the terminal renderer, the
// Windows console screen): every write of the program goes to the page, and
// after each the update pacer says whether an update may be due:
//   - a cell, a scroll or a blanked block: unless the pacer holds updates
//     back (a scroll of many lines is being filled again);
//   - a row of text: once the rows held back are written;
//   - a scroll of many lines: the block's rows are held back until the
//     output has written them again, so that no update shows it blank.
// Owner, the platform that derives from this, implements the rest of the
// interface and paceUpdates(): it reads its clock and sends the update when
// one is due.
#pragma once

#include <cstdint>

#include "interface/platform.h"
#include "terminal/update_pacer.h"

namespace rangsum {

template <typename Page, typename Owner>
class PagedDisplay : public Platform {
 public:
  void setTextMode(uint8_t columns, uint8_t rows) override { display_.setMode(columns, rows, true); }
  void setTextAreaEnd(uint8_t lastRow) override { display_.setTextAreaEnd(lastRow); }
  // The display was never really switched: its text stays where it is, so
  // that the output remains visible after the program.
  bool restoreDisplayMode(const DisplayState&) override { return false; }
  void putCell(uint8_t row, uint8_t column, uint8_t character, uint8_t attribute) override {
    display_.putCell(row, column, character, attribute);
    if (!pacer_.held()) paced();
  }
  void putRun(uint8_t row, uint8_t column, const uint8_t* text, uint16_t length, uint8_t attribute) override {
    display_.putRun(row, column, text, length, attribute);
    if (pacer_.rowWritten()) paced();
  }
  void scrollUp(uint8_t top, uint8_t bottom, uint8_t fillAttribute) override {
    display_.scrollUpLines(top, bottom, fillAttribute, 1);
    if (!pacer_.held()) paced();
  }
  // The lines scrolled out are followed at once by the rows that fill the
  // block again (all but its last, which is the line being written).
  void scrollUpLines(uint8_t top, uint8_t bottom, uint8_t fillAttribute, uint16_t count) override {
    display_.scrollUpLines(top, bottom, fillAttribute, count);
    if (bottom > top) pacer_.holdForRows(static_cast<uint16_t>(bottom - top));
  }
  void blankRect(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right, uint8_t attribute) override {
    display_.blankRect(top, left, bottom, right, attribute);
    if (!pacer_.held()) paced();
  }
  void placeCursor(uint8_t row, uint8_t column) override { display_.placeCursor(row, column); }
  void setCursorShape(uint8_t start, uint8_t end) override { display_.setCursorShape(start, end); }
  void hideCursor() override { display_.hideCursor(); }
  void selectPage(uint8_t) override {}

 protected:
  Page display_;
  UpdatePacer pacer_;

 private:
  void paced() { static_cast<Owner*>(this)->paceUpdates(); }
};

}  // namespace rangsum
