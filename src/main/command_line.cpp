// The command line: the answers and the refusal.
#include "main/command_line.h"

#include <cstring>

#ifndef RANGSUM_VERSION
#error "RANGSUM_VERSION (the project version) must be defined by the build"
#endif

namespace rangsum {

// Turns the arguments into one decision and holds the texts that answer it. readCommandLine picks
// the action; main then writes the help or version text with its stored length, or has refusalText
// build the message in main's own buffer. Nothing here writes output or allocates, and no state is
// kept between calls.
const char kVersionText[] = "rangsum " RANGSUM_VERSION
                            "\n"
                            "Counts from one number up to another and prints every value and the total.\n";
// sizeof counts the array's closing NUL, which must not be written out, hence the 1 taken off.
const size_t kVersionTextLength = sizeof kVersionText - 1;

const char kHelpText[] =
    "Usage: rangsum [--help | --version]\n"
    "\n"
    "Asks for two numbers, counts from the first up to the second in steps of 1,\n"
    "prints every value on one running line and the total after \"TOPLAM   :\".\n"
    "It takes no other arguments: any other is refused with exit status 2.\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "      --version  show the version and exit\n"
    "\n"
    "An entry is edited on its line and ends with Enter. Redirected standard input\n"
    "is read byte by byte: a carriage return (0Dh) ends an entry, line feeds are\n"
    "ignored, so use  printf '1\\r3\\r' | rangsum  rather than  seq 1 3 | rangsum.\n"
    "With standard input and output both redirected the terminal is not touched.\n"
    "\n"
    "Ending a run: Ctrl-C during an entry ends it with *Break*; the terminal's quit\n"
    "key (Ctrl-\\) ends it while it counts or prints. After an error or *Break* at\n"
    "the terminal, any key answers \"Hit any key to return to system\".\n"
    "\n"
    "Exit status: 0 after the total or *Break*; 1 when part of standard output\n"
    "could not be written; 2 for a refused argument; 255 after a run-time error\n"
    "(the total overflowed, or standard input ended or failed during an entry);\n"
    "128+N after signal N.\n"
    "\n"
    "Full documentation: man rangsum\n";
const size_t kHelpTextLength = sizeof kHelpText - 1;

namespace {

bool is(const char* argument, const char* option) { return std::strcmp(argument, option) == 0; }

// Appends as much of piece as fits, leaving room for the NUL.
void append(char* text, size_t capacity, size_t& used, const char* piece) {
  const size_t length = std::strlen(piece);
  // Callers keep used at most capacity - 1, so this unsigned subtraction cannot wrap.
  const size_t room = capacity - 1 - used;
  const size_t taken = length < room ? length : room;
  std::memcpy(text + used, piece, taken);
  used += taken;
}

}  // namespace

// Every branch of the loop body ends in the return, so the loop makes at most one pass; with argc
// 0 or 1 it makes none and the default action Run stands. The result points into argv rather than
// copying the argument, so argv must outlive it.
CommandLine readCommandLine(int argc, const char* const* argv) {
  CommandLine line;
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    if (is(argument, "--help") || is(argument, "-h")) {
      line.action = CommandAction::Help;
    } else if (is(argument, "--version")) {
      line.action = CommandAction::Version;
    } else {
      line.action = CommandAction::Refuse;
      line.refused = argument;
      // A lone "-" counts as an option; an empty argument has NUL here and is refused as an
      // operand.
      line.refusedOption = argument[0] == '-';
    }
    return line;
  }
  return line;
}

size_t refusalText(const CommandLine& line, char* text, size_t capacity) {
  // Without this, capacity - 1 would wrap to a huge size.
  if (capacity == 0) return 0;
  static constexpr char kTry[] = "'\nTry 'rangsum --help' for more information.\n";
  size_t used = 0;
  if (line.action == CommandAction::Refuse && line.refused != nullptr) {
    append(text, capacity, used, line.refusedOption ? "rangsum: unrecognized option '" : "rangsum: extra operand '");
    // The argument gives way when it is too long: the line keeps its end.
    const size_t tail = sizeof kTry - 1;
    // The comparison comes before the subtraction because the sizes are unsigned. With capacity
    // 1024 and an option, the opening takes 30 bytes and the tail 45, leaving 1023 - 30 - 45 = 948
    // for the argument.
    const size_t argumentRoom = capacity - 1 - used > tail ? capacity - 1 - used - tail : 0;
    const size_t length = std::strlen(line.refused);
    const size_t taken = length < argumentRoom ? length : argumentRoom;
    std::memcpy(text + used, line.refused, taken);
    used += taken;
    append(text, capacity, used, kTry);
  }
  // Also gives an empty string when the action is not Refuse.
  text[used] = '\0';
  return used;
}

}  // namespace rangsum
