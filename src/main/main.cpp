// Process entry point. `rangsum --help` and `rangsum --version` answer on
// standard output and end, before anything takes over the terminal; with any
// other first argument, or none, the process goes to the run-time frame, which
// ignores the command line.
#include <cstring>

#include "frame/frame.h"
#include "main/main_routine.h"
#include "platform/posix/plain_output.h"
#include "platform/posix/system_platform.h"

#ifndef RANGSUM_VERSION
#error "RANGSUM_VERSION (the project version) must be defined by the build"
#endif

namespace {

constexpr char kVersion[] = "rangsum " RANGSUM_VERSION
                            "\n"
                            "Counts from one number up to another and prints every value and the total.\n";

constexpr char kHelp[] =
    "Usage: rangsum [--help | --version]\n"
    "\n"
    "Asks for two numbers, counts from the first up to the second in steps of 1,\n"
    "prints every value on one running line and the total after \"TOPLAM   :\".\n"
    "Other arguments are ignored.\n"
    "\n"
    "An entry is edited on its line and ends with Enter. Redirected standard input\n"
    "is read byte by byte: a carriage return (0Dh) ends an entry, line feeds are\n"
    "ignored, so use  printf '1\\r3\\r' | rangsum  rather than  seq 1 3 | rangsum.\n"
    "\n"
    "Ending a run: Ctrl-C during an entry ends it with *Break*; the terminal's quit\n"
    "key (Ctrl-\\) ends it while it counts or prints. After an error or *Break* at\n"
    "the terminal, any key answers \"Hit any key to return to system\".\n"
    "\n"
    "Exit status: 0 after the total or *Break*; 1 when part of standard output\n"
    "could not be written; 255 after a run-time error (the total overflowed, or\n"
    "standard input ended during an entry); 128+N after signal N.\n"
    "\n"
    "Full documentation: man rangsum\n";

bool is(const char* argument, const char* option) { return std::strcmp(argument, option) == 0; }

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && is(argv[1], "--version")) return rangsum::writePlainOutput(kVersion, sizeof kVersion - 1);
  if (argc >= 2 && is(argv[1], "--help")) return rangsum::writePlainOutput(kHelp, sizeof kHelp - 1);
  rangsum::programStart(rangsum::systemPlatform(), rangsum::mainRoutine);
}
