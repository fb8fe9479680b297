// Standard output on its way to the platform: one fixed buffer of 64 KiB,
// handed over in large pieces, so that a count does not cost a write per
// value. It is emptied whenever it fills, and before the program waits for
// a key or for standard input, pauses or ends (the waits in console.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "interface/platform.h"

namespace rangsum {

class StdoutBuffer {
 public:
  static constexpr size_t kSize = 1 << 16;

  void write(Platform& to, const uint8_t* bytes, size_t length) {
    if (length <= kSize - used_) {
      std::memcpy(bytes_ + used_, bytes, length);
      used_ += length;
    } else {
      writeLong(to, bytes, length);
    }
  }
  void writeByte(Platform& to, uint8_t byte) {
    if (used_ == kSize) flush(to);
    bytes_[used_++] = byte;
  }
  // For a short piece built in place: a place in the buffer for at least
  // room more bytes (emptying it first when it has less), where the caller
  // writes; keep(length) then takes the first length bytes written there,
  // length <= room.
  uint8_t* space(Platform& to, size_t room) {
    if (kSize - used_ < room) [[unlikely]]
      flushNow(to);
    return bytes_ + used_;
  }
  void keep(size_t length) { used_ += length; }
  // Hands the bytes over. The buffer is empty before the platform sees
  // them, so a write that leaves by an exception (a test platform's limit)
  // leaves nothing behind for the next run.
  void flush(Platform& to) {
    if (used_ == 0) return;
    const size_t length = used_;
    used_ = 0;
    to.writeStdout(bytes_, length);
  }
  // Forgets what was not handed over (a new run starts).
  void discard() { used_ = 0; }

 private:
  [[gnu::noinline]] void flushNow(Platform& to) { flush(to); }
  void writeLong(Platform& to, const uint8_t* bytes, size_t length) {
    flush(to);
    if (length >= kSize) {
      to.writeStdout(bytes, length);
    } else {
      std::memcpy(bytes_, bytes, length);
      used_ = length;
    }
  }

  uint8_t bytes_[kSize];
  size_t used_ = 0;
};

}  // namespace rangsum
