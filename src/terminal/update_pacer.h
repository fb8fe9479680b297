// When continuous output (a long count) has run long enough for the next
// update of the terminal: about 60 a second, with a coarse clock read only
// every few thousand cells written, so that the count pays almost nothing
// for it.
#pragma once

#include <cstdint>

namespace rangsum {

class UpdatePacer {
 public:
  static constexpr int64_t kIntervalMs = 16;
  static constexpr uint32_t kCellsPerClockRead = 4096;

  // An update has just been sent.
  void updated(int64_t nowMs) {
    lastUpdateMs_ = nowMs;
    nextClockRead_ = kCellsPerClockRead;
  }
  // Cells written since the last update: is the clock worth reading?
  bool clockDue(uint32_t cellsSinceUpdate) {
    if (cellsSinceUpdate < nextClockRead_) return false;
    nextClockRead_ = cellsSinceUpdate + kCellsPerClockRead;
    return true;
  }
  // Is the last update old enough?
  bool updateDue(int64_t nowMs) const { return nowMs - lastUpdateMs_ >= kIntervalMs; }

  // A scroll of many lines has just blanked a block whose next `rows` rows
  // the output writes at once (a counting run passing over lines nobody
  // could see): no paced update until they are written, so that none shows
  // the block blank or half filled.
  void holdForRows(uint16_t rows) { rowsHeld_ = rows; }
  bool held() const { return rowsHeld_ > 0; }
  // A row of text was written: true when it may be followed by an update.
  bool rowWritten() {
    if (rowsHeld_ == 0) return true;
    --rowsHeld_;
    return false;
  }

 private:
  int64_t lastUpdateMs_ = 0;
  uint32_t nextClockRead_ = kCellsPerClockRead;
  uint16_t rowsHeld_ = 0;
};

}  // namespace rangsum
