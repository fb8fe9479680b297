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

 private:
  int64_t lastUpdateMs_ = 0;
  uint32_t nextClockRead_ = kCellsPerClockRead;
};

}  // namespace rangsum
