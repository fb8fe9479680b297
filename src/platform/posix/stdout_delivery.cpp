// Standard output delivered to descriptor 1 through the system-call seam.
#include "platform/posix/stdout_delivery.h"

#include "platform/posix/system_calls.h"

namespace rangsum {

void StdoutDelivery::deliver(const uint8_t* bytes, size_t length) {
  const int error = sys::writeFully(1, bytes, length);
  if (error != 0 && firstErrno_ == 0) firstErrno_ = error;
}

}  // namespace rangsum
