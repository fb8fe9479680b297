// The controlling terminal and the process's signals.
//
// Raw mode: no echo, no canonical lines, no extended input processing, no
// XON/XOFF, no CR/NL translation, a break condition reads as NUL, one byte
// at a time. Settings change with TCSADRAIN, so that type-ahead is kept.
// Outside a line entry ISIG stays on with VINTR and VSUSP disabled: Ctrl-C
// and Ctrl-Z are bytes, Ctrl-\ (VQUIT) ends the program. During an entry ISIG
// is off as well. Bytes already queued when raw mode is taken went through
// the line discipline's CR/NL translation of the settings found; they are
// read back as they were typed.
//
// Signals: SIGINT and SIGPIPE are ignored for the whole run. SIGTERM, SIGHUP,
// SIGQUIT, SIGALRM, SIGUSR1/2 and the fatal signals restore the terminal
// (the restore sequence of the renderer: scroll region, attributes, cursor
// position, style and visibility; then the saved settings) and then end the
// process by the same signal with its default action. A signal that is
// ignored when the program starts (nohup, `trap '' XFSZ`) stays ignored.
// SIGTSTP (a stop sent from outside; Ctrl-Z itself is a byte) gives the
// terminal back the same way and stops the process; SIGCONT, whatever
// stopped the process (SIGTSTP, SIGSTOP), takes the terminal again and has
// the whole page drawn anew. In a handler the give-back never blocks: a
// terminal that has stopped reading (a stalled link, a frozen emulator) gets
// what it takes within a short poll, and the settings change with TCSANOW,
// since TCSADRAIN would wait for the stalled output. Only async-signal-safe
// calls are made there. Standard output still in the program's buffer is
// dropped on that path: the handler cannot tell whether the buffer is in the
// middle of an update, and writing it could send bytes twice or a byte never
// written.
#include "platform/posix/terminal_io.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/system_calls.h"
#include "terminal/terminal_renderer.h"

namespace rangsum::terminal {
namespace {

int ttyFd = -1;
termios savedSettings;
volatile sig_atomic_t terminalRestored = 0;  // the final bytes have been written
volatile sig_atomic_t restoreRow = 1;
volatile sig_atomic_t restoreColumn = 1;
volatile sig_atomic_t restoreTextEndRow = 1;
volatile sig_atomic_t restoreStyle = 0;
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t continued = 0;
volatile sig_atomic_t inLineEntry = 0;
// Bytes queued before raw mode was taken, still to be read back as typed.
long typeAheadToMap = 0;
InputTranslation foundTranslation;

// How long a handler offers the give-back bytes to a terminal that does not
// take them: this many polls of kRestorePollMs.
constexpr int kRestorePolls = 10;
constexpr int kRestorePollMs = 20;

// Room for the signal handlers when the fault is a stack overflow.
alignas(16) unsigned char alternateStack[64 * 1024];

constexpr int kTerminatingSignals[] = {SIGTERM, SIGHUP,  SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2, SIGSEGV,   SIGBUS, SIGFPE,
                                       SIGILL,  SIGABRT, SIGTRAP, SIGSYS,  SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF};

termios rawSettings(bool entry);

// The give-back from a signal handler, bounded in time: the bytes go out
// without blocking, waiting a short poll at most while the terminal takes
// none, then the saved settings at once (TCSANOW).
void restoreWithoutBlocking() {
  if (ttyFd < 0) return;
  if (!terminalRestored) {
    uint8_t bytes[TerminalRenderer::kRestoreMax];
    const size_t length =
        TerminalRenderer::restoreSequence(bytes, restoreRow, restoreColumn, restoreTextEndRow, restoreStyle);
    const int flags = ::fcntl(ttyFd, F_GETFL);
    ::fcntl(ttyFd, F_SETFL, flags | O_NONBLOCK);
    size_t done = 0;
    for (int polls = 0; done < length;) {
      const ssize_t written = sys::write(ttyFd, bytes + done, length - done);
      if (written > 0) {
        done += static_cast<size_t>(written);
      } else if (written < 0 && errno == EAGAIN && polls++ < kRestorePolls) {
        pollfd descriptor{ttyFd, POLLOUT, 0};
        sys::poll(&descriptor, 1, kRestorePollMs);
      } else {
        break;
      }
    }
    ::fcntl(ttyFd, F_SETFL, flags);
  }
  ::tcsetattr(ttyFd, TCSANOW, &savedSettings);
}

void onTerminatingSignal(int number) {
  restoreWithoutBlocking();
  terminalRestored = 1;
  // SA_RESETHAND has put the default action back; the signal stays blocked
  // until the handler returns and then ends the process (a fault recurs at
  // the same instruction with the default action).
  ::raise(number);
}

void onResize(int) { resized = 1; }

// A stop: the terminal as it was found while the process is stopped.
void onStop(int) {
  const int savedErrno = errno;
  if (!terminalRestored) restoreWithoutBlocking();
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
  // Continued (onContinue has taken the terminal again).
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
  ::sigaction(SIGTSTP, &previous, nullptr);
  errno = savedErrno;
}

// Continued after any stop: raw mode again and the whole page drawn anew,
// since the shell has used the terminal and put its own settings back. A job
// continued in the background leaves the terminal alone (setting it from
// there would stop the job again); it takes it when it comes to the
// foreground, which continues it once more.
void onContinue(int) {
  const int savedErrno = errno;
  if (ttyFd >= 0 && !terminalRestored && ::tcgetpgrp(ttyFd) == ::getpgrp()) {
    const termios raw = rawSettings(inLineEntry != 0);
    ::tcsetattr(ttyFd, TCSANOW, &raw);
    resized = 1;    // the size may have changed while stopped
    continued = 1;  // and the screen may show anything: draw it all again
  }
  errno = savedErrno;
}

// Installs the handler unless the signal was ignored when the program
// started: nohup's SIGHUP, a shell's `trap '' XFSZ`, stay ignored.
void handleUnlessIgnored(int number, const struct sigaction& action) {
  struct sigaction found {};
  if (::sigaction(number, nullptr, &found) == 0 && found.sa_handler == SIG_IGN) return;
  ::sigaction(number, &action, nullptr);
}

void installSignals() {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = SIG_IGN;
  ::sigaction(SIGINT, &action, nullptr);
  ::sigaction(SIGPIPE, &action, nullptr);

  stack_t stack{};
  stack.ss_sp = alternateStack;
  stack.ss_size = sizeof alternateStack;
  ::sigaltstack(&stack, nullptr);

  action.sa_handler = onTerminatingSignal;
  action.sa_flags = SA_RESETHAND | SA_ONSTACK;
  for (int number : kTerminatingSignals) sigaddset(&action.sa_mask, number);
  for (int number : kTerminatingSignals) handleUnlessIgnored(number, action);

  struct sigaction winch {};
  sigemptyset(&winch.sa_mask);
  winch.sa_handler = onResize;
  ::sigaction(SIGWINCH, &winch, nullptr);

  struct sigaction stop {};
  sigemptyset(&stop.sa_mask);
  for (int number : kTerminatingSignals) sigaddset(&stop.sa_mask, number);
  stop.sa_handler = onStop;
  handleUnlessIgnored(SIGTSTP, stop);

  struct sigaction resume {};
  sigemptyset(&resume.sa_mask);
  for (int number : kTerminatingSignals) sigaddset(&resume.sa_mask, number);
  resume.sa_handler = onContinue;
  ::sigaction(SIGCONT, &resume, nullptr);
}

// Does the descriptor refer to the controlling terminal? Opened as /dev/tty,
// the terminal's own descriptor names no device to compare with; a
// descriptor is the controlling terminal when it has a foreground process
// group for this process (tcgetpgrp fails on any other terminal).
bool refersToControllingTerminal(int descriptor) { return ::isatty(descriptor) == 1 && ::tcgetpgrp(descriptor) != -1; }

termios rawSettings(bool entry) {
  termios raw = savedSettings;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
  if (entry) {
    raw.c_lflag &= ~static_cast<tcflag_t>(ISIG);
  } else {
    raw.c_lflag |= ISIG;
    raw.c_cc[VINTR] = _POSIX_VDISABLE;
    raw.c_cc[VSUSP] = _POSIX_VDISABLE;
  }
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

}  // namespace

bool open() {
  installSignals();
  const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  // A run with both standard streams redirected shows nothing on the
  // terminal and reads no key there: it leaves the terminal alone (no
  // clear, no question, no raw mode), in the foreground as in a background
  // job, where taking it would stop the job (SIGTTOU).
  if (::tcgetattr(fd, &savedSettings) != 0 || (!refersToControllingTerminal(0) && !refersToControllingTerminal(1))) {
    ::close(fd);
    return false;
  }
  ttyFd = fd;
  const cc_t endOfFile = savedSettings.c_cc[VEOF];
  const bool canonical = (savedSettings.c_lflag & ICANON) != 0 && endOfFile != _POSIX_VDISABLE;
  foundTranslation =
      InputTranslation{(savedSettings.c_iflag & ICRNL) != 0, (savedSettings.c_iflag & INLCR) != 0,
                       (savedSettings.c_iflag & IGNCR) != 0, canonical ? static_cast<uint8_t>(endOfFile) : uint8_t{0}};
  const termios raw = rawSettings(false);
  ::tcsetattr(ttyFd, TCSADRAIN, &raw);
  typeAheadToMap = sys::bytesQueued(ttyFd);
  return true;
}

bool isOpen() { return ttyFd >= 0 && !terminalRestored; }

int inputDescriptor() { return isOpen() ? ttyFd : -1; }

uint8_t eraseByte() {
  if (ttyFd < 0) return 0x7F;
  const cc_t erase = savedSettings.c_cc[VERASE];
  return erase == _POSIX_VDISABLE ? 0 : static_cast<uint8_t>(erase);
}

void setLineEntry(bool entry) {
  if (!isOpen() || entry == (inLineEntry != 0)) return;
  inLineEntry = entry;
  const termios raw = rawSettings(entry);
  ::tcsetattr(ttyFd, TCSADRAIN, &raw);
}

bool querySize(int& columns, int& rows) {
  winsize size{};
  if (ttyFd < 0 || ::ioctl(ttyFd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return false;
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

bool writeAll(const uint8_t* bytes, size_t length) { return sys::writeFully(ttyFd, bytes, length) == 0; }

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
    for (long i = 0; i < got && typeAheadToMap > 0; ++i, --typeAheadToMap)
      bytes[i] = asTyped(bytes[i], foundTranslation);
    return got;
  }
  return (descriptor.revents & (POLLHUP | POLLERR | POLLNVAL)) ? -1 : 0;
}

void drainNearlyFullQueue() {
  if (!isOpen() || inLineEntry) return;
  long queued = sys::bytesQueued(ttyFd);
  if (queued < kNearlyFullQueue) return;
  const cc_t quit = savedSettings.c_cc[VQUIT];
  uint8_t bytes[512];
  while (queued > 0) {
    const long got = readAvailable(bytes, sizeof bytes);
    if (got <= 0) return;
    queued -= got;
    for (long i = 0; i < got; ++i)
      if (quit != _POSIX_VDISABLE && bytes[i] == quit) ::raise(SIGQUIT);
  }
}

void setRestorePosition(int row, int column, int textEndRow) {
  restoreRow = row;
  restoreColumn = column;
  restoreTextEndRow = textEndRow;
}

void setCursorStyleToRestore(int style) { restoreStyle = style; }

// A signal during the give-back still finds the terminal's settings to put
// back (at once, without waiting for output that may never drain), and the
// give-back bytes unless the final bytes are out.
void restore(const uint8_t* finalBytes, size_t length) {
  if (ttyFd < 0 || terminalRestored) return;
  writeAll(finalBytes, length);
  terminalRestored = 1;
  ::tcsetattr(ttyFd, TCSADRAIN, &savedSettings);
  sigset_t all, previous;
  sigfillset(&all);
  ::sigprocmask(SIG_BLOCK, &all, &previous);
  ::close(ttyFd);
  ttyFd = -1;
  ::sigprocmask(SIG_SETMASK, &previous, nullptr);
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
