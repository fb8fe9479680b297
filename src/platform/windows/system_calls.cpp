// The system-call seam of the Windows platform: the real calls.
#include "platform/windows/system_calls.h"

namespace rangsum::win {
namespace {

// The table's signature has no OVERLAPPED argument; the null passed here asks for a plain read at
// the file pointer.
BOOL realReadFile(HANDLE file, void* bytes, DWORD length, DWORD* got) {
  return ::ReadFile(file, bytes, length, got, nullptr);
}
BOOL realWriteFile(HANDLE file, const void* bytes, DWORD length, DWORD* written) {
  return ::WriteFile(file, bytes, length, written, nullptr);
}
// The distance counts from the current position, so a negative one moves back, as putBack of
// WindowsStdin needs.
BOOL realMoveFilePointer(HANDLE file, LONGLONG distance) {
  LARGE_INTEGER move;
  move.QuadPart = distance;
  return ::SetFilePointerEx(file, move, nullptr, FILE_CURRENT);
}
BOOL realWriteOutput(HANDLE output, const CHAR_INFO* cells, COORD size, COORD from, SMALL_RECT* region) {
  return ::WriteConsoleOutputW(output, cells, size, from, region);
}
// Fills row by row because the console's fill calls run on into the next buffer row, so one long
// fill would spill outside a window narrower than the buffer. Characters and attributes are stored
// apart and need a call each. On a failure the rows already done stay blank.
BOOL realFillOutput(HANDLE output, SMALL_RECT region, WORD attribute) {
  const DWORD width = static_cast<DWORD>(region.Right - region.Left) + 1;
  for (SHORT row = region.Top; row <= region.Bottom; ++row) {
    DWORD done = 0;
    const COORD start{region.Left, row};
    if (!::FillConsoleOutputCharacterW(output, L' ', width, start, &done) ||
        !::FillConsoleOutputAttribute(output, attribute, width, start, &done))
      return FALSE;
  }
  return TRUE;
}
BOOL realWriteLineFeed(HANDLE output) {
  DWORD written = 0;
  return ::WriteConsoleW(output, L"\n", 1, &written, nullptr);
}
BOOL realReadInput(HANDLE input, INPUT_RECORD* records, DWORD capacity, DWORD* got) {
  return ::ReadConsoleInputW(input, records, capacity, got);
}
HANDLE realOpenConsole(const wchar_t* name) {
  return ::CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       0, nullptr);
}
HANDLE realCreateEvent(BOOL manualReset) { return ::CreateEventW(nullptr, manualReset, FALSE, nullptr); }
// GetCurrentThread gives a pseudo handle that means whichever thread uses it. The duplicate names
// this thread for good, so the call must come from the thread that is meant.
BOOL realDuplicateThread(HANDLE* thread) {
  return ::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentThread(), ::GetCurrentProcess(), thread, 0, FALSE,
                           DUPLICATE_SAME_ACCESS);
}
BOOL realSetCtrlHandler(PHANDLER_ROUTINE handler) { return ::SetConsoleCtrlHandler(handler, TRUE); }
DWORD realWait(DWORD count, const HANDLE* handles, DWORD milliseconds) {
  return ::WaitForMultipleObjects(count, handles, FALSE, milliseconds);
}

}  // namespace

// The entries are matched to the fields of Calls by position. Some fields share a type, such as
// getConsoleMode and inputEventCount, so a swap of those would still compile.
const Calls kRealCalls{realReadFile,
                       realWriteFile,
                       ::GetFileType,
                       realMoveFilePointer,
                       ::GetConsoleMode,
                       ::SetConsoleMode,
                       ::GetConsoleScreenBufferInfo,
                       realWriteOutput,
                       realFillOutput,
                       ::SetConsoleCursorPosition,
                       ::GetConsoleCursorInfo,
                       ::SetConsoleCursorInfo,
                       realWriteLineFeed,
                       realReadInput,
                       ::GetNumberOfConsoleInputEvents,
                       ::FlushConsoleInputBuffer,
                       realWait,
                       ::Beep,
                       realOpenConsole,
                       realCreateEvent,
                       realDuplicateThread,
                       realSetCtrlHandler,
                       ::ExitProcess};
// Has to stand below kRealCalls, as definitions in one source file are initialised in order and
// this copies it.
Calls calls = kRealCalls;

DWORD writeFully(HANDLE file, const uint8_t* bytes, size_t length) {
  while (length > 0) {
    // WriteFile takes a 32-bit length, so larger buffers are split: 2.5 GiB goes out as 1, 1 and
    // 0.5 GiB if no write falls short.
    const DWORD chunk = length > (1u << 30) ? (1u << 30) : static_cast<DWORD>(length);
    DWORD written = 0;
    if (!calls.writeFile(file, bytes, chunk, &written)) return ::GetLastError();
    // A write that succeeds with no progress would repeat forever, and it leaves no error code to
    // fetch, so a fixed one is returned.
    if (written == 0) return ERROR_WRITE_FAULT;
    bytes += written;
    length -= written;
  }
  return 0;
}

}  // namespace rangsum::win
