// Standard input, when it is a regular file, read in blocks.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

#include "platform/posix/system_calls.h"

namespace rangsum {

// Standard input from a regular file is read a block at a time; every other
// kind (pipe, terminal, device) byte by byte, so that a reader after this
// one finds every byte not taken. For the file the same holds through the
// offset: restoreOffset() puts it just behind the last byte taken, and is called
// at the end of every entry and at exit.
class StdinBlocks {
 public:
  // Whether standard input is a regular file (asked once).
  bool regular() {
    if (kind_ == Kind::Unknown) kind_ = sys::fileType(0) == S_IFREG ? Kind::Regular : Kind::Other;
    return kind_ == Kind::Regular;
  }
  // A byte of the block already read, or -1 when none is left.
  int buffered() { return taken_ < filled_ ? block_[taken_++] : -1; }
  // The next byte, read with the next block, or -1 at the end of the file
  // (or a failed read).
  int next() {
    if (taken_ == filled_) {
      restoreOffset();
      const ssize_t got = sys::read(0, block_, sizeof block_);
      if (got <= 0) return -1;
      filled_ = static_cast<size_t>(got);
    }
    return block_[taken_++];
  }
  void restoreOffset() {
    if (filled_ > taken_) ::lseek(0, -static_cast<off_t>(filled_ - taken_), SEEK_CUR);
    filled_ = taken_ = 0;
  }

 private:
  enum class Kind : uint8_t { Unknown, Regular, Other };
  Kind kind_ = Kind::Unknown;
  size_t filled_ = 0;
  size_t taken_ = 0;
  uint8_t block_[1 << 16];
};

}  // namespace rangsum
