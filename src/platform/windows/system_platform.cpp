// The process's platform on Windows: the pieces below put together behind
// platform.h.
//
// The display and the keyboard are the console's (CONOUT$ and CONIN$), also
// when standard input or output is redirected; without a console the page
// is an invisible 80x25 page and the keyboard has nothing to give. The page
// is drawn by ConsoleScreen before every wait for a key or for standard
// input, before a pause, at the end, and while output runs when the update
// pacer says so. Standard input and output are the standard handles, read
// and written with ReadFile and WriteFile, so that every byte passes
// unchanged.
//
// Input mode: no line input, no echo, window (buffer-size) events on, mouse
// events off. Outside an entry processed input is on, so that Ctrl-C is a
// control event; during an entry it is off, and Ctrl-C is a key, as on a PC.
//
// Ctrl-C, Ctrl-Break, closing the window, logoff, shutdown: the console
// control handler runs on a thread of its own, whose x87 precision is not
// the main thread's, so it does no work: it only sets a flag and an event.
// While the main thread is in an entry or waits for a key, Ctrl-C and
// Ctrl-Break are the editor's keys (a console that delivers Ctrl-C as an
// event, not as a key, still gives the key). Elsewhere they end the run: the
// main thread sees the flag at its next wait, update or delivery of output
// (a blocking read or write is cancelled for it), restores the console
// and ends with the status of an interrupted Windows program, 0xC000013A.
// For closing the window, logoff and shutdown the handler waits for that
// end, since the system ends the process when the handler returns.
#include "platform/windows/system_platform.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "platform/shared/display_choice.h"
#include "platform/shared/platform_core.h"
#include "platform/windows/console_keys.h"
#include "platform/windows/console_screen.h"
#include "platform/windows/plain_output.h"
#include "platform/windows/stdin_blocks.h"
#include "platform/windows/system_calls.h"
#include "terminal/key_queue.h"
#include "terminal/paged_display.h"

#ifndef ENABLE_VIRTUAL_TERMINAL_INPUT
#define ENABLE_VIRTUAL_TERMINAL_INPUT 0x0200
#endif

namespace rangsum {
namespace {

// The exit status of a program ended by Ctrl-C or Ctrl-Break
// (STATUS_CONTROL_C_EXIT).
constexpr UINT kInterruptedStatus = 0xC000013A;
constexpr DWORD kBellFrequency = 800;
constexpr DWORD kBellMilliseconds = 150;
// How long the handler of a close, logoff or shutdown event waits for the
// main thread to end the process (the system allows about 5 s).
constexpr DWORD kCloseWaitMs = 4000;

// Shared with the control handler's thread, only through interlocked calls.
volatile LONG breakIsKey = 0;       // the main thread is in an entry or waits for a key
volatile LONG pendingBreakKey = 0;  // 0: none, 1: Ctrl-C, 2: Ctrl-Break
volatile LONG endRequested = 0;
volatile LONG endTaken = 0;     // the main thread has seen the end: nothing more is cancelled
HANDLE wakeEvent = nullptr;     // set by the handler: a wait of the main thread ends
HANDLE mainThread = nullptr;    // for cancelling its blocking read or write
HANDLE cancelsEnded = nullptr;  // set by the handler once it cancels no more
// How long the main thread waits for the handler to stop cancelling, and
// the handler between two cancels.
constexpr DWORD kCancelsEndWaitMs = 1000;
constexpr DWORD kCancelPeriodMs = 2;

bool flagSet(volatile LONG& flag) { return ::InterlockedCompareExchange(&flag, 0, 0) != 0; }

// The main thread's blocking read or write is cancelled, again and again
// until the main thread has seen the end: a cancel that comes just before
// the call begins cancels nothing, and the call would wait for ever. Any
// console call of the main thread may fail meanwhile (a cancelled
// WriteConsoleOutputW); the main thread takes such a failure for the end.
void requestEnd() {
  ::InterlockedExchange(&endRequested, 1);
  if (wakeEvent) ::SetEvent(wakeEvent);
  while (mainThread && !flagSet(endTaken)) {
    ::CancelSynchronousIo(mainThread);
    ::Sleep(kCancelPeriodMs);
  }
  if (cancelsEnded) ::SetEvent(cancelsEnded);
}

BOOL WINAPI onControlEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      if (flagSet(breakIsKey)) {
        ::InterlockedExchange(&pendingBreakKey, event == CTRL_C_EVENT ? 1 : 2);
        if (wakeEvent) ::SetEvent(wakeEvent);
      } else {
        requestEnd();
      }
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      requestEnd();
      ::Sleep(kCloseWaitMs);  // the main thread ends the process meanwhile
      return FALSE;
    default:
      return FALSE;
  }
}

// The console's input mode outside an entry and during one.
DWORD inputMode(DWORD found, bool entry) {
  DWORD mode = found & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_MOUSE_INPUT |
                                           ENABLE_VIRTUAL_TERMINAL_INPUT | ENABLE_PROCESSED_INPUT);
  mode |= ENABLE_WINDOW_INPUT;
  if (!entry) mode |= ENABLE_PROCESSED_INPUT;
  return mode;
}

// The console's input mode and cursor as found, put back by a fault too.
HANDLE faultConsoleIn = INVALID_HANDLE_VALUE;
HANDLE faultConsoleOut = INVALID_HANDLE_VALUE;
DWORD faultInputMode = 0;
CONSOLE_CURSOR_INFO faultCursor = kDefaultConsoleCursor;

LONG WINAPI onFault(EXCEPTION_POINTERS*) {
  if (faultConsoleIn != INVALID_HANDLE_VALUE) ::SetConsoleMode(faultConsoleIn, faultInputMode);
  if (faultConsoleOut != INVALID_HANDLE_VALUE) ::SetConsoleCursorInfo(faultConsoleOut, &faultCursor);
  return EXCEPTION_CONTINUE_SEARCH;
}

class WindowsPlatform;
using WindowsPlatformCore = PlatformCore<PagedDisplay<ConsoleScreen, WindowsPlatform>, WindowsStdin, WindowsPlatform>;

class WindowsPlatform final : public WindowsPlatformCore {
 public:
  WindowsPlatform() {
    stdinHandle_ = ::GetStdHandle(STD_INPUT_HANDLE);
    stdoutHandle_ = ::GetStdHandle(STD_OUTPUT_HANDLE);
    stdin_.source().handle = stdinHandle_;
    DWORD mode = 0;
    stdinConsole_ = win::calls.getConsoleMode(stdinHandle_, &mode) != FALSE;
    stdoutConsole_ = win::calls.getConsoleMode(stdoutHandle_, &mode) != FALSE;
    // What Ctrl-C and the other control events need; without it the run
    // does not start.
    wakeEvent = win::calls.createEvent(FALSE);
    if (wakeEvent == nullptr) refusedAtStart("cannot create an event");
    cancelsEnded = win::calls.createEvent(TRUE);
    if (cancelsEnded == nullptr) refusedAtStart("cannot create an event");
    if (!win::calls.duplicateThread(&mainThread)) refusedAtStart("cannot open the main thread");
    if (!win::calls.setCtrlHandler(onControlEvent)) refusedAtStart("cannot set the console's control handler");
    if (!isBatchRun(stdinConsole_, stdoutConsole_)) openTheConsole();
    pacer_.updated(static_cast<int64_t>(::GetTickCount64()));
  }

  // --- Text display -------------------------------------------------------
  DisplayState queryDisplay() override {
    if (!console_) return DisplayState{};
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!win::calls.getScreenBufferInfo(consoleOut_, &info)) return DisplayState{};
    display_.setWindow(info.srWindow);
    // The page is the window when it has the page's size: it starts where
    // the console's cursor stands.
    const CursorFound cursor{true, info.dwCursorPosition.Y - info.srWindow.Top + 1,
                             info.dwCursorPosition.X - info.srWindow.Left + 1};
    return choosePage(display_, display_.windowColumns(), display_.windowRows(), cursor);
  }
  // Rung with the next update (a written BEL reaches no terminal under wine).
  void bell() override { bellPending_ = true; }

  // --- Keyboard -------------------------------------------------------------
  Keystroke readKey() override {
    if (!console_) return noKeyboard();
    ::InterlockedExchange(&breakIsKey, 1);
    Keystroke key = noKeyboard();
    bool waited = false;
    for (;;) {
      endIfRequested();
      takeBreakKey();
      if (keys_.take(key)) break;
      pullInput();
      if (!keys_.empty()) continue;
      present();
      waited = true;
      const HANDLE handles[] = {consoleIn_, wakeEvent};
      if (win::calls.wait(2, handles, INFINITE) == WAIT_FAILED) consoleGone();
    }
    if (!inEntry_) ::InterlockedExchange(&breakIsKey, 0);
    if (!waited) paceUpdates();
    return key;
  }
  bool keyWaiting() override {
    if (!console_) return false;
    if (flagSet(pendingBreakKey) || !keys_.empty()) return true;
    pullInput();
    return !keys_.empty();
  }
  void flushKeyboard() override {
    if (!console_) return;
    if (!win::calls.flushInput(consoleIn_)) consoleRefused("cannot flush the console's input");
    keys_.clear();
    ::InterlockedExchange(&pendingBreakKey, 0);
  }
  void beginLineEntry() override {
    inEntry_ = true;
    ::InterlockedExchange(&breakIsKey, 1);
    setInputMode(true);
  }
  void endLineEntry() override {
    stdin_.restoreOffset();
    inEntry_ = false;
    ::InterlockedExchange(&breakIsKey, 0);
    setInputMode(false);
  }
  // The pause of the key wait: Ctrl-C in it belongs to the key wait.
  void pause(unsigned milliseconds) override {
    present();
    ::InterlockedExchange(&breakIsKey, 1);
    const ULONGLONG end = ::GetTickCount64() + milliseconds;
    for (ULONGLONG now = ::GetTickCount64(); now < end; now = ::GetTickCount64()) {
      if (win::calls.wait(1, &wakeEvent, static_cast<DWORD>(end - now)) == WAIT_FAILED)
        consoleRefused("cannot wait for the pause");
      endIfRequested();
    }
    if (!inEntry_) ::InterlockedExchange(&breakIsKey, 0);
  }

  // --- Standard streams -----------------------------------------------------
  bool isTerminal(int handle) override {
    return console_ && ((handle == 0 && stdinConsole_) || (handle == 1 && stdoutConsole_));
  }
  // The first write that fails ends the run (a closed pipe too: there is
  // no signal for it here).
  void writeStdout(const uint8_t* bytes, size_t length) override {
    if (ending_.stdoutFailed()) return;  // the run is ending on a failed write
    endIfRequested();
    const DWORD error = win::writeFully(stdoutHandle_, bytes, length);
    endIfRequested();  // a write cancelled for Ctrl-C
    if (error == 0) return;
    // A closed pipe is how `rangsum | more` ends: it needs no word.
    stdoutWriteFailed(error, !win::isClosedPipe(error));
  }

  // --- Process and system ---------------------------------------------------
  const char* environmentValue(const char* name) override { return std::getenv(name); }

  // --- The primitives of the shared core ----------------------------------------
  // Brings the console up to date, if anything changed since the last update.
  void present() {
    endIfRequested();
    if (!console_) return;
    if (!display_.update()) consoleGone();
    pacer_.updated(static_cast<int64_t>(::GetTickCount64()));
    if (bellPending_) {
      bellPending_ = false;
      win::calls.beep(kBellFrequency, kBellMilliseconds);
    }
  }
  // During continuous output: an update when the last one is old enough.
  void paceUpdates() {
    if (!pacer_.clockDue(display_.cellsSinceUpdate())) return;
    endIfRequested();
    if (pacer_.updateDue(static_cast<int64_t>(::GetTickCount64()))) present();
  }
  // A read of a pipe or the console cancelled for Ctrl-C ends the run here.
  void afterStdinWait() { endIfRequested(); }
  // The console as it was found: the page's last update, the cursor below
  // the text with its size and visibility, the input mode.
  // A console that has gone away gets what it still takes: the cursor and
  // the input mode as found.
  void restoreDisplay() {
    if (!console_) return;
    console_ = false;
    if (ending_.terminalIsLost()) {
      display_.giveBackCursor();
      win::calls.setConsoleMode(consoleIn_, foundInputMode_);
      return;
    }
    if (!display_.restore()) ending_.terminalLost();
    if (!win::calls.setConsoleMode(consoleIn_, foundInputMode_)) ending_.modeRefused(::GetLastError());
  }
  void errorLine(const char* what, uint32_t error) { reportError(what, error); }
  [[noreturn]] void exitWith(int status) {
    win::calls.exitProcess(static_cast<UINT>(status));
    std::abort();  // not reached: the process has ended
  }

 private:
  // No keyboard to read (no console, or it has gone away): every read gives
  // Ctrl-Break, which ends an entry by the break path, so nothing waits forever.
  static Keystroke noKeyboard() { return kCtrlBreakKeystroke; }

  void openTheConsole() {
    consoleIn_ = win::calls.openConsole(L"CONIN$");
    consoleOut_ = win::calls.openConsole(L"CONOUT$");
    CONSOLE_SCREEN_BUFFER_INFO info;
    CONSOLE_CURSOR_INFO cursor = kDefaultConsoleCursor;
    if (consoleIn_ == INVALID_HANDLE_VALUE || consoleOut_ == INVALID_HANDLE_VALUE ||
        !win::calls.getConsoleMode(consoleIn_, &foundInputMode_) || !win::calls.getScreenBufferInfo(consoleOut_, &info))
      return;
    if (!win::calls.getCursorInfo(consoleOut_, &cursor)) refusedAtStart("cannot read the console's cursor");
    console_ = true;
    display_.attach(consoleOut_, info, cursor);
    faultConsoleIn = consoleIn_;
    faultConsoleOut = consoleOut_;
    faultInputMode = foundInputMode_;
    faultCursor = cursor;
    ::SetUnhandledExceptionFilter(onFault);
    setInputMode(false);
  }

  void setInputMode(bool entry) {
    if (!console_ || win::calls.setConsoleMode(consoleIn_, inputMode(foundInputMode_, entry))) return;
    const DWORD error = ::GetLastError();
    endIfRequested();
    ending_.modeRefused(error);
    endRun(1);
  }

  // Before the console is touched: a call that the run needs failed.
  [[noreturn]] void refusedAtStart(const char* what) {
    ending_.terminalRefused(what, ::GetLastError());
    exitWith(ending_.finish(1, 0, *this));
  }
  // A console call refused (while an end is requested: that end).
  [[noreturn]] void consoleRefused(const char* what) {
    const DWORD error = ::GetLastError();
    endIfRequested();
    ending_.terminalRefused(what, error);
    endRun(1);
  }

  // Ctrl-C or Ctrl-Break ended the run (outside an entry and the key wait).
  // The console is given back once the handler cancels no more.
  void endIfRequested() {
    if (!flagSet(endRequested)) return;
    ::InterlockedExchange(&endTaken, 1);
    if (cancelsEnded) ::WaitForSingleObject(cancelsEnded, kCancelsEndWaitMs);
    stdin_.restoreOffset();
    restoreDisplay();
    exitWith(static_cast<int>(kInterruptedStatus));
  }

  // A console call failed: while an end is requested that is the end (the
  // call was cancelled for it); else the console has gone away, which ends
  // the run by the one rule (status 1, "the terminal has gone away").
  [[noreturn]] void consoleGone() {
    endIfRequested();
    ending_.terminalLost();
    endRun(1);
  }

  // A Ctrl-C or Ctrl-Break that came as a control event goes into the key
  // queue behind the keys typed before it.
  void takeBreakKey() {
    if (!flagSet(pendingBreakKey)) return;
    pullInput();
    const LONG pending = ::InterlockedExchange(&pendingBreakKey, 0);
    if (pending != 0) keys_.push(pending == 1 ? kCtrlCKeystroke : kCtrlBreakKeystroke);
  }

  // Takes the console's waiting input events into the key queue, as many as
  // it has room for.
  void pullInput() {
    DWORD waiting = 0;
    if (!win::calls.inputEventCount(consoleIn_, &waiting)) consoleGone();
    INPUT_RECORD records[32];
    while (waiting > 0 && keys_.room() > 0) {
      const DWORD room = static_cast<DWORD>(std::min<size_t>({std::size(records), keys_.room(), waiting}));
      DWORD got = 0;
      if (!win::calls.readInput(consoleIn_, records, room, &got)) consoleGone();
      if (got == 0) break;
      waiting -= std::min(waiting, got);
      for (DWORD i = 0; i < got; ++i) {
        // A buffer-size event needs nothing: every update reads the window.
        if (records[i].EventType == KEY_EVENT) {
          const KEY_EVENT_RECORD& event = records[i].Event.KeyEvent;
          const ConsoleKey key = consoleKeystroke(event);
          if (key.kind != ConsoleKeyKind::Keystroke) continue;
          for (WORD repeat = std::max<WORD>(event.wRepeatCount, 1); repeat > 0; --repeat) keys_.push(key.key);
        }
      }
    }
  }

  HANDLE stdinHandle_ = INVALID_HANDLE_VALUE;
  HANDLE stdoutHandle_ = INVALID_HANDLE_VALUE;
  HANDLE consoleIn_ = INVALID_HANDLE_VALUE;
  HANDLE consoleOut_ = INVALID_HANDLE_VALUE;
  bool console_ = false;
  bool stdinConsole_ = false;
  bool stdoutConsole_ = false;
  bool inEntry_ = false;
  bool bellPending_ = false;
  DWORD foundInputMode_ = 0;
  KeyQueue keys_;
};

}  // namespace

Platform& systemPlatform() {
  static WindowsPlatform platform;
  return platform;
}

void withNewSystemPlatform(void (*use)(Platform& platform, void* context), void* context) {
  WindowsPlatform platform;
  use(platform, context);
}

}  // namespace rangsum
