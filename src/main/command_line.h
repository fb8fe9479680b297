// The command line, read the same way on every operating system: `--help`
// (or `-h`, and on Windows `/?`) and `--version` answer and end the process;
// any other argument is refused in the form the GNU tools use (the argument
// quoted, its control bytes escaped), before anything touches the terminal;
// no argument starts the dialogue. The one main (main.cpp) writes the answer
// with the plain output of the platform it is built for.
#pragma once

#include <cstddef>

namespace rangsum {

enum class CommandAction { Run, Help, Version, Refuse };

struct CommandLine {
  CommandAction action = CommandAction::Run;
  // For Refuse: the argument refused, whether it reads as an option, and
  // whether the locale's text is UTF-8 (which characters of it are quoted
  // as they are).
  const char* refused = nullptr;
  bool refusedOption = false;
  bool refusedInUtf8 = false;
};

// The exit status of a refused command line.
inline constexpr int kUsageExitStatus = 2;

// Only the first argument decides: --help, -h, /? (Windows only) or
// --version answers, any other is refused (what follows it is not looked at).
CommandLine readCommandLine(int argc, const char* const* argv);

// The texts of the answers (standard output) and of a refusal (standard
// error). The refusal is written into text (a NUL-terminated copy of at most
// capacity - 1 bytes, a very long argument cut short) and its length returned.
extern const char kHelpText[];
extern const size_t kHelpTextLength;
extern const char kVersionText[];
extern const size_t kVersionTextLength;
size_t refusalText(const CommandLine& line, char* text, size_t capacity);

}  // namespace rangsum
