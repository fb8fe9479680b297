// The one seam between the Windows platform and the system: every call the
// platform makes on the console and the standard handles goes through the
// table below, so that a test can replace an entry: stand in for a console
// (the screen buffer, the input events) where the test process has none, or
// make a call fail (a closed pipe, a full disk) where the real system would
// need the device in that state.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace rangsum::win {

struct Calls {
  BOOL (*readFile)(HANDLE file, void* bytes, DWORD length, DWORD* got);
  BOOL (*writeFile)(HANDLE file, const void* bytes, DWORD length, DWORD* written);
  DWORD (*fileType)(HANDLE file);
  // Moves the file pointer by distance bytes from where it is.
  BOOL (*moveFilePointer)(HANDLE file, LONGLONG distance);
  BOOL (*getConsoleMode)(HANDLE console, DWORD* mode);
  BOOL (*setConsoleMode)(HANDLE console, DWORD mode);
  BOOL (*getScreenBufferInfo)(HANDLE output, CONSOLE_SCREEN_BUFFER_INFO* info);
  BOOL (*writeOutput)(HANDLE output, const CHAR_INFO* cells, COORD size, COORD from, SMALL_RECT* region);
  BOOL (*fillOutput)(HANDLE output, SMALL_RECT region, WORD attribute);
  BOOL (*setCursorPosition)(HANDLE output, COORD position);
  BOOL (*getCursorInfo)(HANDLE output, CONSOLE_CURSOR_INFO* info);
  BOOL (*setCursorInfo)(HANDLE output, const CONSOLE_CURSOR_INFO* info);
  // A line feed written at the cursor, as the console's text output does it
  // (at the window's last row the text moves up).
  BOOL (*writeLineFeed)(HANDLE output);
  BOOL (*readInput)(HANDLE input, INPUT_RECORD* records, DWORD capacity, DWORD* got);
  BOOL (*inputEventCount)(HANDLE input, DWORD* count);
  BOOL (*flushInput)(HANDLE input);
  // Waits for the handles as WaitForMultipleObjects does (any one of them).
  DWORD (*wait)(DWORD count, const HANDLE* handles, DWORD milliseconds);
  BOOL (*beep)(DWORD frequency, DWORD milliseconds);
  // The console's input or output (CONIN$, CONOUT$) opened for reading and
  // writing; INVALID_HANDLE_VALUE when there is none.
  HANDLE (*openConsole)(const wchar_t* name);
  // An unnamed event, set by hand (manualReset) or reset by the wait it ends.
  HANDLE (*createEvent)(BOOL manualReset);
  // A handle of the calling thread that another thread can use.
  BOOL (*duplicateThread)(HANDLE* thread);
  BOOL (*setCtrlHandler)(PHANDLER_ROUTINE handler);
  // Ends the process (a test's replacement may return by throwing).
  void (*exitProcess)(UINT status);
};

// The calls in use; the real system's unless a test has replaced some.
extern Calls calls;
// The real system's calls, to put back.
extern const Calls kRealCalls;

// Writes all bytes to the file, continuing short writes. 0 when everything
// was written, else the system's error code of the failure (what came
// before it is written).
DWORD writeFully(HANDLE file, const uint8_t* bytes, size_t length);

// Does the error code say that the reader of a pipe has gone (its end
// closed, or the pipe being closed)?
constexpr bool isClosedPipe(DWORD error) {
  return error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA || error == ERROR_PIPE_NOT_CONNECTED;
}

}  // namespace rangsum::win
