// Standard input shared with a program that reads it after rangsum, as in
// `(rangsum; cat) < file`: rangsum reads a regular file in blocks but leaves
// the file offset just behind the last byte it took, so the next reader gets
// exactly the rest, as it does from a pipe, which rangsum reads byte by byte.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "testing/process_runner.h"
#include "testing/scratch_directory.h"

namespace rangsum::testing {
namespace {

// Standard output of `sh -c script` with the input file as $1 and the
// program as $2, and the exit code of the script's last command. A script
// still running after kTimeLimitSeconds (a program that waits for input it
// will never get) is ended with its whole process group by timeout(1),
// whose exit code 124 (137 after the KILL that follows) then fails the test.
struct ShellRun {
  std::string output;
  int exitCode;
};

constexpr int kTimeLimitSeconds = 20;

ShellRun runShell(const std::string& script, const std::string& inputPath) {
  const std::string command = "timeout -k 2 " + std::to_string(kTimeLimitSeconds) + " sh -c '" + script + "' sh '" +
                              inputPath + "' '" + programPath() + "' 2>/dev/null; echo \"[$?]\"";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return {"", -1};
  std::string output;
  char buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
  pclose(pipe);
  // The exit code is the bracketed number at the end.
  const size_t open = output.rfind('[');
  const int code = std::atoi(output.c_str() + open + 1);
  output.erase(open);
  return {output, code};
}

TEST(InputOffset, TheNextReaderGetsExactlyTheBytesNotTaken) {
  const std::string longEntry(100000, '7');  // longer than one block of the read
  const struct {
    std::string taken;  // what the program reads (its two entries)
    std::string rest;   // what follows for the next reader
    int exitCode;       // the program's
    const char* what;
  } cases[] = {
      {"1\r3\r", "REST\nmore\n", 0, "text after the two entries"},
      {"1\r3\r", "\nREST", 0, "a line feed after the last carriage return is not taken"},
      {longEntry + "\r2\r", "TAIL", 0, "an entry longer than one block"},
      {"1\r2\r", std::string(70000, 'x'), 0, "a rest longer than one block"},
      {"1e308\r1e308\r", "REST", 255, "an error after the entries"},
      {"1\r2", "", 255, "input that ends inside an entry"},
  };
  // The files go with the scratch directory, also when a run fails.
  const ScratchDirectory scratch("rangsum-offset");
  const std::string path = scratch.file("input");
  for (const auto& c : cases) {
    {
      std::ofstream file(path, std::ios::binary | std::ios::trunc);
      file << c.taken << c.rest;
    }
    // The program's output on its own, from a file holding only its entries.
    std::ofstream(std::string(path) + ".entries", std::ios::binary | std::ios::trunc) << c.taken;
    const ShellRun own = runShell("\"$2\" < \"$1.entries\"", path);
    EXPECT_EQ(own.exitCode, c.exitCode) << c.what;
    // From the file: the program, then cat.
    const ShellRun fromFile = runShell("(\"$2\"; cat) < \"$1\"", path);
    EXPECT_EQ(fromFile.output, own.output + c.rest) << c.what << ", from a file";
    // From a pipe: the same.
    const ShellRun fromPipe = runShell("cat \"$1\" | (\"$2\"; cat)", path);
    EXPECT_EQ(fromPipe.output, own.output + c.rest) << c.what << ", from a pipe";
  }
}

// The offset is put back at the end of every entry, not only by the
// handler of a signal that ends the run: a run killed outright (SIGKILL,
// which no handler sees) in a count that never ends (2^53 + 1 rounds back to
// 2^53) still leaves the next reader the bytes after its second entry.
TEST(InputOffset, EveryEntryLeavesTheOffsetBehindItsEnd) {
  const ScratchDirectory scratch("rangsum-offset");
  const std::string path = scratch.file("input");
  std::ofstream(path, std::ios::binary | std::ios::trunc) << "9007199254740992\r9007199254740994\rREST";
  const ShellRun run = runShell("(timeout -s KILL 0.5 \"$2\" > /dev/null; cat) < \"$1\"", path);
  EXPECT_EQ(run.output, "REST");
}

}  // namespace
}  // namespace rangsum::testing
