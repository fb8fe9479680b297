// The program as a shell sees it: `--help` and `--version` answer on
// standard output without a run and without touching the terminal; every
// other argument is refused on standard error (exit status 2); and the one line on standard error when
// standard input ended during an entry, with standard output and the exit
// code as they always were.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/version.h"
#include "testing/process_runner.h"
#include "testing/prompts.h"
#include "testing/pty_program.h"
#include "testing/run_endings.h"

namespace rangsum::testing {
namespace {

const std::string kInputEndedLine =
    "rangsum: standard input ended during an entry (an entry ends with a carriage return, 0Dh; line feeds are "
    "ignored)\n";
const std::string kVersionText = std::string("rangsum ") + RANGSUM_VERSION +
                                 "\nCounts from one number up to another and prints every value and the total.\n" +
                                 RANGSUM_COPYRIGHT + ", under the MIT licence.\n";

std::string show(const std::string& bytes) { return ::testing::PrintToString(bytes); }

// The dialogue of the entries 1 and 3 on a redirected standard output.
const std::string kOneToThree = kFirstPrompt + "1\r\n" + kSecondPrompt + "3\r\n 1  2  3  \r\nTOPLAM   : 6 \r\n";

ProcessResult runWith(const std::vector<std::string>& arguments, const std::string& input) {
  ProcessOptions options;
  options.arguments = arguments;
  return runProgram(input, options);
}

std::string joined(const std::vector<std::string>& arguments) {
  std::string text;
  for (const std::string& argument : arguments) text += show(argument) + " ";
  return text;
}

// --version and --help as the first argument: the text on standard output,
// exit 0, nothing read from standard input (the entries waiting there are
// not answered) and nothing on standard error.
TEST(CommandLine, VersionAndHelpAnswerWithoutARun) {
  struct Case {
    std::vector<std::string> arguments;
    bool help;
  };
  // clang-format off
  const Case cases[] = {
      {{"--version"}, false},
      {{"--version", "--help"}, false},  // the first argument decides
      {{"--help"}, true},
      {{"--help", "anything", "else"}, true},
  };
  // clang-format on
  for (const Case& c : cases) {
    const ProcessResult result = runWith(c.arguments, "1\r3\r");
    EXPECT_EQ(result.exitCode, 0) << joined(c.arguments);
    EXPECT_EQ(result.errors, "") << joined(c.arguments);
    if (!c.help) {
      EXPECT_EQ(result.output, kVersionText) << joined(c.arguments);
      continue;
    }
    // What the help must tell: the usage, how an entry ends, the exit
    // statuses and where the manual is.
    EXPECT_EQ(result.output.rfind("Usage: rangsum [--help | --version]\n", 0), 0u) << result.output;
    for (const char* part :
         {"carriage return (0Dh) ends an entry", "line feeds are", "Ctrl-C", "Ctrl-\\", "Exit status: 0",
          "the terminal went away", "/dev/tty", "255", "128+N", "man rangsum", "man -l rangsum.1"}) {
      EXPECT_NE(result.output.find(part), std::string::npos) << part;
    }
    EXPECT_EQ(result.output.find("BIRINCI"), std::string::npos) << "a run started";
    EXPECT_EQ(result.output.back(), '\n');
  }
}

// Any other argument is refused before the run, in the GNU tools' form: near
// misses of the options, operands (a natural guess is `rangsum 1 3`), an
// empty argument. Nothing reaches standard output; exit status 2.
TEST(CommandLine, OtherArgumentsAreRefused) {
  const std::string kTry = "Try 'rangsum --help' for more information.\n";
  struct Case {
    std::vector<std::string> arguments;
    std::string line;
  };
  // clang-format off
  const Case cases[] = {
      {{"--hlep"}, "rangsum: unrecognized option '--hlep'\n"},
      {{"-v"}, "rangsum: unrecognized option '-v'\n"},
      {{"-V"}, "rangsum: unrecognized option '-V'\n"},
      {{"--hel"}, "rangsum: unrecognized option '--hel'\n"},
      {{"--HELP"}, "rangsum: unrecognized option '--HELP'\n"},
      {{"--version=1"}, "rangsum: unrecognized option '--version=1'\n"},
      {{"--", "--version"}, "rangsum: unrecognized option '--'\n"},
      {{"-"}, "rangsum: unrecognized option '-'\n"},
      {{"help"}, "rangsum: extra operand 'help'\n"},
      {{""}, "rangsum: extra operand ''\n"},
      {{"1", "3"}, "rangsum: extra operand '1'\n"},
      {{"x", "--help"}, "rangsum: extra operand 'x'\n"},  // refused before the answer
  };
  // clang-format on
  for (const Case& c : cases) {
    const ProcessResult result = runWith(c.arguments, "1\r3\r");
    EXPECT_EQ(result.output, "") << joined(c.arguments);
    EXPECT_EQ(result.exitCode, 2) << joined(c.arguments);
    EXPECT_EQ(result.errors, c.line + kTry) << joined(c.arguments);
  }
  // -h is --help.
  EXPECT_EQ(runWith({"-h"}, "").output, runWith({"--help"}, "").output);
  EXPECT_EQ(runWith({"-h"}, "").exitCode, 0);
  // A very long argument is cut short; the line keeps its end.
  const ProcessResult longOne = runWith({"--" + std::string(5000, 'x')}, "");
  EXPECT_EQ(longOne.exitCode, 2);
  EXPECT_LT(longOne.errors.size(), 1100u);
  EXPECT_EQ(longOne.errors.rfind("rangsum: unrecognized option '--xxx", 0), 0u);
  EXPECT_EQ(longOne.errors.substr(longOne.errors.size() - kTry.size() - 2), "'\n" + kTry);
}

// A refused argument is quoted as the GNU tools quote an operand: a byte
// that is no printable text is escaped, so that none reaches the terminal as
// a control character (an argument could hide the cursor, switch to the
// alternate screen, turn mouse reporting on or set the window title). In a
// UTF-8 locale a well-formed character stays as it is, unless it is a C1
// control; elsewhere every byte from 80h on is escaped.
TEST(CommandLine, RefusedArgumentsAreQuotedWithTheirControlBytesEscaped) {
  const std::string kTry = "Try 'rangsum --help' for more information.\n";
  struct Case {
    const char* what;
    std::string argument;
    const char* locale;
    std::string line;
  };
  // clang-format off
  const Case cases[] = {
      {"cursor hidden", "\x1b[?25l", "C", "rangsum: extra operand '\\033[?25l'\n"},
      {"alternate screen", "\x1b[?1049h", "C.UTF-8", "rangsum: extra operand '\\033[?1049h'\n"},
      {"mouse reporting, as an option", "-\x1b[?1000h", "C", "rangsum: unrecognized option '-\\033[?1000h'\n"},
      {"window title", "\x1b]0;owned\x07", "C.UTF-8", "rangsum: extra operand '\\033]0;owned\\a'\n"},
      {"8-bit CSI", "\x9b?25l", "C.UTF-8", "rangsum: extra operand '\\233?25l'\n"},
      {"8-bit CSI, other locale", "\x9b?25l", "C", "rangsum: extra operand '\\233?25l'\n"},
      {"C1 control written in UTF-8", "\xc2\x9b?25l", "C.UTF-8", "rangsum: extra operand '\\302\\233?25l'\n"},
      {"a UTF-8 character", "\xc3\xa9", "C.UTF-8", "rangsum: extra operand '\xc3\xa9'\n"},
      {"a UTF-8 character, other locale", "\xc3\xa9", "C", "rangsum: extra operand '\\303\\251'\n"},
      {"cut UTF-8", "\xe2\x82", "C.UTF-8", "rangsum: extra operand '\\342\\202'\n"},
      {"overlong UTF-8", "\xc0\xaf", "C.UTF-8", "rangsum: extra operand '\\300\\257'\n"},
      {"named escapes", "\b\t\n\v\f\r", "C", "rangsum: extra operand '\\b\\t\\n\\v\\f\\r'\n"},
      {"DEL and SOH", std::string("\x7f\x01"), "C", "rangsum: extra operand '\\177\\001'\n"},
      {"quote and backslash", "it's a\\b", "C", "rangsum: extra operand 'it\\'s a\\\\b'\n"},
  };
  // clang-format on
  for (const Case& c : cases) {
    ProcessOptions options;
    options.arguments = {c.argument};
    options.environment["LC_ALL"] = c.locale;
    const ProcessResult result = runProgram("", options);
    EXPECT_EQ(result.exitCode, 2) << c.what;
    EXPECT_EQ(result.errors, c.line + kTry) << c.what;
    for (size_t i = 0; i < result.errors.size(); ++i) {
      const auto byte = static_cast<unsigned char>(result.errors[i]);
      const bool control = byte < 0x20 || byte == 0x7F || (byte >= 0x80 && byte < 0xA0);
      EXPECT_TRUE(!control || byte == '\n') << c.what << ": byte " << int{byte} << " at " << i;
    }
  }
  // A long argument of control bytes is cut between two escapes.
  const ProcessResult longOne = runWith({std::string(2000, '\x1b')}, "");
  EXPECT_EQ(longOne.exitCode, 2);
  EXPECT_LT(longOne.errors.size(), 1100u);
  EXPECT_EQ(longOne.errors.substr(longOne.errors.size() - kTry.size() - 6), "\\033'\n" + kTry);
}

// An answer that cannot be written is not a success, and says why.
TEST(CommandLine, AnswerOnAFullDeviceFails) {
  ProcessOptions options;
  options.arguments = {"--version"};
  options.stdoutPath = "/dev/full";
  const ProcessResult result = runProgram("", options);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.errors, "rangsum: write error on standard output: No space left on device\n");
}

// Standard input that ends inside an entry: standard output and the exit
// code as always, and the one line on standard error. Every other ending
// writes nothing there.
TEST(StandardError, NamesTheEndOfInputInAnEntryAndNothingElse) {
  struct Case {
    const char* what;
    std::string input;
    std::string output;
    int exitCode;
    std::string errors;
  };
  const std::string firstCut = kFirstPrompt + errorLine("Unprintable error", "003B");
  // clang-format off
  const Case cases[] = {
      {"empty input (< /dev/null)", "", firstCut, 255, kInputEndedLine},
      {"lines ended by line feeds (seq 1 3)", "1\n2\n3\n", firstCut, 255, kInputEndedLine},
      {"printf '1\\n3\\n'", "1\n3\n", firstCut, 255, kInputEndedLine},
      {"no carriage return after the second entry", "1\r3", kFirstPrompt + "1\r\n" + kSecondPrompt +
                                                                 errorLine("Unprintable error", "0061"),
       255, kInputEndedLine},
      {"the total", "1\r3\r", kOneToThree, 0, ""},
      {"the total, lines ended by CR LF", "1\r\n3\r\n", kOneToThree, 0, ""},
      {"a rejected entry, then the total", "12X\r1\r3\r", kFirstPrompt + "12X\r\n\r\nRedo from start\r\n" + kOneToThree, 0,
       ""},
      {"the break key", "12\x03", kFirstPrompt + "*Break*", 0, ""},
      {"overflow of the total", "1E308\r1E308\r",
       kFirstPrompt + "1E308\r\n" + kSecondPrompt + "1E308\r\n 1D+308 " + errorLine("Overflow", "00B8"), 255, ""},
  };
  // clang-format on
  for (const Case& c : cases) {
    const ProcessResult result = runProgram(c.input);
    EXPECT_EQ(result.output, c.output) << c.what;
    EXPECT_EQ(result.exitCode, c.exitCode) << c.what;
    EXPECT_EQ(result.errors, c.errors) << c.what;
  }
}

// Both lines, in their order: the input ended in an entry (the pipe's
// writer ended without a byte), then the write of the error line failed
// (the reader has gone, SIGPIPE ignored), as
// `sh -c "trap '' PIPE; sleep 0.5 | rangsum | head -c 5"` shows them.
TEST(StandardError, InputEndedComesBeforeTheWriteError) {
  const std::string command =
      "sh -c \"trap '' PIPE; sleep 0.5 | '" + programPath() + "' | head -c 5 > /dev/null\" 2>&1 < /dev/null";
  std::string errors;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[1024];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) errors.append(buffer, got);
    ::pclose(pipe);
  }
  EXPECT_EQ(errors, kInputEndedLine + "rangsum: write error on standard output: Broken pipe\n");
}

// The program on an 80x25 pseudo terminal, its controlling terminal and,
// unless a pipe holding stdinBytes is its standard input, its standard
// streams; the exit status, or 100 + the signal.
int runAtTerminal(PtyProgram& tty, const std::vector<std::string>& arguments, const std::string* stdinBytes = nullptr) {
  PtyStreams streams;
  streams.arguments = arguments;
  if (stdinBytes != nullptr) {
    streams.stdinPipe = true;
    streams.stdinBytes = *stdinBytes;
  }
  tty.start(streams);
  return tty.wait();
}

// What a terminal in its usual settings shows for text: each line feed
// becomes carriage return and line feed.
std::string asTheTerminalShows(const std::string& text) {
  std::string shown;
  for (char c : text) shown += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return shown;
}

// At a terminal, the answers are the text alone: no clear, no cursor
// request, no raw mode (the terminal's own output processing stays on), and
// the settings are untouched.
TEST(CommandLine, AnswersLeaveTheTerminalAlone) {
  for (const char* option : {"--version", "--help"}) {
    PtyProgram tty(80, 25);
    EXPECT_EQ(runAtTerminal(tty, {option}), 0) << option;
    const std::string text = runWith({option}, "").output;
    ASSERT_FALSE(text.empty()) << option;
    EXPECT_EQ(tty.received(), asTheTerminalShows(text)) << option;
    EXPECT_TRUE(tty.settingsAsAtStart()) << option;
  }
}

// At a terminal, a refused argument is the two lines on standard error and
// nothing else: no clear, no question, no raw mode.
TEST(CommandLine, RefusalLeavesTheTerminalAlone) {
  PtyProgram tty(80, 25);
  EXPECT_EQ(runAtTerminal(tty, {"1", "3"}), 2);
  EXPECT_EQ(tty.received(),
            asTheTerminalShows("rangsum: extra operand '1'\nTry 'rangsum --help' for more information.\n"));
  EXPECT_TRUE(tty.settingsAsAtStart());
}

// With the screen on a terminal, the line comes after the terminal has been
// restored: last of all, with the terminal's output processing on again.
TEST(StandardError, LineComesAfterTheTerminalIsRestored) {
  PtyProgram tty(80, 25);
  const std::string input = "1\n3\n";
  EXPECT_EQ(runAtTerminal(tty, {}, &input), 255);
  const std::string& shown = tty.received();
  const std::string line = asTheTerminalShows(kInputEndedLine);
  ASSERT_GE(shown.size(), line.size()) << show(shown);
  EXPECT_EQ(shown.substr(shown.size() - line.size()), line)
      << show(shown.substr(shown.size() > 400 ? shown.size() - 400 : 0));
  EXPECT_EQ(shown.find("rangsum: "), shown.size() - line.size()) << "written once";
  EXPECT_NE(shown.find("Unprintable error"), std::string::npos);
  EXPECT_TRUE(tty.settingsAsAtStart());
}

}  // namespace
}  // namespace rangsum::testing
