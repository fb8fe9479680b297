// The command line on each operating system: which arguments answer, and
// the help's own form there (on Windows /? is the help, its lines end with
// CR LF and it points to the text file shipped beside the program).
#include "main/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace rangsum {
namespace {

#ifdef _WIN32
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

struct ArgumentCase {
  const char* argument;
  CommandAction action;
};

// clang-format off
const ArgumentCase kArguments[] = {
    {"--help", CommandAction::Help},
    {"-h", CommandAction::Help},
    {"--version", CommandAction::Version},
    {"/?", kWindows ? CommandAction::Help : CommandAction::Refuse},
    {"/h", CommandAction::Refuse},
    {"-?", CommandAction::Refuse},
    {"/?x", CommandAction::Refuse},
};
// clang-format on

TEST(CommandLine, TheArgumentsThatAnswer) {
  for (const ArgumentCase& c : kArguments) {
    SCOPED_TRACE(c.argument);
    const char* const argv[] = {"rangsum", c.argument};
    const CommandLine line = readCommandLine(2, argv);
    EXPECT_EQ(line.action, c.action);
    if (c.action == CommandAction::Refuse) {
      EXPECT_STREQ(line.refused, c.argument);
    }
  }
}

TEST(CommandLine, TheHelpEndsItsLinesAsTheSystemDoes) {
  const std::string help(kHelpText, kHelpTextLength);
  ASSERT_FALSE(help.empty());
  ASSERT_EQ(help.back(), '\n');
  for (size_t at = help.find('\n'); at != std::string::npos; at = help.find('\n', at + 1)) {
    SCOPED_TRACE(at);
    EXPECT_EQ(at > 0 && help[at - 1] == '\r', kWindows);
  }
  // No carriage return but before a line feed.
  EXPECT_EQ(std::count(help.begin(), help.end(), '\r'), kWindows ? std::count(help.begin(), help.end(), '\n') : 0);
}

#ifdef _WIN32
TEST(CommandLine, TheWindowsHelpSpeaksOfWindows) {
  const std::string help(kHelpText, kHelpTextLength);
  EXPECT_NE(help.find("/?"), std::string::npos);
  EXPECT_NE(help.find("README.txt"), std::string::npos);
  EXPECT_NE(help.find("| rangsum\r\n"), std::string::npos);         // a cmd.exe line
  EXPECT_NE(help.find("| .\\rangsum.exe\r\n"), std::string::npos);  // a PowerShell line
  EXPECT_EQ(help.find("printf"), std::string::npos);                // no Unix shell line
  EXPECT_EQ(help.find("README.md"), std::string::npos);
}
#endif

}  // namespace
}  // namespace rangsum
