// Delivery of the program's standard output to descriptor 1: every byte,
// with short writes continued, interrupted writes retried and a
// non-blocking descriptor waited for. A failed write stops the delivery
// there; its error number is kept (the first one), and the platform ends the
// run on it.
//
// While the screen is on the terminal, a write into a pipe or socket whose
// reader is slow or has stopped must not shut out the keyboard: the
// terminal's input is watched as well (poll on both), and the watch's
// handler takes a nearly full input queue out, so that the quit key still
// gets in. Such a descriptor is then written a pipe's atomic piece at a time
// (a piece the pipe has room for once poll says it takes more); a file or a
// device is written at once.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rangsum {

class StdoutDelivery {
 public:
  struct Watch {
    int descriptor;     // the terminal, read side
    void (*onInput)();  // input is there, or may be: look at the queue
  };

  // watch: null when there is no terminal to watch.
  void deliver(const uint8_t* bytes, size_t length, const Watch* watch);
  // The error number of the first failed delivery; 0 when none failed.
  int firstError() const { return firstErrno_; }

 private:
  bool waitsForAReader();
  void deliverWatching(const uint8_t* bytes, size_t length, const Watch& watch);
  void fail(int error) {
    if (firstErrno_ == 0) firstErrno_ = error;
  }

  enum class Kind : uint8_t { Unknown, Reader, Other };
  Kind kind_ = Kind::Unknown;
  int firstErrno_ = 0;
};

}  // namespace rangsum
