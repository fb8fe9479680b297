// The controlling terminal and the process's signals.
//
// Raw mode: no echo, no canonical lines, no extended input processing, no
// XON/XOFF, no CR/NL translation, a break condition reads as NUL, one byte
// at a time. Settings change with TCSADRAIN, so that type-ahead is kept.
// Outside a line entry ISIG stays on with VINTR and VSUSP disabled: Ctrl-C
// and Ctrl-Z are bytes, Ctrl-\ (VQUIT) ends the program. During an entry ISIG
// is off as well.
//
// Signals: SIGINT and SIGPIPE are ignored for the whole run. SIGTERM, SIGHUP,
// SIGQUIT, SIGALRM, SIGUSR1/2 and the fatal signals write the restore
// sequence (scroll region, attributes, cursor position, shape and visibility)
// and put the saved settings back, using only write(2) and tcsetattr(3), and
// then end the process by the same signal with its default action. SIGTSTP
// (a stop sent from outside; Ctrl-Z itself is a byte) gives the terminal back
// the same way, stops the process, and on continuing takes the terminal
// again and has the whole page drawn anew. Standard
// output still in the program's buffer is dropped on that path: the handler
// cannot tell whether the buffer is in the middle of an update, and writing
// it could send bytes twice or a byte never written.
#include "platform/terminal_io.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "platform/terminal_renderer.h"

namespace rangsum::terminal {
namespace {

int ttyFd = -1;
termios savedSettings;
volatile sig_atomic_t givenBack = 0;
volatile sig_atomic_t restoreRow = 1;
volatile sig_atomic_t restoreColumn = 1;
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t continued = 0;

// Room for the signal handlers when the fault is a stack overflow.
alignas(16) unsigned char alternateStack[64 * 1024];

constexpr int kTerminatingSignals[] = {SIGTERM, SIGHUP,  SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2, SIGSEGV,
                                       SIGBUS,  SIGFPE,  SIGILL,  SIGABRT, SIGTRAP, SIGSYS,  SIGXCPU,
                                       SIGXFSZ, SIGVTALRM, SIGPROF};

void giveBackFromSignal() {
  if (ttyFd < 0 || givenBack) return;
  givenBack = 1;
  uint8_t bytes[TerminalRenderer::kRestoreSequenceMax];
  const size_t length = TerminalRenderer::restoreSequence(bytes, restoreRow, restoreColumn);
  ssize_t ignored = ::write(ttyFd, bytes, length);
  (void)ignored;
  ::tcsetattr(ttyFd, TCSANOW, &savedSettings);
}

void onTerminatingSignal(int number) {
  giveBackFromSignal();
  // SA_RESETHAND has put the default action back; the signal stays blocked
  // until the handler returns and then ends the process (a fault recurs at
  // the same instruction with the default action).
  ::raise(number);
}

void onResize(int) { resized = 1; }

termios rawSettings(bool entry);
volatile sig_atomic_t inLineEntry = 0;

// A stop: the terminal as it was found while the process is stopped, raw
// mode and a full redraw when it continues. Only async-signal-safe calls.
void onStop(int) {
  const int savedErrno = errno;
  const bool holding = ttyFd >= 0 && !givenBack;
  if (holding) {
    uint8_t bytes[TerminalRenderer::kRestoreSequenceMax];
    const size_t length = TerminalRenderer::restoreSequence(bytes, restoreRow, restoreColumn);
    ssize_t ignored = ::write(ttyFd, bytes, length);
    (void)ignored;
    ::tcsetattr(ttyFd, TCSADRAIN, &savedSettings);
  }
  // Stop for real: the default action, with the signal let through.
  struct sigaction stop {}, previous {};
  sigemptyset(&stop.sa_mask);
  stop.sa_handler = SIG_DFL;
  ::sigaction(SIGTSTP, &stop, &previous);
  sigset_t mask, before;
  sigemptyset(&mask);
  sigaddset(&mask, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &mask, &before);
  ::raise(SIGTSTP);
  // Continued.
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
  ::sigaction(SIGTSTP, &previous, nullptr);
  if (holding && !givenBack) {
    const termios raw = rawSettings(inLineEntry != 0);
    ::tcsetattr(ttyFd, TCSADRAIN, &raw);
    resized = 1;  // the size may have changed while stopped
    continued = 1;  // and the screen may show anything: draw it all again
  }
  errno = savedErrno;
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
  for (int number : kTerminatingSignals) ::sigaction(number, &action, nullptr);

  struct sigaction winch {};
  sigemptyset(&winch.sa_mask);
  winch.sa_handler = onResize;
  ::sigaction(SIGWINCH, &winch, nullptr);

  struct sigaction stop {};
  sigemptyset(&stop.sa_mask);
  for (int number : kTerminatingSignals) sigaddset(&stop.sa_mask, number);
  stop.sa_handler = onStop;
  ::sigaction(SIGTSTP, &stop, nullptr);
}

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
  if (::tcgetattr(fd, &savedSettings) != 0) {
    ::close(fd);
    return false;
  }
  ttyFd = fd;
  const termios raw = rawSettings(false);
  ::tcsetattr(ttyFd, TCSADRAIN, &raw);
  return true;
}

bool isOpen() { return ttyFd >= 0 && !givenBack; }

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

bool isTerminal(int descriptor) {
  // Opened as /dev/tty, the terminal's own descriptor names no device to
  // compare with; a descriptor is the controlling terminal when it has a
  // foreground process group for this process (tcgetpgrp fails on any other
  // terminal).
  if (ttyFd < 0 || ::isatty(descriptor) != 1) return false;
  return ::tcgetpgrp(descriptor) != -1;
}

bool writeAll(const uint8_t* bytes, size_t length) {
  while (length > 0) {
    const ssize_t written = ::write(ttyFd, bytes, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    length -= static_cast<size_t>(written);
  }
  return true;
}

int waitForInput(int timeoutMs) {
  pollfd descriptor{ttyFd, POLLIN, 0};
  const int ready = ::poll(&descriptor, 1, timeoutMs);
  if (ready < 0) return -1;
  return ready > 0 ? 1 : 0;
}

long readAvailable(uint8_t* bytes, size_t capacity) {
  pollfd descriptor{ttyFd, POLLIN, 0};
  if (::poll(&descriptor, 1, 0) <= 0) return 0;
  if (descriptor.revents & POLLIN) {
    for (;;) {
      const ssize_t got = ::read(ttyFd, bytes, capacity);
      if (got > 0) return got;
      if (got < 0 && errno == EINTR) continue;
      if (got < 0 && errno == EAGAIN) return 0;
      return -1;  // end of file or an error: the terminal has gone away
    }
  }
  return (descriptor.revents & (POLLHUP | POLLERR | POLLNVAL)) ? -1 : 0;
}

void setRestorePosition(int row, int column) {
  restoreRow = row;
  restoreColumn = column;
}

void restore(const uint8_t* finalBytes, size_t length) {
  if (ttyFd < 0 || givenBack) return;
  // From here on a signal finds nothing left to restore.
  sigset_t all, previous;
  sigfillset(&all);
  ::sigprocmask(SIG_BLOCK, &all, &previous);
  givenBack = 1;
  writeAll(finalBytes, length);
  ::tcsetattr(ttyFd, TCSADRAIN, &savedSettings);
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
