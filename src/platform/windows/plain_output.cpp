#include "platform/windows/plain_output.h"

#include <windows.h>

#include <cstring>

#include "platform/windows/system_calls.h"

namespace rangsum {

int writePlainOutput(const char* text, size_t length) {
  const DWORD failure =
      win::writeFully(::GetStdHandle(STD_OUTPUT_HANDLE), reinterpret_cast<const uint8_t*>(text), length);
  if (failure == 0) return 0;
  reportStdoutWriteError(failure);
  return 1;
}

void writePlainError(const char* text, size_t length) {
  win::writeFully(::GetStdHandle(STD_ERROR_HANDLE), reinterpret_cast<const uint8_t*>(text), length);
}

// The reason in the words the POSIX build uses for the same failure where
// there is one (a full disk), else the system's message text.
void reportStdoutWriteError(uint32_t error) {
  if (error == 0 || win::isClosedPipe(error)) return;
  static constexpr char kPrefix[] = "rangsum: write error on standard output: ";
  char line[320];
  size_t used = sizeof kPrefix - 1;
  std::memcpy(line, kPrefix, used);
  const size_t room = sizeof line - used - 1;
  size_t reasonLength = 0;
  if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL) {
    static constexpr char kDiskFull[] = "No space left on device";
    reasonLength = sizeof kDiskFull - 1;
    std::memcpy(line + used, kDiskFull, reasonLength);
  } else {
    reasonLength =
        ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                         MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), line + used, static_cast<DWORD>(room), nullptr);
    // The system's text ends in a line break and often a full stop.
    while (reasonLength > 0 && (line[used + reasonLength - 1] == '\n' || line[used + reasonLength - 1] == '\r' ||
                                line[used + reasonLength - 1] == '.' || line[used + reasonLength - 1] == ' '))
      --reasonLength;
    if (reasonLength == 0) {
      static constexpr char kCode[] = "system error ";
      std::memcpy(line + used, kCode, sizeof kCode - 1);
      reasonLength = sizeof kCode - 1;
      char digits[10];
      int count = 0;
      for (uint32_t rest = error; count == 0 || rest != 0; rest /= 10)
        digits[count++] = static_cast<char>('0' + rest % 10);
      while (count > 0) line[used + reasonLength++] = digits[--count];
    }
  }
  used += reasonLength;
  line[used++] = '\n';
  writePlainError(line, used);
}

}  // namespace rangsum
