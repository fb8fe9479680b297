// Standard input, when it is a regular file, read in blocks.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

#include "platform/posix/system_calls.h"
#include "platform/posix/terminal_io.h"

namespace rangsum {

// Standard input from a regular file is read a block at a time; every other
// kind (pipe, terminal, device) byte by byte, so that a reader after this
// one finds every byte not taken. For the file the same holds through the
// offset: restoreOffset() puts it just behind the last byte taken, and is called
// at the end of every entry and at exit; a signal that ends the process puts
// it back too (the count of bytes read ahead is kept where the handler finds
// it).
//
// A failed read ends standard input as its end does, but it is no end: the
// first failure's error number is kept for the run's last word (EISDIR for
// a directory, EBADF for a closed descriptor, EIO).
class StdinBlocks {
 public:
  // Whether standard input is a regular file (asked once).
  bool regular() {
    if (kind_ == Kind::Unknown) kind_ = sys::fileType(0) == S_IFREG ? Kind::Regular : Kind::Other;
    return kind_ == Kind::Regular;
  }
  // A byte of the block already read, or -1 when none is left.
  int buffered() {
    if (taken_ == filled_) return -1;
    terminal::setStdinReadAhead(filled_ - taken_ - 1);
    return block_[taken_++];
  }
  // The next byte, read with the next block, or -1 at the end of the file
  // (or a failed read).
  int next() {
    if (taken_ == filled_) {
      restoreOffset();
      // Held: a signal between the read and the count would leave the
      // offset a block ahead.
      terminal::holdEndingSignals(true);
      const ssize_t got = sys::read(0, block_, sizeof block_);
      const int readErrno = errno;
      if (got > 0) {
        filled_ = static_cast<size_t>(got);
        terminal::setStdinReadAhead(filled_);
      }
      terminal::holdEndingSignals(false);
      if (got <= 0) {
        errno = readErrno;
        return ended(got);
      }
    }
    terminal::setStdinReadAhead(filled_ - taken_ - 1);
    return block_[taken_++];
  }
  void restoreOffset() {
    if (filled_ > taken_) {
      terminal::holdEndingSignals(true);
      sys::lseek(0, -static_cast<off_t>(filled_ - taken_), SEEK_CUR);
      terminal::setStdinReadAhead(0);
      terminal::holdEndingSignals(false);
    }
    filled_ = taken_ = 0;
  }

  // Not a regular file: can the next byte be read without a wait? The count
  // the descriptor reports waiting (FIONREAD) is taken down byte by byte, so
  // the descriptor is asked again only when it runs out.
  bool byteReady() {
    if (readyBytes_ == 0) readyBytes_ = sys::bytesQueued(0);
    return readyBytes_ > 0;
  }
  // Not a regular file: the next byte, one read each, or -1 at the end (or
  // a failed read). A non-blocking descriptor with nothing in it yet has not
  // ended: it is waited for.
  int nextByte() {
    if (readyBytes_ > 0) --readyBytes_;
    uint8_t byte;
    for (;;) {
      const ssize_t got = sys::read(0, &byte, 1);
      if (got == 1) return byte;
      if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        sys::waitReadable(0);
        continue;
      }
      readyBytes_ = 0;
      return ended(got);
    }
  }

  // The error number of the first failed read; 0 when none failed.
  int firstError() const { return firstErrno_; }

 private:
  int ended(ssize_t got) {
    if (got < 0 && firstErrno_ == 0) firstErrno_ = errno;
    return -1;
  }

  enum class Kind : uint8_t { Unknown, Regular, Other };
  Kind kind_ = Kind::Unknown;
  int firstErrno_ = 0;
  int readyBytes_ = 0;
  size_t filled_ = 0;
  size_t taken_ = 0;
  uint8_t block_[1 << 16];
};

}  // namespace rangsum
