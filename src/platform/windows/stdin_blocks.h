// Standard input's reads on Windows, for the shared block reader
// (platform/shared/stdin_blocks.h): ReadFile on the standard handle, the
// file pointer moved back with SetFilePointerEx. A disk file is the regular
// file read in blocks; a pipe's writer closing it is its end. Windows
// reports no count of bytes waiting in a pipe, so a pipe's byte is always
// read as one that may wait.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "platform/shared/stdin_blocks.h"
#include "platform/windows/system_calls.h"

namespace rangsum {

struct WindowsStdin {
  HANDLE handle = INVALID_HANDLE_VALUE;

  bool regularFile() { return win::calls.fileType(handle) == FILE_TYPE_DISK; }
  StdinRead readBlock(uint8_t* into, size_t room) {
    DWORD got = 0;
    if (!win::calls.readFile(handle, into, static_cast<DWORD>(room), &got)) return StdinRead{-1, ::GetLastError()};
    return StdinRead{static_cast<long>(got), 0};
  }
  uint32_t putBack(size_t bytes) {
    if (win::calls.moveFilePointer(handle, -static_cast<LONGLONG>(bytes))) return 0;
    const DWORD error = ::GetLastError();
    return error != 0 ? error : ERROR_SEEK;  // a failure is never read as a success
  }
  void readAhead(size_t) {}
  StdinRead readByte(uint8_t* byte) {
    DWORD got = 0;
    const BOOL read = win::calls.readFile(handle, byte, 1, &got);
    if (read && got == 1) return StdinRead{1, 0};
    const DWORD error = read ? 0 : ::GetLastError();
    if (error == 0 || error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return StdinRead{0, 0};
    return StdinRead{-1, error};
  }
  long bytesWaiting() { return 0; }
};

}  // namespace rangsum
