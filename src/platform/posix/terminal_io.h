// The controlling terminal as a device: opening it, its settings (raw mode,
// with or without signal keys), its size, reading and writing, and the signal
// handling that restores it on every way out. Used by the system platform.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rangsum::terminal {

// Installs the process's signal handling (SIGINT and SIGPIPE ignored, the
// terminating signals restore the terminal first, SIGWINCH noted, SIGTSTP
// and SIGCONT restore the terminal and take it again), opens the
// controlling terminal, saves its settings and enters raw mode outside an
// entry. A signal that is ignored when the program starts stays ignored.
// False when there is no controlling terminal, or when standard input and
// output are both redirected: such a run leaves the terminal alone. The signal handling is in
// place either way.
bool open();
bool isOpen();
// The terminal's descriptor while it is open and not given back, for a poll
// that watches its input; -1 otherwise.
int inputDescriptor();

// The terminal's erase byte (VERASE) as found at start; 0 when disabled.
uint8_t eraseByte();

// Raw mode during a line entry (every key is a byte) or outside one (signal
// keys on, but without the interrupt and suspend characters, so that only
// the quit character acts).
void setLineEntry(bool entry);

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

// Where the cursor is to be left if a signal ends the process (1-based), and
// the cursor style (DECSCUSR) to put back.
void setRestorePosition(int row, int column, int textEndRow);
void setCursorStyleToRestore(int style);
// Writes the final bytes, puts back the settings found at start and closes
// the terminal. Nothing happens once it has been restored.
void restore(const uint8_t* finalBytes, size_t length);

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
