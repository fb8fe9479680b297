// Standard input as the program reads it, written once for every platform:
// a regular file in blocks, with its offset put back behind the last byte
// taken; any other kind (pipe, terminal, device) byte by byte, so that a
// reader after this one finds every byte not taken. Only the reads and the
// seek are the platform's: a Source supplies them (no system call here).
//
// A Source has:
//   bool regularFile();                       is standard input a regular file?
//   StdinRead readBlock(uint8_t*, size_t);    one read of the file, up to that room
//   uint32_t putBack(size_t bytes);           the offset moved back over bytes read, not taken;
//                                             0, or the system's error code when it failed
//   void readAhead(size_t bytes);             bytes read and not yet taken (for a signal path
//                                             that puts the offset back itself; may do nothing)
//   StdinRead readByte(uint8_t*);             one byte of another kind, waited for; the end of
//                                             a pipe (its writer gone) is an end, not a failure
//   long bytesWaiting();                      bytes another kind holds that a read takes without
//                                             a wait; 0 when none or when the platform cannot tell
#pragma once

#include <cstddef>
#include <cstdint>

#include "interface/platform.h"

namespace rangsum {

// What one read gave: got bytes (got > 0), the end (0), or a failure (got <
// 0) with the system's error code.
struct StdinRead {
  long got = 0;
  uint32_t error = 0;
};

template <typename Source>
class StdinBlocks {
 public:
  explicit StdinBlocks(Source source = Source{}) : source_(source) {}
  Source& source() { return source_; }

  // Whether standard input is a regular file (asked once).
  bool regular() {
    if (kind_ == Kind::Unknown) kind_ = source_.regularFile() ? Kind::Regular : Kind::Other;
    return kind_ == Kind::Regular;
  }
  // A byte of the block already read, or -1 when none is left.
  int buffered() {
    if (taken_ == filled_) return -1;
    source_.readAhead(filled_ - taken_ - 1);
    return block_[taken_++];
  }
  // The next byte, read with the next block, or -1 at the end of the file
  // or after a failed read.
  int next() {
    if (taken_ == filled_) {
      restoreOffset();
      const StdinRead read = source_.readBlock(block_, sizeof block_);
      if (read.got <= 0) return ended(read);
      filled_ = static_cast<size_t>(read.got);
    }
    source_.readAhead(filled_ - taken_ - 1);
    return block_[taken_++];
  }
  // The bytes of the block already read that are not taken yet: the next
  // bytes buffered() would give, in order (none when the block is used up,
  // and never any of another kind than a regular file).
  StdinRun run() const { return StdinRun{block_ + taken_, filled_ - taken_}; }
  // Takes the first count bytes of run(), as count calls of buffered()
  // would: the read-ahead is noted once for all of them.
  void take(size_t count) {
    taken_ += count;
    source_.readAhead(filled_ - taken_);
  }
  // Puts the file's offset just behind the last byte taken: at the end of
  // every entry and at exit.
  void restoreOffset() {
    if (filled_ > taken_) {
      const uint32_t error = source_.putBack(filled_ - taken_);
      if (error != 0 && putBackError_ == 0) putBackError_ = error;
    }
    filled_ = taken_ = 0;
  }

  // Not a regular file: can the next byte be read without a wait? The count
  // the source reports waiting is taken down byte by byte, so that it is
  // asked again only when it runs out.
  bool byteReady() {
    if (readyBytes_ == 0) readyBytes_ = source_.bytesWaiting();
    return readyBytes_ > 0;
  }
  // Not a regular file: the next byte, one read each, or -1 at the end (or
  // a failed read).
  int nextByte() {
    if (readyBytes_ > 0) --readyBytes_;
    uint8_t byte = 0;
    const StdinRead read = source_.readByte(&byte);
    if (read.got > 0) return byte;
    readyBytes_ = 0;
    return ended(read);
  }

  // The error code of the first failed read; 0 when none failed. A failed
  // read ends standard input as its end does, but it is no end: the run's
  // last word names it.
  uint32_t firstError() const { return firstError_; }
  // The error code of the first put-back of the offset that failed (a
  // reader after this one would start at the wrong byte); 0 when none.
  uint32_t putBackError() const { return putBackError_; }

 private:
  int ended(const StdinRead& read) {
    if (read.got < 0 && firstError_ == 0) firstError_ = read.error;
    return -1;
  }

  enum class Kind : uint8_t { Unknown, Regular, Other };
  Source source_;
  Kind kind_ = Kind::Unknown;
  uint32_t firstError_ = 0;
  uint32_t putBackError_ = 0;
  long readyBytes_ = 0;
  size_t filled_ = 0;
  size_t taken_ = 0;
  uint8_t block_[1 << 16];
};

// Platform::readStdinByteIfThere and readStdinByte over the reader, for a
// platform (Owner) that supplies present() (the display brought up to
// date: before every read that may wait), paceUpdates() (an update when one
// is due: a byte that is there is taken at the pace of typed keys) and
// afterStdinWait() (whatever the platform checks after a read that waited,
// such as an end asked for while it waited).
template <typename Source, typename Owner>
int stdinByteIfThere(StdinBlocks<Source>& input, Owner& owner) {
  if (input.regular()) {
    const int byte = input.buffered();
    return byte >= 0 ? byte : Platform::kStdinByteNotThere;
  }
  if (!input.byteReady()) return Platform::kStdinByteNotThere;
  owner.paceUpdates();
  return input.nextByte();
}
template <typename Source, typename Owner>
int stdinByte(StdinBlocks<Source>& input, Owner& owner) {
  const int byte = stdinByteIfThere(input, owner);
  if (byte != Platform::kStdinByteNotThere) return byte;
  owner.present();
  if (input.regular()) return input.next();
  const int waited = input.nextByte();
  owner.afterStdinWait();
  return waited;
}

}  // namespace rangsum
