// The controlling terminal as a device: opening it, its settings (raw mode,
// with or without signal keys), its size, reading and writing, and the signal
// handling that gives it back on every way out. Used by the system platform.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rangsum::terminal {

// Installs the process's signal handling (SIGINT and SIGPIPE ignored, the
// terminating signals restore the terminal first, SIGWINCH noted), opens the
// controlling terminal, saves its settings and enters raw mode outside an
// entry. False when there is no controlling terminal; the signal handling is
// in place either way.
bool open();
bool isOpen();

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
// there, -1 when the terminal is gone.
long readAvailable(uint8_t* bytes, size_t capacity);

// Where the cursor is to be left if a signal ends the process (1-based).
void setRestorePosition(int row, int column);
// Writes the final bytes, puts back the settings found at start and closes
// the terminal. Nothing happens once it has been given back.
void restore(const uint8_t* finalBytes, size_t length);

// Milliseconds of a monotonic clock; the coarse one is cheaper and good to a
// few milliseconds.
int64_t milliseconds();
int64_t coarseMilliseconds();

}  // namespace rangsum::terminal
