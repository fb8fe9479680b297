#include "platform/windows/plain_output.h"

#include <windows.h>

#include <cstring>

#include "common/digits.h"
#include "common/line_text.h"
#include "platform/windows/system_calls.h"

namespace rangsum {
namespace {

// The reason for an error code: in the words the POSIX build uses for the
// same failure where there is one (a full disk), else the system's message
// text without its line break and full stop, else the code's number.
size_t appendReason(char* line, size_t used, size_t room, uint32_t error) {
  if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL) {
    static constexpr char kDiskFull[] = "No space left on device";
    return appendText(line, used, room, kDiskFull, sizeof kDiskFull - 1);
  }
  size_t length = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                                   MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), line + used,
                                   static_cast<DWORD>(room - used), nullptr);
  while (length > 0 && std::strchr("\r\n. ", line[used + length - 1]) != nullptr) --length;
  if (length > 0) return used + length;
  static constexpr char kCode[] = "system error ";
  used = appendText(line, used, room, kCode, sizeof kCode - 1);
  return appendDigits(line, used, room, error);
}

}  // namespace

int writePlainOutput(const char* text, size_t length) {
  const DWORD failure =
      win::writeFully(::GetStdHandle(STD_OUTPUT_HANDLE), reinterpret_cast<const uint8_t*>(text), length);
  if (failure == 0) return 0;
  // A closed pipe still gives status 1, although nothing is printed for it.
  reportStdoutWriteError(failure);
  return 1;
}

void writePlainError(const char* text, size_t length) {
  win::writeFully(::GetStdHandle(STD_ERROR_HANDLE), reinterpret_cast<const uint8_t*>(text), length);
}

void reportError(const char* what, uint32_t error) {
  char reason[256];
  // The length goes along with the reason because the number path in appendReason writes no
  // terminating zero.
  const size_t reasonLength = error != 0 ? appendReason(reason, 0, sizeof reason, error) : 0;
  char line[320];
  const size_t length = errorLineText(line, sizeof line - 1, what, error != 0 ? reason : nullptr, reasonLength);
  writePlainError(line, length);
}

void reportStdoutWriteError(uint32_t error) {
  if (error != 0 && !win::isClosedPipe(error)) reportError("write error on standard output", error);
}

}  // namespace rangsum
