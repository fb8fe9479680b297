// Standard output for the program's answers to --help and --version, which
// take the place of a run: plain writes to descriptor 1, with no terminal set-up
// (no raw mode, no screen), so a shell sees only the text. Also the error
// lines of the platform on standard error.
#pragma once

#include <cstddef>

namespace rangsum {

// Writes all of text to standard output. Returns the exit status of the
// answer: 0, or 1 when the text could not be written; a failed write is named
// on standard error as during a run.
int writePlainOutput(const char* text, size_t length);

// Writes all of text to standard error, for a refused command line; a
// failed write is not reported (there is nowhere left to report it).
void writePlainError(const char* text, size_t length);

// Names a failed write to standard output on standard error
// ("rangsum: write error on standard output: " and the reason).
void reportStdoutWriteError(int error);

// "rangsum: <what>: <the reason for error>" on standard error; without the
// reason when error is 0.
void reportError(const char* what, int error);

}  // namespace rangsum
