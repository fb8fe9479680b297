// Standard output for the program's answers to --help and --version, which
// take the place of a run: plain writes to the standard output handle, with
// no console set-up, so a shell sees only the text.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rangsum {

// Writes all of text to standard output. Returns the exit status of the
// answer: 0, or 1 when the text could not be written; a failed write is named
// on standard error as during a run, except for a closed pipe.
int writePlainOutput(const char* text, size_t length);

// Names a failed write to standard output on standard error
// ("rangsum: write error on standard output: " and the reason), except a
// closed pipe, which is how `rangsum | more` ends and needs no word. error
// is the system's error code (GetLastError).
void reportStdoutWriteError(uint32_t error);

// Writes "rangsum: what" and, for an error code other than 0, ": " and its
// reason, as one line to standard error.
void reportError(const char* what, uint32_t error);

// Writes all of text to standard error, for a refused command line and the
// lines at exit; a failed write is not reported (there is nowhere left to
// report it).
void writePlainError(const char* text, size_t length);

}  // namespace rangsum
