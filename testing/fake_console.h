// A stand-in for the Windows console and the standard handles behind the
// Windows platform's system-call seam (platform/windows/system_calls.h): a
// screen buffer of cells with a window, the cursor, the input mode, an input
// queue that stays empty, and the writes to the standard output and error
// handles, each write able to fail with a chosen error code; any call of
// the seam named by fail() fails; the process's exit throws Exit. Every
// handle is a console (both standard streams too). Installed for the life
// of the object; the real calls are put back after. Windows builds only.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "platform/windows/system_calls.h"

namespace rangsum::testing {

class FakeConsole {
 public:
  static constexpr int kBufferColumns = 120;
  static constexpr int kBufferRows = 80;

  FakeConsole() {
    current_ = this;
    clear(L'.', 0x1F);
    win::calls.getScreenBufferInfo = getInfo;
    win::calls.writeOutput = writeOutput;
    win::calls.fillOutput = fillOutput;
    win::calls.setCursorPosition = setCursorPosition;
    win::calls.getCursorInfo = getCursorInfo;
    win::calls.setCursorInfo = setCursorInfo;
    win::calls.writeLineFeed = writeLineFeed;
    win::calls.writeFile = writeFile;
    win::calls.beep = beep;
    win::calls.getConsoleMode = getConsoleMode;
    win::calls.setConsoleMode = setConsoleMode;
    win::calls.inputEventCount = inputEventCount;
    win::calls.readInput = readInput;
    win::calls.flushInput = flushInput;
    win::calls.wait = wait;
    win::calls.openConsole = openConsole;
    win::calls.createEvent = createEvent;
    win::calls.duplicateThread = duplicateThread;
    win::calls.setCtrlHandler = setCtrlHandler;
    win::calls.exitProcess = exitProcess;
  }
  ~FakeConsole() {
    win::calls = win::kRealCalls;
    current_ = nullptr;
  }
  FakeConsole(const FakeConsole&) = delete;
  FakeConsole& operator=(const FakeConsole&) = delete;

  // Every cell of the buffer to that character and attribute.
  void clear(wchar_t character, WORD attribute) {
    for (auto& row : cells)
      for (auto& cell : row) {
        cell.Char.UnicodeChar = character;
        cell.Attributes = attribute;
      }
  }
  // The window: columns x rows with its top left at (left, top), 0-based.
  void setWindow(int columns, int rows, int left = 0, int top = 0) {
    window = SMALL_RECT{static_cast<SHORT>(left), static_cast<SHORT>(top), static_cast<SHORT>(left + columns - 1),
                        static_cast<SHORT>(top + rows - 1)};
  }
  CONSOLE_SCREEN_BUFFER_INFO info() const {
    CONSOLE_SCREEN_BUFFER_INFO result{};
    result.dwSize = COORD{kBufferColumns, kBufferRows};
    result.dwCursorPosition = cursor;
    result.wAttributes = 7;
    result.srWindow = window;
    result.dwMaximumWindowSize = COORD{kBufferColumns, kBufferRows};
    return result;
  }
  // A window row (1-based) as text: the characters of its columns.
  std::wstring windowRow(int row) const {
    std::wstring text;
    for (int x = window.Left; x <= window.Right; ++x) text += cells[window.Top + row - 1][x].Char.UnicodeChar;
    return text;
  }
  const CHAR_INFO& windowCell(int row, int column) const {
    return cells[window.Top + row - 1][window.Left + column - 1];
  }

  // The process's end, thrown by the seam's exitProcess.
  struct Exit {
    UINT status;
  };
  // The seam's call of that name (its member in win::Calls) fails from now
  // on, with that error code.
  void fail(const std::string& call, DWORD error = ERROR_ACCESS_DENIED) {
    failing = call;
    failError = error;
  }

  CHAR_INFO cells[kBufferRows][kBufferColumns];
  SMALL_RECT window{0, 0, 79, 24};
  COORD cursor{0, 0};
  CONSOLE_CURSOR_INFO cursorInfo{25, TRUE};
  int writes = 0;        // WriteConsoleOutputW calls
  int cellsWritten = 0;  // cells they wrote
  int writesWhileCursorShown = 0;
  int lineFeeds = 0;
  int beeps = 0;
  std::string stdoutBytes, stderrBytes;
  DWORD stdoutError = 0;  // the error of every write to standard output; 0: they succeed
  DWORD inputMode = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT;
  int modeChanges = 0;
  std::string failing;
  DWORD failError = 0;
  PHANDLER_ROUTINE ctrlHandler = nullptr;  // the console control handler set

 private:
  static FakeConsole& self() { return *current_; }
  static bool fails(const char* call) {
    if (self().failing != call) return false;
    ::SetLastError(self().failError);
    return true;
  }
  static BOOL getConsoleMode(HANDLE, DWORD* mode) {
    if (fails("getConsoleMode")) return FALSE;
    *mode = self().inputMode;
    return TRUE;
  }
  static BOOL setConsoleMode(HANDLE, DWORD mode) {
    if (fails("setConsoleMode")) return FALSE;
    self().inputMode = mode;
    ++self().modeChanges;
    return TRUE;
  }
  static BOOL inputEventCount(HANDLE, DWORD* count) {
    if (fails("inputEventCount")) return FALSE;
    *count = 0;
    return TRUE;
  }
  static BOOL readInput(HANDLE, INPUT_RECORD*, DWORD, DWORD* got) {
    *got = 0;
    return fails("readInput") ? FALSE : TRUE;
  }
  static BOOL flushInput(HANDLE) { return fails("flushInput") ? FALSE : TRUE; }
  static DWORD wait(DWORD, const HANDLE*, DWORD) { return fails("wait") ? WAIT_FAILED : WAIT_TIMEOUT; }
  static HANDLE openConsole(const wchar_t* name) {
    if (fails("openConsole")) return INVALID_HANDLE_VALUE;
    return reinterpret_cast<HANDLE>(name[3] == L'I' ? 0x5101 : 0x5102);  // CONIN$, CONOUT$
  }
  static HANDLE createEvent(BOOL) { return fails("createEvent") ? nullptr : reinterpret_cast<HANDLE>(0x5103); }
  static BOOL duplicateThread(HANDLE* thread) {
    if (fails("duplicateThread")) return FALSE;
    *thread = reinterpret_cast<HANDLE>(0x5104);
    return TRUE;
  }
  static BOOL setCtrlHandler(PHANDLER_ROUTINE handler) {
    if (fails("setCtrlHandler")) return FALSE;
    self().ctrlHandler = handler;
    return TRUE;
  }
  static void exitProcess(UINT status) { throw Exit{status}; }
  static BOOL getInfo(HANDLE, CONSOLE_SCREEN_BUFFER_INFO* info) {
    if (fails("getScreenBufferInfo")) return FALSE;
    *info = self().info();
    return TRUE;
  }
  static BOOL writeOutput(HANDLE, const CHAR_INFO* cells, COORD size, COORD from, SMALL_RECT* region) {
    if (fails("writeOutput")) return FALSE;
    FakeConsole& console = self();
    ++console.writes;
    if (console.cursorInfo.bVisible) ++console.writesWhileCursorShown;
    for (int y = region->Top; y <= region->Bottom; ++y)
      for (int x = region->Left; x <= region->Right; ++x) {
        if (y < 0 || y >= kBufferRows || x < 0 || x >= kBufferColumns) return FALSE;
        console.cells[y][x] = cells[(from.Y + y - region->Top) * size.X + from.X + x - region->Left];
        ++console.cellsWritten;
      }
    return TRUE;
  }
  static BOOL fillOutput(HANDLE, SMALL_RECT region, WORD attribute) {
    for (int y = region.Top; y <= region.Bottom; ++y)
      for (int x = region.Left; x <= region.Right; ++x) {
        self().cells[y][x].Char.UnicodeChar = L' ';
        self().cells[y][x].Attributes = attribute;
      }
    return TRUE;
  }
  static BOOL setCursorPosition(HANDLE, COORD position) {
    self().cursor = position;
    return TRUE;
  }
  static BOOL getCursorInfo(HANDLE, CONSOLE_CURSOR_INFO* info) {
    if (fails("getCursorInfo")) return FALSE;
    *info = self().cursorInfo;
    return TRUE;
  }
  static BOOL setCursorInfo(HANDLE, const CONSOLE_CURSOR_INFO* info) {
    self().cursorInfo = *info;
    return TRUE;
  }
  // As the console's text output: to the next row's start; at the buffer's
  // last row the buffer moves up (not needed by the tests: the window is
  // never at the buffer's end).
  static BOOL writeLineFeed(HANDLE) {
    FakeConsole& console = self();
    ++console.lineFeeds;
    console.cursor = COORD{0, static_cast<SHORT>(console.cursor.Y + 1)};
    if (console.cursor.Y > console.window.Bottom) {
      ++console.window.Top;
      ++console.window.Bottom;
    }
    return TRUE;
  }
  static BOOL writeFile(HANDLE file, const void* bytes, DWORD length, DWORD* written) {
    FakeConsole& console = self();
    *written = 0;
    if (file == ::GetStdHandle(STD_OUTPUT_HANDLE)) {
      if (console.stdoutError != 0) {
        ::SetLastError(console.stdoutError);
        return FALSE;
      }
      console.stdoutBytes.append(static_cast<const char*>(bytes), length);
    } else if (file == ::GetStdHandle(STD_ERROR_HANDLE)) {
      console.stderrBytes.append(static_cast<const char*>(bytes), length);
    } else {
      ::SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    *written = length;
    return TRUE;
  }
  static BOOL beep(DWORD, DWORD) {
    ++self().beeps;
    return TRUE;
  }

  static inline FakeConsole* current_ = nullptr;
};

}  // namespace rangsum::testing
