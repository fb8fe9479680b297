// The process's platform: the pieces below put together behind platform.h.
//
// The display is the controlling terminal (/dev/tty), also when standard
// input or output is redirected (one of them: with both redirected the
// terminal is left alone). The text page is the video memory; the
// terminal renderer sends the terminal what changed since the last update:
// before every wait for a key or for standard input, before a pause, at the
// end, and while output runs when the update pacer says so. The keyboard is
// the terminal's (TerminalKeyboard), standard output goes out through
// StdoutDelivery. Without a controlling terminal, or with both standard
// streams redirected, the page is an invisible 80x25 page and the keyboard
// has nothing to give.
//
// A run ends early, with exit status 1 and one line on standard error, at
// the first write of standard output that fails, when the terminal goes away
// (a write or read of it fails, its input ends) and when the terminal refuses
// a change of its settings; the terminal is restored first, as far as it
// is still there. What the run ended with, on standard error and in the
// exit status, is the shared rule's (RunEnding).
#include "platform/posix/system_platform.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/posix/plain_output.h"
#include "platform/posix/stdin_blocks.h"
#include "platform/posix/stdout_delivery.h"
#include "platform/posix/system_calls.h"
#include "platform/posix/terminal_io.h"
#include "platform/posix/terminal_keyboard.h"
#include "platform/shared/display_choice.h"
#include "platform/shared/platform_core.h"
#include "terminal/paged_display.h"
#include "terminal/terminal_glyphs.h"
#include "terminal/terminal_renderer.h"
#include "terminal/update_pacer.h"

namespace rangsum {
namespace {

// How long the terminal may take to answer the questions asked at start.
constexpr int kCursorReportTimeoutMs = 300;

// The Linux console does not parse device control strings and would show
// the style question as text; every other terminal is asked.
bool parsesControlStrings(const char* term) { return term == nullptr || std::strncmp(term, "linux", 5) != 0; }

class SystemPlatform;
using SystemPlatformCore = PlatformCore<PagedDisplay<TerminalRenderer, SystemPlatform>, PosixStdin, SystemPlatform>;

class SystemPlatform final : public SystemPlatformCore {
 public:
  SystemPlatform() {
    const bool batch = isBatchRun(terminal::refersToControllingTerminal(0), terminal::refersToControllingTerminal(1));
    switch (terminal::open(batch)) {
      case terminal::OpenResult::Opened:
        terminal_ = true;
        break;
      case terminal::OpenResult::None:
        break;
      case terminal::OpenResult::Failed:
        ending_.terminalRefused(terminal::openFailure(), static_cast<uint32_t>(terminal::openError()));
        exitWith(ending_.finish(1, 0, *this));
    }
    keyboardIsStdin_ = terminal_ && terminal::isTerminal(0);
    utf8_ = localeIsUtf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
    display_.setUtf8(utf8_);
    keyboard_.configure(KeyDecoderSettings{terminal::eraseByte(), utf8_});
    pacer_.updated(terminal::coarseMilliseconds());
  }

  // --- Text display -------------------------------------------------------
  DisplayState queryDisplay() override {
    if (!terminal_) return DisplayState{};
    int columns = kDefaultPageColumns, rows = kDefaultPageRows;
    const bool sized = terminal::querySize(columns, rows);
    if (!sized) {
      columns = 0;  // a terminal of unknown size: switch, and show the default page
      rows = 0;
    }
    display_.setTerminalSize(sized ? columns : kDefaultPageColumns, sized ? rows : kDefaultPageRows, false);
    // The cursor style to put back at the end, and where the cursor stands;
    // the position's answer also tells that the style's answer, if any, is in.
    CursorFound cursor;
    cursor.known = keyboard_.askCursor(parsesControlStrings(std::getenv("TERM")), kCursorReportTimeoutMs, cursor.row,
                                       cursor.column);
    takeCursorStyle();
    return choosePage(display_, columns, rows, cursor);
  }
  void bell() override { display_.ringBell(); }

  // --- Keyboard -------------------------------------------------------------
  Keystroke readKey() override {
    if (!terminal_) return noKeyboard();
    if (keyboard_.gone()) terminalGone();
    // Outside an entry (the key wait) the signal keys are bytes only while
    // the key is awaited.
    const bool alreadyReading = readingKeys_;
    setReadingKeys(true);
    if (keyboard_.keyReady()) {
      paceUpdates();
    } else if (!keyboard_.waitForKey([](void* self) { return static_cast<SystemPlatform*>(self)->presentForWait(); },
                                     this)) {
      terminalGone();
    }
    takeCursorStyle();
    const Keystroke key = keyboard_.takeKey();
    if (!alreadyReading) setReadingKeys(false);
    return key;
  }
  bool keyWaiting() override { return terminal_ && keyboard_.keyWaiting(); }
  void flushKeyboard() override {
    if (terminal_) keyboard_.flush();
  }
  // An entry typed at the terminal reads the keyboard from its start to its
  // end; one read from redirected standard input leaves the signal keys on.
  void beginLineEntry() override {
    if (keyboardIsStdin_) setReadingKeys(true);
  }
  // The entry is on the screen before whatever follows it: a count into a
  // redirected standard output updates the screen no more.
  void endLineEntry() override {
    stdin_.restoreOffset();
    setReadingKeys(false);
    present();
  }
  void pause(unsigned milliseconds) override {
    present();
    sys::sleepMilliseconds(milliseconds);
  }

  // --- Standard streams -----------------------------------------------------
  // A byte that is there without a wait (of a block already read, or
  // waiting in a pipe) is taken at the pace of typed keys: the screen is
  // brought up to date when the update is due, and always before a wait.
  bool isTerminal(int handle) override { return terminal_ && terminal::isTerminal(handle); }
  // The first write that fails ends the run (a closed pipe too, when
  // SIGPIPE was ignored at start; else that signal has ended it already).
  void writeStdout(const uint8_t* bytes, size_t length) override {
    if (ending_.stdoutFailed()) return;  // the run is ending on a failed write
    terminal::drainNearlyFullQueue();
    const StdoutDelivery::Watch watch{terminal::inputDescriptor(), terminal::drainNearlyFullQueue};
    delivery_.deliver(bytes, length, terminal_ && watch.descriptor >= 0 ? &watch : nullptr);
    if (delivery_.firstError() == 0) return;
    stdoutWriteFailed(static_cast<uint32_t>(delivery_.firstError()));
  }

  // --- Process and system ---------------------------------------------------
  const char* environmentValue(const char* name) override { return std::getenv(name); }

  // --- The primitives of the shared core ----------------------------------------
  // Sends the update, if anything changed since the last one.
  void present() {
    if (!terminal_ || ending_.terminalIsLost() || keyboard_.gone()) return;
    checkResize();
    terminal::drainNearlyFullQueue();
    const size_t length = display_.renderUpdate();
    pacer_.updated(terminal::coarseMilliseconds());
    if (length == 0) return;
    if (!terminal::writeUpdate(display_.updateBytes(), length, display_.terminalCursorRow(),
                               display_.terminalCursorColumn(), display_.terminalTextEndRow()) &&
        !ending_.ending())
      terminalGone();
  }
  // During continuous output: an update when the last one is old enough.
  void paceUpdates() {
    if (pacer_.clockDue(display_.cellsSinceUpdate()) && pacer_.updateDue(terminal::coarseMilliseconds())) present();
  }
  void afterStdinWait() {}
  // The final update and the settings found at start; of a terminal that
  // has gone away, only what it still takes.
  void restoreDisplay() {
    if (!terminal_) return;
    if (ending_.terminalIsLost() || keyboard_.gone()) {
      terminal::restore(nullptr, 0);
      return;
    }
    checkResize(true);
    takeCursorStyle();
    const size_t length = display_.renderFinal();
    const int error = terminal::restore(display_.updateBytes(), length);
    if (error == EIO)
      ending_.terminalLost();
    else if (error != 0)
      ending_.modeRefused(static_cast<uint32_t>(error));
  }
  void errorLine(const char* what, uint32_t error) { reportError(what, static_cast<int>(error)); }
  [[noreturn]] void exitWith(int status) { std::_Exit(status); }

 private:
  // No keyboard to read (no terminal, or it has gone away): every read gives
  // Ctrl-Break, which ends an entry by the break path, so nothing waits forever.
  static Keystroke noKeyboard() { return kCtrlBreakKeystroke; }

  // A hang-up ends the run by SIGHUP, unless that is ignored (nohup): then
  // with status 1.
  [[noreturn]] void terminalGone() {
    terminal::endByHangUpUnlessIgnored();
    ending_.terminalLost();
    endRun(1);
  }

  void setReadingKeys(bool reading) {
    if (!terminal_ || reading == readingKeys_) return;
    readingKeys_ = reading;
    const int error = terminal::setReadingKeys(reading);
    if (error == 0) return;
    if (error == EIO) terminalGone();
    ending_.modeRefused(static_cast<uint32_t>(error));
    endRun(1);
  }

  // The cursor style the terminal reported, once it is in: put back at the end.
  void takeCursorStyle() {
    int style = -1;
    if (!keyboard_.takeCursorStyle(style) || style < 0) return;
    display_.setCursorStyleToRestore(style);
    terminal::setCursorStyleToRestore(style);
  }

  // After a continue the whole page is drawn anew, at most once per update
  // period (and always in the final update): a storm of SIGCONT would
  // otherwise redraw it at every wake of the key wait.
  void checkResize(bool final = false) {
    if (terminal::takeContinued()) redrawDue_ = true;
    if (redrawDue_) {
      const int64_t now = terminal::coarseMilliseconds();
      if (final || now - lastRedrawMs_ >= UpdatePacer::kIntervalMs) {
        display_.redrawAll();
        lastRedrawMs_ = now;
        redrawDue_ = false;
      }
    }
    if (!terminal::takeResize()) return;
    int columns = 0, rows = 0;
    if (terminal::querySize(columns, rows)) display_.setTerminalSize(columns, rows, true);
  }

  // The update before a wait for a key; how long the wait may last before
  // the next one is due (a redraw held back), -1 when nothing is due.
  int presentForWait() {
    present();
    return redrawDue_ ? static_cast<int>(UpdatePacer::kIntervalMs) : -1;
  }

  bool terminal_ = false;
  bool utf8_ = false;
  bool keyboardIsStdin_ = false;  // entries are typed at the terminal
  bool readingKeys_ = false;      // the terminal's signal keys are bytes now
  bool redrawDue_ = false;        // continued, the page not yet drawn anew
  int64_t lastRedrawMs_ = 0;
  TerminalKeyboard keyboard_;
  StdoutDelivery delivery_;
};

}  // namespace

Platform& systemPlatform() {
  static SystemPlatform platform;
  return platform;
}

}  // namespace rangsum
