// The answers to --help and --version and a refused command line, which a
// page never gives (it starts the program without arguments): written to
// the browser's console.
#pragma once

#include <cstddef>

namespace rangsum {

// Writes text to the browser's console; the exit status of the answer, 0.
int writePlainOutput(const char* text, size_t length);
void writePlainError(const char* text, size_t length);

}  // namespace rangsum
