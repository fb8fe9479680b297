// Standard input, when it is a file on disk, read in blocks.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "platform/windows/system_calls.h"

namespace rangsum {

// Standard input from a disk file is read a block at a time; every other
// kind (pipe, console, device) byte by byte, so that a reader after this one
// finds every byte not taken. For the file the same holds through the file
// pointer: restoreOffset() puts it just behind the last byte taken, and is called
// at the end of every entry and at exit.
class StdinBlocks {
 public:
  explicit StdinBlocks(HANDLE input = INVALID_HANDLE_VALUE) : input_(input) {}
  void setHandle(HANDLE input) { input_ = input; }

  // Whether standard input is a disk file (asked once).
  bool regular() {
    if (kind_ == Kind::Unknown) kind_ = win::calls.fileType(input_) == FILE_TYPE_DISK ? Kind::Regular : Kind::Other;
    return kind_ == Kind::Regular;
  }
  // A byte of the block already read, or -1 when none is left.
  int buffered() { return taken_ < filled_ ? block_[taken_++] : -1; }
  // The next byte, read with the next block, or -1 at the end of the file
  // or after a failed read (its error code kept for firstError).
  int next() {
    if (taken_ == filled_) {
      restoreOffset();
      DWORD got = 0;
      if (!win::calls.readFile(input_, block_, sizeof block_, &got)) {
        if (firstError_ == 0) firstError_ = ::GetLastError();
        return -1;
      }
      if (got == 0) return -1;
      filled_ = got;
    }
    return block_[taken_++];
  }
  // The error code of the first failed read; 0 when none failed.
  DWORD firstError() const { return firstError_; }
  void restoreOffset() {
    if (filled_ > taken_) win::calls.moveFilePointer(input_, -static_cast<LONGLONG>(filled_ - taken_));
    filled_ = taken_ = 0;
  }

 private:
  enum class Kind : uint8_t { Unknown, Regular, Other };
  HANDLE input_;
  Kind kind_ = Kind::Unknown;
  size_t filled_ = 0;
  size_t taken_ = 0;
  DWORD firstError_ = 0;
  uint8_t block_[1 << 16];
};

}  // namespace rangsum
