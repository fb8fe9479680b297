// The controlling terminal and the process's signals.
//
// Raw mode: no echo, no canonical lines, no extended input processing, no
// XON/XOFF, no CR/NL translation, a break condition reads as NUL, one byte
// at a time. Settings change with TCSADRAIN, so that type-ahead is kept.
// While the program reads the keyboard (a line entry at the terminal, the
// key wait) ISIG is off as well: Ctrl-C, Ctrl-\ and Ctrl-Z are bytes for the
// program. Everywhere else (during a count, between entries, for the whole
// run when standard input is redirected) ISIG is on with the terminal's own
// interrupt, quit and suspend characters, so that they act as in any other
// program. Bytes already queued when raw mode is taken went through the line
// discipline's CR/NL translation of the settings found; they are read back
// as they were typed.
//
// Signals: SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1/2 and
// the fatal signals restore the terminal (the update under way finished,
// then the restore sequence of the renderer: scroll region, attributes,
// cursor position, style and visibility; then the saved settings) and then
// end the process by the same signal with its default action. SIGQUIT ends
// it without a core file (the status still says SIGQUIT). A signal that is
// ignored when the program starts (nohup, `trap '' INT`) stays ignored.
// SIGTSTP restores the terminal the same way and stops the process;
// SIGCONT, whatever stopped the process (SIGTSTP, SIGSTOP), takes the
// terminal again and has the whole page drawn anew.
//
// In a handler the restore never blocks: a terminal that has stopped
// reading (a stalled link, a frozen emulator) gets what it takes within a
// short poll; when it takes nothing more, the output it has not read is
// discarded (TCOFLUSH) and the restore sequence alone is written, so that whoever
// reads the terminal next still finds it. The settings change with TCSANOW,
// since TCSADRAIN would wait for the stalled output. A process that is not in
// the terminal's foreground group (a background job, or one stopped and sent
// on with bg) leaves the terminal alone in a handler: it did not take it, and
// a change from there would stop it by SIGTTOU, which the handlers hold off
// for the same reason. Only async-signal-safe calls are made there. Standard
// output still in the program's buffer is dropped on that path: the handler
// cannot tell whether the buffer is in the middle of an update, and writing
// it could send bytes twice or a byte never written.
//
// The terminal's descriptor is non-blocking (its own open file description,
// no other process shares the flag): a write waits in poll, so that a signal
// always finds how much of an update the terminal has taken.
#include "platform/posix/terminal_io.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <atomic>
#include <cerrno>
#include <iterator>

#include "platform/posix/system_calls.h"
#include "terminal/terminal_renderer.h"

namespace rangsum::terminal {

volatile sig_atomic_t stdinReadAhead = 0;

namespace {

// The globals below are the signal handlers': a handler can reach nothing
// else. They restore the terminal (its descriptor and saved settings, the
// restore's cursor and style, whether it is done), finish the update under
// way (the write's bytes and progress), take the terminal again after a stop
// (readingKeys) and note a resize or a continue for the main path. What only
// the main path uses lives in the terminal object (opened) further down.
int ttyFd = -1;
termios savedSettings;
volatile sig_atomic_t terminalRestored = 0;  // the final bytes have been written
volatile sig_atomic_t restoreRow = 1;
volatile sig_atomic_t restoreColumn = 1;
volatile sig_atomic_t restoreTextEndRow = 1;
volatile sig_atomic_t restoreStyle = 0;
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t continued = 0;
volatile sig_atomic_t readingKeys = 0;
// The write under way (none when null): its bytes, how many of them the
// terminal has taken, and where it leaves the cursor.
const uint8_t* volatile writing = nullptr;
volatile sig_atomic_t writingLength = 0;
volatile sig_atomic_t writingDone = 0;
volatile sig_atomic_t writingRow = 1;
volatile sig_atomic_t writingColumn = 1;
volatile sig_atomic_t writingTextEndRow = 1;
// The terminal as the main path keeps it; no handler reads it.
struct OpenedTerminal {
  long typeAheadToMap = 0;  // bytes queued before raw mode was taken, still to be read back as typed
  InputTranslation foundTranslation;
  const char* failure = "";  // what open() could not do, and its errno
  int failureErrno = 0;
  sigset_t maskBeforeHold{};  // the signal mask holdEndingSignals puts back
};
OpenedTerminal opened;

// The answer to the start-up questions is due until this many milliseconds
// after clockBase (0: none is due); see dropLateAnswer.
int64_t clockBase = 0;
volatile sig_atomic_t answerDueUntil = 0;

// The terminating signals, as a set.
sigset_t endingSignals;

// SIGHUP was not ignored at start: a hang-up ends the run by that signal.
bool hangUpHandled = false;

// How long a handler offers bytes to a terminal that does not take them:
// this many polls of kRestorePollMs.
constexpr int kRestorePolls = 10;
constexpr int kRestorePollMs = 20;

// Room for the signal handlers when the fault is a stack overflow.
alignas(16) unsigned char alternateStack[64 * 1024];

constexpr int kTerminatingSignals[] = {SIGTERM, SIGINT,  SIGHUP,  SIGQUIT,   SIGPIPE, SIGALRM, SIGUSR1,
                                       SIGUSR2, SIGSEGV, SIGBUS,  SIGFPE,    SIGILL,  SIGABRT, SIGTRAP,
                                       SIGSYS,  SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF};

termios rawSettings(bool reading);

bool inForeground() { return ttyFd >= 0 && sys::tcgetpgrp(ttyFd) == ::getpgrp(); }

// Offers bytes to the terminal without blocking: what it takes within the
// polls that wait for room. False when not all of them went out.
bool offer(const uint8_t* bytes, size_t length, int& pollsLeft) {
  size_t done = 0;
  while (done < length) {
    const ssize_t written = sys::write(ttyFd, bytes + done, length - done);
    if (written > 0) {
      done += static_cast<size_t>(written);
    } else if (written < 0 && errno == EAGAIN && pollsLeft-- > 0) {
      pollfd descriptor{ttyFd, POLLOUT, 0};
      sys::poll(&descriptor, 1, kRestorePollMs);
    } else {
      return false;
    }
  }
  return true;
}

// The restore from a signal handler, bounded in time: the rest of an
// update under way, then the restore sequence for the cursor it leaves; when
// the terminal takes no more, what it has not read is dropped and the
// restore sequence written alone. Then the saved settings at once (TCSANOW).
void restoreWithoutBlocking() {
  if (!inForeground()) return;
  if (!terminalRestored) {
    int pollsLeft = kRestorePolls;
    int row = restoreRow, column = restoreColumn, textEndRow = restoreTextEndRow;
    bool flowing = true;
    if (const uint8_t* update = writing) {
      const long done = writingDone, length = writingLength;
      flowing = offer(update + done, static_cast<size_t>(length - done), pollsLeft);
      if (flowing) {
        row = writingRow;
        column = writingColumn;
        textEndRow = writingTextEndRow;
      }
    }
    uint8_t bytes[1 + TerminalRenderer::kRestoreMax];
    bytes[0] = 0x18;  // CAN: ends a control sequence cut off by the drop
    const size_t length = TerminalRenderer::restoreSequence(bytes + 1, row, column, textEndRow, restoreStyle);
    if (!flowing || !offer(bytes + 1, length, pollsLeft)) {
      sys::tcflush(ttyFd, TCOFLUSH);
      pollsLeft = kRestorePolls;
      offer(bytes, length + 1, pollsLeft);
    }
  }
  sys::tcsetattr(ttyFd, TCSANOW, &savedSettings);
}

// While the answer to the start-up questions is still due (a slow terminal:
// it may come after a short run has ended), the way out waits for it until
// its time is up, reading and dropping what comes up to the position
// report's final byte (the style answer comes before it), so that the shell
// does not find it as typed text. Async-signal-safe: the handlers call it.
void dropLateAnswer() {
  while (ttyFd >= 0 && answerDueUntil != 0) {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    const int64_t left = answerDueUntil - (static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000 - clockBase);
    if (left <= 0) break;
    pollfd descriptor{ttyFd, POLLIN, 0};
    const int ready = sys::poll(&descriptor, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || (descriptor.revents & POLLIN) == 0) break;
    uint8_t byte = 0;
    const ssize_t got = sys::read(ttyFd, &byte, 1);
    if (got < 0 && errno == EAGAIN) continue;
    if (got <= 0 || byte == 'R') break;
  }
  answerDueUntil = 0;
}

// Puts the offset of a regular-file standard input just behind the last
// byte taken.
void putStdinBack() {
  const long ahead = stdinReadAhead;
  if (ahead > 0) sys::lseek(0, -static_cast<off_t>(ahead), SEEK_CUR);
  stdinReadAhead = 0;
}

// The quit key ends a program without a core file: the user asked it to
// end, nothing went wrong in it. The status still names SIGQUIT.
void leaveNoCoreFile() {
  const rlimit none{0, 0};
  ::setrlimit(RLIMIT_CORE, &none);
#ifdef __linux__
  ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);  // also for a core_pattern that pipes to a program
#endif
}

void onTerminatingSignal(int number) {
  putStdinBack();
  if (!terminalRestored && inForeground()) dropLateAnswer();
  restoreWithoutBlocking();
  terminalRestored = 1;
  if (number == SIGQUIT) leaveNoCoreFile();
  // SA_RESETHAND has put the default action back; the signal stays blocked
  // until the handler returns and then ends the process (a fault recurs at
  // the same instruction with the default action).
  ::raise(number);
}

void onResize(int) { resized = 1; }

// A stop: the terminal as it was found while the process is stopped. SIGCONT
// is held during the restore: one that comes meanwhile (the terminal slow
// to take it) has already continued the process, and the stop is then not
// taken at all, since nothing would continue it again.
void onStop(int) {
  const int savedErrno = errno;
  if (!terminalRestored) restoreWithoutBlocking();
  sigset_t pending;
  sigemptyset(&pending);
  ::sigpending(&pending);
  if (!sigismember(&pending, SIGCONT)) {
    // Stop for real: the default action, with the signal let through.
    struct sigaction stop {
    }, previous{};
    sigemptyset(&stop.sa_mask);
    stop.sa_handler = SIG_DFL;
    ::sigaction(SIGTSTP, &stop, &previous);
    sigset_t mask, before;
    sigemptyset(&mask);
    sigaddset(&mask, SIGTSTP);
    ::sigprocmask(SIG_UNBLOCK, &mask, &before);
    ::raise(SIGTSTP);
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
    ::sigaction(SIGTSTP, &previous, nullptr);
  }
  // Continued: onContinue runs once this handler returns and takes the
  // terminal again.
  errno = savedErrno;
}

// Continued after any stop: raw mode again and the whole page drawn anew,
// since the shell has used the terminal and put its own settings back. A job
// continued in the background leaves the terminal alone (setting it from
// there would stop the job again); it takes it when it comes to the
// foreground, which continues it once more.
void onContinue(int) {
  const int savedErrno = errno;
  if (!terminalRestored && inForeground()) {
    const termios raw = rawSettings(readingKeys != 0);
    sys::tcsetattr(ttyFd, TCSANOW, &raw);
    resized = 1;    // the size may have changed while stopped
    continued = 1;  // and the screen may show anything: draw it all again
  }
  errno = savedErrno;
}

// Installs the handler unless the signal was ignored when the program
// started: nohup's SIGHUP, a shell's `trap '' INT`, stay ignored.
bool handleUnlessIgnored(int number, const struct sigaction& action) {
  struct sigaction found {};
  if (::sigaction(number, nullptr, &found) == 0 && found.sa_handler == SIG_IGN) return false;
  return ::sigaction(number, &action, nullptr) == 0;
}

// The signals every handler holds off: the terminating ones (one restore
// at a time) and the terminal's stops for a background process (SIGTTOU,
// SIGTTIN), so that a handler never stops half-way.
void holdInHandlers(sigset_t& mask) {
  sigemptyset(&mask);
  for (int number : kTerminatingSignals) sigaddset(&mask, number);
  sigaddset(&mask, SIGTTOU);
  sigaddset(&mask, SIGTTIN);
}

void installSignals() {
  sigemptyset(&endingSignals);
  for (int number : kTerminatingSignals) sigaddset(&endingSignals, number);

  stack_t stack{};
  stack.ss_sp = alternateStack;
  stack.ss_size = sizeof alternateStack;
  ::sigaltstack(&stack, nullptr);

  struct sigaction action {};
  holdInHandlers(action.sa_mask);
  action.sa_handler = onTerminatingSignal;
  action.sa_flags = static_cast<int>(SA_RESETHAND | SA_ONSTACK);
  for (int number : kTerminatingSignals) {
    const bool handled = handleUnlessIgnored(number, action);
    if (number == SIGHUP) hangUpHandled = handled;
  }

  // SA_RESTART: a resize during a settings change or a blocking call does
  // not make it fail; the key wait's poll still wakes (poll is never
  // restarted).
  struct sigaction winch {};
  sigemptyset(&winch.sa_mask);
  winch.sa_handler = onResize;
  winch.sa_flags = SA_RESTART;
  ::sigaction(SIGWINCH, &winch, nullptr);

  struct sigaction stop {};
  holdInHandlers(stop.sa_mask);
  sigaddset(&stop.sa_mask, SIGCONT);
  stop.sa_handler = onStop;
  handleUnlessIgnored(SIGTSTP, stop);

  struct sigaction resume {};
  holdInHandlers(resume.sa_mask);
  resume.sa_handler = onContinue;
  ::sigaction(SIGCONT, &resume, nullptr);
}

termios rawSettings(bool reading) {
  termios raw = savedSettings;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
  if (reading) {
    raw.c_lflag &= ~static_cast<tcflag_t>(ISIG);
  } else {
    raw.c_lflag |= ISIG;
  }
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

// A background job is stopped by SIGTTOU when it takes the terminal's
// settings, until the shell brings it to the foreground. One whose parent
// left SIGTTOU ignored or blocked (`bash -c 'set -m; rangsum &'` does) would
// instead take them from under the foreground job: it waits the same way,
// asleep, until it is the foreground job.
void waitForTheForeground(int fd) {
  struct sigaction action {};
  sigset_t blocked;
  sigemptyset(&blocked);
  ::sigprocmask(SIG_BLOCK, nullptr, &blocked);
  const bool stopsUs =
      ::sigaction(SIGTTOU, nullptr, &action) == 0 && action.sa_handler != SIG_IGN && !sigismember(&blocked, SIGTTOU);
  if (stopsUs) return;
  for (;;) {
    const pid_t foreground = sys::tcgetpgrp(fd);
    if (foreground <= 0 || foreground == ::getpgrp()) return;
    sys::sleepMilliseconds(50);
  }
}

OpenResult failed(const char* what, int error) {
  opened.failure = what;
  opened.failureErrno = error;
  return OpenResult::Failed;
}

}  // namespace

// Opened as /dev/tty, the terminal's own descriptor names no device to
// compare with; a descriptor is the controlling terminal when it has a
// foreground process group for this process (tcgetpgrp fails on any other
// terminal).
bool refersToControllingTerminal(int descriptor) { return sys::isatty(descriptor) && sys::tcgetpgrp(descriptor) != -1; }

OpenResult open(bool batch) {
  clockBase = milliseconds() - 1;  // never 0 after it
  installSignals();
  const int fd = sys::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    // No controlling terminal (ENXIO), or no /dev/tty in this system.
    if (errno == ENXIO || errno == ENOENT || errno == ENODEV) return OpenResult::None;
    return failed("cannot open the terminal /dev/tty", errno);
  }
  // A run with both standard streams redirected shows nothing on the
  // terminal and reads no key there: it leaves the terminal alone (no
  // clear, no question, no raw mode), in the foreground as in a background
  // job, where taking it would stop the job (SIGTTOU).
  if (batch) {
    sys::close(fd);
    return OpenResult::None;
  }
  waitForTheForeground(fd);
  if (sys::tcgetattr(fd, &savedSettings) != 0) {
    const int error = errno;
    sys::close(fd);
    return failed("cannot read the terminal's settings", error);
  }
  const int flags = sys::getStatusFlags(fd);
  if (flags == -1 || sys::setStatusFlags(fd, flags | O_NONBLOCK) != 0) {
    const int error = errno;
    sys::close(fd);
    return failed("cannot set up the terminal", error);
  }
  ttyFd = fd;
  const cc_t endOfFile = savedSettings.c_cc[VEOF];
  const bool canonical = (savedSettings.c_lflag & ICANON) != 0 && endOfFile != _POSIX_VDISABLE;
  opened.foundTranslation =
      InputTranslation{(savedSettings.c_iflag & ICRNL) != 0, (savedSettings.c_iflag & INLCR) != 0,
                       (savedSettings.c_iflag & IGNCR) != 0, canonical ? static_cast<uint8_t>(endOfFile) : uint8_t{0}};
  const termios raw = rawSettings(false);
  if (sys::tcsetattr(ttyFd, TCSADRAIN, &raw) != 0) {
    const int error = errno;
    sys::tcsetattr(ttyFd, TCSANOW, &savedSettings);
    ttyFd = -1;
    sys::close(fd);
    return failed("cannot set the terminal's mode", error);
  }
  opened.typeAheadToMap = sys::bytesQueued(ttyFd);
  return OpenResult::Opened;
}

bool isOpen() { return ttyFd >= 0 && !terminalRestored; }

int inputDescriptor() { return isOpen() ? ttyFd : -1; }

const char* openFailure() { return opened.failure; }
int openError() { return opened.failureErrno; }

uint8_t eraseByte() {
  if (ttyFd < 0) return 0x7F;
  const cc_t erase = savedSettings.c_cc[VERASE];
  return erase == _POSIX_VDISABLE ? 0 : static_cast<uint8_t>(erase);
}

int setReadingKeys(bool reading) {
  if (!isOpen() || reading == (readingKeys != 0)) return 0;
  readingKeys = reading;
  const termios raw = rawSettings(reading);
  return sys::tcsetattr(ttyFd, TCSADRAIN, &raw) == 0 ? 0 : errno;
}

bool querySize(int& columns, int& rows) {
  winsize size{};
  if (ttyFd < 0 || sys::windowSize(ttyFd, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return false;
  columns = size.ws_col;
  rows = size.ws_row;
  return true;
}

bool takeContinued() {
  if (!continued) return false;
  continued = 0;
  return true;
}

bool takeResize() {
  if (!resized) return false;
  resized = 0;
  return true;
}

bool isTerminal(int descriptor) { return ttyFd >= 0 && refersToControllingTerminal(descriptor); }

bool writeUpdate(const uint8_t* bytes, size_t length, int row, int column, int textEndRow) {
  if (ttyFd < 0) return false;
  writingRow = row;
  writingColumn = column;
  writingTextEndRow = textEndRow;
  writingLength = static_cast<sig_atomic_t>(length);
  writingDone = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  writing = bytes;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  size_t done = 0;
  bool written = true;
  while (done < length) {
    // The terminating signals wait for the write and the count of what it
    // took: a handler that came between the two (as the write returns) would
    // send again bytes the terminal already has (a scroll sent twice scrolls
    // twice). The write does not block.
    sigset_t before;
    ::sigprocmask(SIG_BLOCK, &endingSignals, &before);
    const ssize_t got = sys::write(ttyFd, bytes + done, length - done);
    const int writeErrno = errno;
    if (got > 0) {
      done += static_cast<size_t>(got);
      writingDone = static_cast<sig_atomic_t>(done);
    }
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
    errno = writeErrno;
    if (got > 0) {
      continue;
    } else if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd wanted{ttyFd, POLLOUT, 0};
      sys::poll(&wanted, 1, -1);  // a signal ends the wait; the loop writes on
    } else {
      written = false;
      break;
    }
  }
  if (written) {
    restoreRow = row;
    restoreColumn = column;
    restoreTextEndRow = textEndRow;
  }
  std::atomic_signal_fence(std::memory_order_seq_cst);
  writing = nullptr;
  return written;
}

bool writeAll(const uint8_t* bytes, size_t length) {
  return writeUpdate(bytes, length, restoreRow, restoreColumn, restoreTextEndRow);
}

int waitForInput(int timeoutMs) {
  pollfd descriptor{ttyFd, POLLIN, 0};
  const int ready = sys::poll(&descriptor, 1, timeoutMs);
  if (ready < 0) return -1;
  return ready > 0 ? 1 : 0;
}

long readAvailable(uint8_t* bytes, size_t capacity) {
  pollfd descriptor{ttyFd, POLLIN, 0};
  if (sys::poll(&descriptor, 1, 0) <= 0) return 0;
  if (descriptor.revents & POLLIN) {
    const ssize_t got = sys::read(ttyFd, bytes, capacity);
    if (got < 0 && errno == EAGAIN) return 0;
    if (got <= 0) return -1;  // end of file or an error: the terminal has gone away
    for (long i = 0; i < got && opened.typeAheadToMap > 0; ++i, --opened.typeAheadToMap)
      bytes[i] = asTyped(bytes[i], opened.foundTranslation);
    return got;
  }
  return (descriptor.revents & (POLLHUP | POLLERR | POLLNVAL)) ? -1 : 0;
}

void drainNearlyFullQueue() {
  if (!isOpen() || readingKeys) return;
  long queued = sys::bytesQueued(ttyFd);
  if (queued < kNearlyFullQueue) return;
  // The terminal's signal keys among the bytes act as the keys would.
  const cc_t keys[] = {savedSettings.c_cc[VQUIT], savedSettings.c_cc[VINTR], savedSettings.c_cc[VSUSP]};
  constexpr int kSignals[] = {SIGQUIT, SIGINT, SIGTSTP};
  uint8_t bytes[512];
  while (queued > 0) {
    const long got = readAvailable(bytes, sizeof bytes);
    if (got <= 0) return;
    queued -= got;
    for (long i = 0; i < got; ++i)
      for (size_t k = 0; k < std::size(kSignals); ++k)
        if (keys[k] != _POSIX_VDISABLE && bytes[i] == keys[k]) ::raise(kSignals[k]);
  }
}

void answerDueWithin(int milliseconds) {
  answerDueUntil = static_cast<sig_atomic_t>(terminal::milliseconds() - clockBase + milliseconds);
}
void answerTaken() { answerDueUntil = 0; }
bool answerDue() { return answerDueUntil != 0; }

void endByHangUpUnlessIgnored() {
  if (hangUpHandled) ::raise(SIGHUP);
}

void setCursorStyleToRestore(int style) { restoreStyle = style; }

// A signal during the restore still finds the terminal's settings to put
// back (at once, without waiting for output that may never drain), and the
// restore sequence unless the final bytes are out.
int restore(const uint8_t* finalBytes, size_t length) {
  if (ttyFd < 0 || terminalRestored) return 0;
  writeAll(finalBytes, length);
  dropLateAnswer();  // in raw mode still: the answer is not echoed
  terminalRestored = 1;
  const int error = sys::tcsetattr(ttyFd, TCSADRAIN, &savedSettings) == 0 ? 0 : errno;
  sigset_t all, previous;
  sigfillset(&all);
  ::sigprocmask(SIG_BLOCK, &all, &previous);
  sys::close(ttyFd);
  ttyFd = -1;
  ::sigprocmask(SIG_SETMASK, &previous, nullptr);
  return error;
}

void holdEndingSignals(bool hold) {
  // The mask before the hold is put back as it was: a signal the parent left
  // blocked stays blocked.
  if (!hold) {
    ::sigprocmask(SIG_SETMASK, &opened.maskBeforeHold, nullptr);
    return;
  }
  sigset_t mask;
  sigemptyset(&mask);
  for (int number : kTerminatingSignals) sigaddset(&mask, number);
  ::sigprocmask(SIG_BLOCK, &mask, &opened.maskBeforeHold);
}

int64_t milliseconds() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

int64_t coarseMilliseconds() {
  timespec now{};
#ifdef CLOCK_MONOTONIC_COARSE
  ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
#else
  ::clock_gettime(CLOCK_MONOTONIC, &now);  // where there is no cheaper clock
#endif
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace rangsum::terminal
