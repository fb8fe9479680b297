// Delivery of the flushed standard output to descriptor 1: every byte, with
// short writes continued, interrupted writes retried and a non-blocking
// descriptor waited for. A failed write loses its bytes and output goes on;
// the first failure's error number is kept for the end of the run.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rangsum {

class StdoutDelivery {
 public:
  void deliver(const uint8_t* bytes, size_t length);
  // The error number of the first failed delivery; 0 when none failed.
  int firstError() const { return firstErrno_; }

 private:
  int firstErrno_ = 0;
};

}  // namespace rangsum
