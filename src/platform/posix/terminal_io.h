// The controlling terminal as a device: opening it, its settings (raw mode,
// with or without signal keys), its size, reading and writing, and the signal
// handling that restores it on every way out. Used by the system platform.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>

namespace rangsum::terminal {

// Installs the process's signal handling (the terminating signals, SIGINT
// and SIGPIPE among them, restore the terminal first, SIGWINCH noted, SIGTSTP
// and SIGCONT restore the terminal and take it again), opens the
// controlling terminal, saves its settings and enters raw mode with the
// terminal's signal keys on. A signal that is ignored when the program starts
// stays ignored. Opened: the terminal is the program's. None: there is no
// controlling terminal, or the run is a batch run (isBatchRun: standard input
// and output both redirected), which leaves the terminal alone. Failed: the
// terminal could not be opened or set up (no descriptor left, its settings
// refused); openError() tells why and what. The signal handling is in place
// in every case.
enum class OpenResult { Opened, None, Failed };
OpenResult open(bool batch);
// Does the descriptor refer to the controlling terminal (the one the
// program shows its screen on)?
bool refersToControllingTerminal(int descriptor);
bool isOpen();
// The terminal's descriptor while it is open and not restored, for a poll
// that watches its input; -1 otherwise.
int inputDescriptor();

// What failed in open(), as a phrase for the error line, and its errno.
const char* openFailure();
int openError();

// The terminal's erase byte (VERASE) as found at start; 0 when disabled.
uint8_t eraseByte();

// Raw mode while the program reads the keyboard (a line entry at the
// terminal, the key wait): every key is a byte, Ctrl-C, Ctrl-\ and Ctrl-Z
// among them. Otherwise the terminal's own signal keys act (ISIG on with the
// interrupt, quit and suspend characters found at start). 0 when the
// terminal took the setting (or nothing had to change), else its errno.
int setReadingKeys(bool reading);

// The terminal's size; false when it reports none.
bool querySize(int& columns, int& rows);
// True once after each SIGWINCH.
bool takeResize();
// Has the process been stopped and continued since the last call?
bool takeContinued();

// Does the descriptor refer to this terminal?
bool isTerminal(int descriptor);

// Writes all bytes; false when the terminal is gone.
bool writeAll(const uint8_t* bytes, size_t length);
// Writes an update of the page that leaves the terminal's cursor at (row,
// column) and its text ending on textEndRow: a signal that comes while it
// is under way finishes it before the restore, which then leaves the
// cursor there. False when the terminal is gone.
bool writeUpdate(const uint8_t* bytes, size_t length, int row, int column, int textEndRow);
// Waits up to timeoutMs (-1: without limit) for input. 1: input is there,
// 0: the time passed, -1: a signal interrupted the wait.
int waitForInput(int timeoutMs);
// Reads what is there without waiting: the byte count, 0 when nothing is
// there, -1 when the terminal is gone. Bytes that were typed before raw mode
// was taken come back as they were typed (see asTyped).
long readAvailable(uint8_t* bytes, size_t capacity);

// Outside an entry nothing reads the terminal while the program counts or
// prints; when its input queue nears the kernel's limit, this takes the
// queued bytes out, so that the quit key can still get in: a quit character
// among them ends the process as the key would, the rest is dropped. Only an
// ioctl when the queue is short. Called at every update of the terminal and
// every delivery of standard output.
void drainNearlyFullQueue();

// The answer to the start-up questions (the position report, after the
// style's) is due within this many milliseconds from now; it has been taken;
// is it still due? While it is due, the way out (restore, and the handlers
// of the signals that end the run) waits for it until its time is up and
// drops it, so that a slow terminal's answer never reaches the shell as
// typed text; a run that lasted longer pays nothing.
void answerDueWithin(int milliseconds);
void answerTaken();
bool answerDue();

// The terminal has hung up (its read or write failed, its input ended):
// unless SIGHUP was ignored at start, the process ends by SIGHUP, through its
// handler, as when the kernel's SIGHUP comes first, whichever of the two the
// program sees first. Returns when SIGHUP is ignored (or blocked).
void endByHangUpUnlessIgnored();

// The cursor style (DECSCUSR) to put back.
void setCursorStyleToRestore(int style);
// Writes the final bytes, puts back the settings found at start and closes
// the terminal. Nothing happens once it has been restored. 0, or the
// errno of a refused setting (EIO: the terminal has gone away).
int restore(const uint8_t* finalBytes, size_t length);

// Standard input from a regular file is read ahead of the bytes taken: the
// count of bytes read but not taken, which a signal that ends the process
// puts back (lseek) so that the next reader of the file starts behind the
// last byte taken. The block read itself runs with the terminating signals
// held, so that the count is always true when one comes. The count is set
// for every byte taken, so it is a plain store, inline.
extern volatile sig_atomic_t stdinReadAhead;
inline void setStdinReadAhead(size_t bytes) { stdinReadAhead = static_cast<sig_atomic_t>(bytes); }
void holdEndingSignals(bool hold);

// Milliseconds of a monotonic clock; the coarse one is cheaper and good to a
// few milliseconds.
int64_t milliseconds();
int64_t coarseMilliseconds();

// How the line discipline translated input under the settings found at
// start (ICRNL, INLCR, IGNCR, canonical input's end-of-file key), and the
// byte that was typed for a byte it delivered: Enter typed before raw mode
// was taken reads as CR, not LF, and Ctrl-D as Ctrl-D, not NUL.
struct InputTranslation {
  bool crToNl = false;    // ICRNL
  bool nlToCr = false;    // INLCR
  bool ignoreCr = false;  // IGNCR: a typed CR was dropped, an LF is a typed LF
  // The end-of-file key (VEOF) under canonical input, which the line
  // discipline queues as a NUL; 0 when there is none.
  uint8_t endOfFile = 0;
};
constexpr uint8_t asTyped(uint8_t byte, InputTranslation translation) {
  if (byte == 0 && translation.endOfFile != 0) return translation.endOfFile;
  if (translation.ignoreCr) return byte;
  if (byte == '\n' && translation.crToNl) return '\r';
  // With INLCR alone a CR may have been typed as either; Enter is the likely one.
  if (byte == '\r' && translation.nlToCr && translation.crToNl) return '\n';
  return byte;
}

// Input bytes queued, beyond which drainNearlyFullQueue takes them out: half
// of the 4 KB that a terminal's input queue holds.
inline constexpr int kNearlyFullQueue = 2048;

}  // namespace rangsum::terminal
