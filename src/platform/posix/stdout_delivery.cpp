// Standard output delivered to descriptor 1 through the system-call seam.
#include "platform/posix/stdout_delivery.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "platform/posix/system_calls.h"

namespace rangsum {
namespace {

// The piece written to a pipe once poll reports room: the size a pipe writes
// atomically, which an emptied page of it always takes.
constexpr size_t kPieceWhileWatching = 4096;
// With input at the terminal that stays below the queue's mark, the queue
// is looked at again this often while the write waits.
constexpr int kRecheckMs = 20;

// Until descriptor 1 takes more (or reports an error, which the write then
// meets), with the terminal's input watched.
void waitWritable(const StdoutDelivery::Watch& watch) {
  bool watchTerminal = true;
  bool terminalUsable = true;
  for (;;) {
    watch.onInput();
    pollfd wanted[2] = {{1, POLLOUT, 0}, {watchTerminal && terminalUsable ? watch.descriptor : -1, POLLIN, 0}};
    const int ready = sys::poll(wanted, 2, watchTerminal || !terminalUsable ? -1 : kRecheckMs);
    if (ready < 0 && errno != EINTR) return;
    if (wanted[0].revents != 0) return;
    if (wanted[1].revents & (POLLHUP | POLLERR | POLLNVAL)) terminalUsable = false;
    watchTerminal = (wanted[1].revents & POLLIN) == 0;
  }
}

}  // namespace

bool StdoutDelivery::waitsForAReader() {
  if (kind_ == Kind::Unknown) {
    const mode_t type = sys::fileType(1);
    kind_ = type == S_IFIFO || type == S_IFSOCK ? Kind::Reader : Kind::Other;
  }
  return kind_ == Kind::Reader;
}

void StdoutDelivery::deliver(const uint8_t* bytes, size_t length, const Watch* watch) {
  if (watch != nullptr && waitsForAReader()) {
    deliverWatching(bytes, length, *watch);
    return;
  }
  const int error = sys::writeFully(1, bytes, length);
  if (error != 0) fail(error);
}

void StdoutDelivery::deliverWatching(const uint8_t* bytes, size_t length, const Watch& watch) {
  while (length > 0) {
    waitWritable(watch);
    const ssize_t written = sys::write(1, bytes, std::min(length, kPieceWhileWatching));
    if (written > 0) {
      bytes += written;
      length -= static_cast<size_t>(written);
    } else if (!(written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))) {
      fail(written < 0 ? errno : EIO);
      return;
    }
  }
}

}  // namespace rangsum
