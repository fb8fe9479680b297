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
// is still there.
#include "platform/posix/system_platform.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/posix/plain_output.h"
#include "platform/posix/stdin_blocks.h"
#include "platform/posix/stdout_delivery.h"
#include "platform/posix/system_calls.h"
#include "platform/posix/terminal_io.h"
#include "platform/posix/terminal_keyboard.h"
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

class SystemPlatform final : public PagedDisplay<TerminalRenderer, SystemPlatform> {
 public:
  SystemPlatform() {
    switch (terminal::open()) {
      case terminal::OpenResult::Opened:
        terminal_ = true;
        break;
      case terminal::OpenResult::None:
        break;
      case terminal::OpenResult::Failed:
        reportError(terminal::openFailure(), terminal::openError());
        std::_Exit(1);
    }
    keyboardIsStdin_ = terminal_ && terminal::isTerminal(0);
    utf8_ = localeIsUtf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
    display_.setUtf8(utf8_);
    keyboard_.configure(KeyDecoderSettings{terminal::eraseByte(), utf8_});
    pacer_.updated(terminal::coarseMilliseconds());
  }

  // --- Text display -------------------------------------------------------
  DisplayState queryDisplay() override {
    DisplayState found;
    if (!terminal_) return found;
    int columns = 80, rows = 25;
    const bool sized = terminal::querySize(columns, rows);
    if (!sized) {
      columns = 0;  // a terminal of unknown size: switch, and show 80x25
      rows = 0;
    }
    display_.setTerminalSize(sized ? columns : 80, sized ? rows : 25, false);
    const uint8_t chosenColumns = pageColumnsFor(columns, false);
    const uint8_t chosenRows = pageRowsFor(rows);
    found.columns = static_cast<uint8_t>(std::min(columns, 255));
    found.rows = static_cast<uint8_t>(std::min(rows, 255));
    // The cursor style to put back at the end, and where the cursor stands;
    // the position's answer also tells that the style's answer, if any, is in.
    int row = 0, column = 0;
    const bool answered =
        keyboard_.askCursor(parsesControlStrings(std::getenv("TERM")), kCursorReportTimeoutMs, row, column);
    takeCursorStyle();
    if (columns != chosenColumns || rows != chosenRows) return found;  // a mode switch follows
    // The page is the terminal: start where its cursor stands.
    display_.setMode(chosenColumns, chosenRows, false);
    if (answered) {
      found.cursorRow = static_cast<uint8_t>(std::clamp(row, 1, rows));
      found.cursorColumn = static_cast<uint8_t>(std::clamp(column, 1, columns));
      display_.placeCursor(found.cursorRow, found.cursorColumn);
    } else {
      found.textMode = false;  // no answer: treated as a mode switch
    }
    return found;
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
  int readStdinByteIfThere() override {
    if (stdin_.regular()) {
      const int byte = stdin_.buffered();
      return byte >= 0 ? byte : kStdinByteNotThere;
    }
    if (!stdin_.byteReady()) return kStdinByteNotThere;
    paceUpdates();
    return stdin_.nextByte();
  }
  int readStdinByte() override {
    const int byte = readStdinByteIfThere();
    if (byte != kStdinByteNotThere) return byte;
    present();
    return stdin_.regular() ? stdin_.next() : stdin_.nextByte();
  }
  bool isTerminal(int handle) override { return terminal_ && terminal::isTerminal(handle); }
  // The first write that fails ends the run (a closed pipe too, when
  // SIGPIPE was ignored at start; else that signal has ended it already).
  void writeStdout(const uint8_t* bytes, size_t length) override {
    if (stdoutError_ != 0) return;  // the run is ending on a failed write
    terminal::drainNearlyFullQueue();
    const StdoutDelivery::Watch watch{terminal::inputDescriptor(), terminal::drainNearlyFullQueue};
    delivery_.deliver(bytes, length, terminal_ && watch.descriptor >= 0 ? &watch : nullptr);
    if (delivery_.firstError() == 0) return;
    stdoutError_ = delivery_.firstError();
    if (!ending_) endRun(1);
  }
  int stdoutWriteError() const override { return stdoutError_; }

  // --- Process and system ---------------------------------------------------
  const char* environmentValue(const char* name) override { return std::getenv(name); }
  void noteStdinEndedInEntry() override { stdinEndedInEntry_ = true; }
  [[noreturn]] void exitProcess(int code) override { endRun(code); }

 private:
  // No keyboard to read (no terminal, or it has gone away): every read gives
  // Ctrl-Break, which ends an entry by the break path, so nothing waits forever.
  static Keystroke noKeyboard() { return kCtrlBreakKeystroke; }

  // Restores the terminal, names what went wrong and ends the process:
  // code, or 1 after a failure of the terminal, 1 in place of a success
  // after a failed write of standard output (an error's 255 stays).
  [[noreturn]] void endRun(int code) {
    ending_ = true;
    stdin_.restoreOffset();
    restoreTerminal();
    reportStdinEnded();
    if (stdoutError_ != 0) {
      reportStdoutWriteError(stdoutError_);
      if (code == 0) code = 1;
    }
    if (terminalGone_) {
      reportError("the terminal has gone away", 0);
      code = 1;
    } else if (modeError_ != 0) {
      reportError("cannot set the terminal's mode", modeError_);
      code = 1;
    }
    std::_Exit(code);
  }

  // The final update and the settings found at start; of a terminal that
  // has gone away, only what it still takes.
  void restoreTerminal() {
    if (!terminal_) return;
    if (terminalGone_ || keyboard_.gone()) {
      terminal::restore(nullptr, 0);
      return;
    }
    checkResize(true);
    takeCursorStyle();
    const size_t length = display_.renderFinal();
    const int error = terminal::restore(display_.updateBytes(), length);
    if (error == EIO)
      terminalGone_ = true;
    else if (error != 0 && modeError_ == 0)
      modeError_ = error;
  }

  [[noreturn]] void terminalGone() {
    terminalGone_ = true;
    endRun(1);
  }

  void setReadingKeys(bool reading) {
    if (!terminal_ || reading == readingKeys_) return;
    readingKeys_ = reading;
    const int error = terminal::setReadingKeys(reading);
    if (error == 0) return;
    if (error == EIO) terminalGone();
    modeError_ = error;
    endRun(1);
  }

  // An entry cut off by the end of redirected input shows only "Unprintable
  // error" in the dialogue; standard error says why, since input whose lines
  // end in line feeds alone runs together into one entry that never ends.
  // A read that failed is named as such: it was no end of the input.
  void reportStdinEnded() const {
    if (stdin_.firstError() != 0) {
      reportStdinReadError(stdin_.firstError());
      return;
    }
    if (!stdinEndedInEntry_) return;
    reportError(
        "standard input ended during an entry"
        " (an entry ends with a carriage return, 0Dh; line feeds are ignored)",
        0);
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

  // Sends the update, if anything changed since the last one.
  void present() {
    if (!terminal_ || terminalGone_ || keyboard_.gone()) return;
    checkResize();
    terminal::drainNearlyFullQueue();
    const size_t length = display_.renderUpdate();
    pacer_.updated(terminal::coarseMilliseconds());
    if (length == 0) return;
    if (!terminal::writeUpdate(display_.updateBytes(), length, display_.terminalCursorRow(),
                               display_.terminalCursorColumn(), display_.terminalTextEndRow()) &&
        !ending_)
      terminalGone();
  }

  // The update before a wait for a key; how long the wait may last before
  // the next one is due (a redraw held back), -1 when nothing is due.
  int presentForWait() {
    present();
    return redrawDue_ ? static_cast<int>(UpdatePacer::kIntervalMs) : -1;
  }

  // During continuous output: an update when the last one is old enough.
  friend class PagedDisplay<TerminalRenderer, SystemPlatform>;
  void paceUpdates() {
    if (pacer_.clockDue(display_.cellsSinceUpdate()) && pacer_.updateDue(terminal::coarseMilliseconds())) present();
  }

  bool terminal_ = false;
  bool utf8_ = false;
  bool stdinEndedInEntry_ = false;
  bool keyboardIsStdin_ = false;  // entries are typed at the terminal
  bool readingKeys_ = false;      // the terminal's signal keys are bytes now
  bool ending_ = false;           // endRun has begun
  bool terminalGone_ = false;
  bool redrawDue_ = false;  // continued, the page not yet drawn anew
  int64_t lastRedrawMs_ = 0;
  int stdoutError_ = 0;  // errno of the failed write of standard output
  int modeError_ = 0;    // errno of a settings change the terminal refused
  TerminalKeyboard keyboard_;
  StdoutDelivery delivery_;
  StdinBlocks stdin_;
};

}  // namespace

Platform& systemPlatform() {
  static SystemPlatform platform;
  return platform;
}

}  // namespace rangsum
