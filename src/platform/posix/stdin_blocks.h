// Standard input's reads on POSIX, for the shared block reader
// (platform/shared/stdin_blocks.h).
//
// A signal that ends the process puts a regular file's offset back behind
// the last byte taken on its own: the count of bytes read ahead is kept
// where the handler finds it (terminal::setStdinReadAhead, a plain store
// for every byte taken), and the block read and the seek run with the
// ending signals held, so that the count is true whenever one comes. A pipe
// is paced by the count the descriptor reports waiting (FIONREAD); one that
// its parent left non-blocking is waited for (poll), since only its real
// end ends an entry.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

#include "platform/posix/system_calls.h"
#include "platform/posix/terminal_io.h"
#include "platform/shared/stdin_blocks.h"

namespace rangsum {

struct PosixStdin {
  bool regularFile() { return sys::fileType(0) == S_IFREG; }
  StdinRead readBlock(uint8_t* into, size_t room) {
    // Held: a signal between the read and the count would leave the
    // offset a block ahead.
    terminal::holdEndingSignals(true);
    const ssize_t got = sys::read(0, into, room);
    const int readErrno = errno;
    if (got > 0) terminal::setStdinReadAhead(static_cast<size_t>(got));
    terminal::holdEndingSignals(false);
    return StdinRead{static_cast<long>(got), got < 0 ? static_cast<uint32_t>(readErrno) : 0};
  }
  uint32_t putBack(size_t bytes) {
    terminal::holdEndingSignals(true);
    const off_t at = sys::lseek(0, -static_cast<off_t>(bytes), SEEK_CUR);
    const int seekErrno = errno;
    terminal::setStdinReadAhead(0);
    terminal::holdEndingSignals(false);
    return at < 0 ? static_cast<uint32_t>(seekErrno) : 0;
  }
  void readAhead(size_t bytes) { terminal::setStdinReadAhead(bytes); }
  StdinRead readByte(uint8_t* byte) {
    for (;;) {
      const ssize_t got = sys::read(0, byte, 1);
      if (got == 1) return StdinRead{1, 0};
      if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        sys::waitReadable(0);
        continue;
      }
      return StdinRead{static_cast<long>(got), got < 0 ? static_cast<uint32_t>(errno) : 0};
    }
  }
  long bytesWaiting() { return sys::bytesQueued(0); }
};

}  // namespace rangsum
