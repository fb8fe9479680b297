// Signals that end the program from outside: SIGTERM, SIGHUP and SIGQUIT in
// the middle of an entry and in the middle of a long count. The process ends
// by that signal, so that its parent sees how it ended, and a terminal it
// used is restored as it was found: settings, modes, scroll region, title,
// colours and a visible cursor. The same holds after input of arbitrary bytes
// shown on the terminal: none of them acts on it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "testing/fault_runner.h"
#include "testing/files.h"
#include "testing/prompts.h"
#include "testing/scratch_directory.h"
#include "testing/sgr.h"
#include "testing/tmux_harness.h"

namespace rangsum::testing {
namespace {

// A value of six digits or more followed by its blank: the count is well
// under way.
bool hasSixDigitValue(const std::string& screen) {
  int digits = 0;
  for (char c : screen) {
    if (c == ' ' && digits >= 6) return true;
    digits = c >= '0' && c <= '9' ? digits + 1 : 0;
  }
  return false;
}

struct Moment {
  const char* what;
  std::string input;
  bool keepStdinOpen;
  size_t afterBytes;
};

// In an entry: the prompt is out and two digits are typed, the program waits
// for the rest. In a count: a billion values, well under way.
// clang-format off
const Moment kMoments[] = {
    {"in an entry", "12", true, kFirstPrompt.size()},
    {"in a count", "1\r1E9\r", false, 200000},
};
// clang-format on

TEST(SignalOnRedirectedStreams, EndsTheProcessByThatSignal) {
  for (int number : {SIGTERM, SIGHUP, SIGQUIT}) {
    for (const Moment& moment : kMoments) {
      SignalOptions options;
      options.signal = number;
      options.keepStdinOpen = moment.keepStdinOpen;
      options.afterBytes = moment.afterBytes;
      const ProcessResult result = runAndSignal(moment.input, options);
      const std::string label = std::string(strsignal(number)) + " " + moment.what;
      EXPECT_FALSE(result.stopped) << label;
      EXPECT_EQ(result.signal, number) << label;
      EXPECT_EQ(result.output.substr(0, kFirstPrompt.size()), kFirstPrompt) << label;
    }
  }
}

// --- In a terminal ---------------------------------------------------------

// What of the pane's state a stray control sequence would change.
constexpr const char* kPaneState =
    "title=#{pane_title} cursor=#{cursor_flag} insert=#{insert_flag} keypad=#{keypad_flag} "
    "cursorkeys=#{keypad_cursor_flag} wrap=#{wrap_flag} origin=#{origin_flag} alternate=#{alternate_on} "
    "region=#{scroll_region_upper}-#{scroll_region_lower} mouse=#{mouse_any_flag}#{mouse_all_flag}"
    "#{mouse_button_flag}#{mouse_standard_flag}#{mouse_sgr_flag}#{mouse_utf8_flag}";

// The program in a tmux pane, run by a script that records the pane's state
// before and after it (from inside the pane, where tmux answers for that
// pane). After the program the script prints a mark in the pane's current
// colours and waits until the pane shows it: tmux has then taken in
// everything the program wrote before the state is read and the pane
// captured.
class ScriptedPaneRun {
 public:
  // Standard input is the terminal, or with redirectStdin a file holding
  // stdinBytes; standard output is the terminal.
  explicit ScriptedPaneRun(const std::string& stdinBytes = "", bool redirectStdin = false, bool redirectStdout = false)
      : directory_("rangsum-signal") {
    std::string invocation = "LC_ALL=C.UTF-8 '" + programPath() + "'";
    if (redirectStdin) {
      std::ofstream(file("input"), std::ios::binary) << stdinBytes;
      invocation += " < " + file("input");
    }
    if (redirectStdout) invocation += " > " + file("output");
    std::ofstream script(file("run.sh"));
    // The script outlives the quit key that the terminal sends to the whole
    // foreground group (a trap, unlike an ignored signal, is not inherited).
    script << "trap : INT QUIT\n"
           << "state() { tmux display-message -p '" << kPaneState << "'; }\n"
           << "echo $$ > " << file("shell.pid") << "\n"
           << "state > " << file("before") << "\n"
           << invocation << "\n"
           << "s=$?\n"
           << "printf 'MARK\\n'\n"
           << "i=0\n"
           << "until tmux capture-pane -p | grep -q MARK || [ $i -ge 1000 ]; do sleep 0.01; i=$((i+1)); done\n"
           << "state > " << file("after") << "\n"
           << "tmux capture-pane -e -p > " << file("capture") << "\n"
           << "exit $s\n";
    script.close();
    session_ = std::make_unique<TmuxSession>(80, 25, "sh " + file("run.sh"));
  }

  TmuxSession& session() { return *session_; }
  std::string capture() const { return slurp(file("capture")); }

  // The program's process: the child of the script's shell.
  pid_t programPid() {
    std::istringstream in(slurp(file("shell.pid")));
    pid_t shell = 0;
    in >> shell;
    return childProcessOf(shell);
  }

  // After the run: the terminal as it was found.
  void expectTerminalRestored(const std::string& label) {
    EXPECT_EQ(session_->sttyAfter(), session_->sttyBefore()) << label;
    const std::string before = slurp(file("before"));
    ASSERT_NE(before, "") << label;
    EXPECT_EQ(slurp(file("after")), before) << label;
    // The mark printed after the run carries no colour or attribute.
    const std::string capture = slurp(file("capture"));
    const size_t mark = capture.rfind("MARK");
    ASSERT_NE(mark, std::string::npos) << label;
    // The capture carries its attributes on from line to line.
    EXPECT_EQ(attributesAtEnd(capture.substr(0, mark)), "")
        << label << ": " << ::testing::PrintToString(capture.substr(mark > 200 ? mark - 200 : 0, 200));
  }

  // The attributes in force at the end of a captured text: the SGR
  // parameters that are not undone, as text ("" = default colours, plain).
  static std::string attributesAtEnd(const std::string& line) {
    std::map<std::string, std::string> active;  // kind -> parameter
    for (const std::vector<int>& numbers : sgrSequences(line)) {
      for (size_t k = 0; k < numbers.size(); ++k) {
        const int n = numbers[k];
        if (n == 0) {
          active.clear();
        } else if (n == 39) {
          active.erase("fg");
        } else if (n == 49) {
          active.erase("bg");
        } else if (n >= 21 && n <= 29) {
          active.erase("attribute" + std::to_string(n == 22 ? 1 : n - 20));
          if (n == 22) active.erase("attribute2");
        } else if (n == 38 || n == 48) {
          const size_t extra = k + 1 < numbers.size() && numbers[k + 1] == 5 ? 2 : 4;
          std::string value = std::to_string(n);
          for (size_t e = 1; e <= extra && k + 1 < numbers.size(); ++e)
            value.append(";").append(std::to_string(numbers[++k]));
          active[n == 38 ? "fg" : "bg"] = value;
        } else if ((n >= 30 && n <= 37) || (n >= 90 && n <= 97)) {
          active["fg"] = std::to_string(n);
        } else if ((n >= 40 && n <= 47) || (n >= 100 && n <= 107)) {
          active["bg"] = std::to_string(n);
        } else {
          active["attribute" + std::to_string(n)] = std::to_string(n);
        }
      }
    }
    std::string all;
    for (const auto& [kind, value] : active) all += kind + "=" + value + " ";
    return all;
  }

 private:
  std::string file(const std::string& name) const { return directory_.file(name); }
  ScratchDirectory directory_;  // outlives the session, which uses its files
  std::unique_ptr<TmuxSession> session_;
};

class AtTheTerminal : public TmuxTest {};

// The signals that end a run from outside, in an entry and in a count; every
// other signal the terminal layer handles (the user signals, the alarms and
// the fault signals sent by kill), in an entry.
struct EndingSignal {
  int number;
  bool alsoInACount;
};
// clang-format off
const EndingSignal kEndingSignals[] = {
    {SIGTERM, true},  {SIGHUP, true},   {SIGQUIT, true},  {SIGUSR1, false}, {SIGUSR2, false},
    {SIGALRM, false}, {SIGVTALRM, false}, {SIGPROF, false}, {SIGSEGV, false}, {SIGBUS, false},
    {SIGFPE, false},  {SIGILL, false},  {SIGABRT, false}, {SIGTRAP, false}, {SIGSYS, false},
    {SIGXCPU, false}, {SIGXFSZ, false},
};
// clang-format on

TEST_F(AtTheTerminal, SignalRestoresTheTerminalAndEndsTheProcess) {
  for (const EndingSignal& ending : kEndingSignals) {
    const int number = ending.number;
    for (bool inCount : {false, true}) {
      if (inCount && !ending.alsoInACount) continue;
      const std::string label = std::string(strsignal(number)) + (inCount ? " in a count" : " in an entry");
      ScriptedPaneRun run;
      TmuxSession& session = run.session();
      ASSERT_TRUE(session.waitForText("BIRINCI SAYIYI GIRIN")) << label << "\n" << session.screenText();
      if (inCount) {
        session.sendText("1\r1E9\r");
        // Well into the count: values of six digits pass by.
        ASSERT_TRUE(session.waitUntil(hasSixDigitValue)) << label << "\n" << session.screenText();
      } else {
        session.sendText("12");
        ASSERT_TRUE(session.waitForText(": 12")) << label << "\n" << session.screenText();
      }
      const pid_t pid = run.programPid();
      ASSERT_GT(pid, 0) << label;
      ASSERT_EQ(::kill(pid, number), 0) << label;
      EXPECT_EQ(session.waitForExit(), 128 + number) << label;
      run.expectTerminalRestored(label);
    }
  }
}

// The SGR parameters of a captured text that name a colour (30-38, 40-48,
// 90-97, 100-107), as text; "" when every cell is in the default colours.
std::string explicitColours(const std::string& capture) {
  std::string found;
  for (const std::vector<int>& numbers : sgrSequences(capture))
    for (int n : numbers)
      if ((n >= 30 && n <= 38) || (n >= 40 && n <= 48) || (n >= 90 && n <= 97) || (n >= 100 && n <= 107))
        found += std::to_string(n) + " ";
  return found;
}

// After a normal end the page is in the terminal's own colours: the capture
// with attributes names no colour.
TEST_F(AtTheTerminal, NormalEndLeavesNoExplicitColours) {
  ScriptedPaneRun run("1\r3\r", true);
  EXPECT_EQ(run.session().waitForExit(), 0);
  ASSERT_TRUE(run.session().waitForText("MARK"));
  const std::string capture = run.capture();
  ASSERT_NE(capture.find("TOPLAM"), std::string::npos) << capture;
  EXPECT_EQ(explicitColours(capture), "");
}

// On every way out that leaves the cursor behind text, the shell's next text
// begins a row of its own; after the total it follows at once, with no
// empty line between.
TEST_F(AtTheTerminal, ShellTextBeginsARowOnEveryWayOut) {
  struct Case {
    const char* name;
    bool redirectStdout;
    const char* typed;    // into the first entry
    const char* thenKey;  // a tmux key name, or nullptr
    int signal;           // sent after typing, or 0
    int status;
    const char* lastRow;  // the program's last row ("" = not checked)
  };
  // clang-format off
  const Case cases[] = {
      {"SIGTERM in an entry", false, "42", nullptr, SIGTERM, 128 + SIGTERM, "BIRINCI SAYIYI GIRIN     : 42"},
      {"SIGHUP in an entry", false, "42", nullptr, SIGHUP, 128 + SIGHUP, "BIRINCI SAYIYI GIRIN     : 42"},
      // An entry over two rows with the cursor moved back to its start: the
      // shell's text goes below the entry's second row, not over it.
      {"SIGTERM in an entry over two rows, the cursor at its start", false,
       "4277777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777777", "Home", SIGTERM, 128 + SIGTERM,
       "77777777777777777777777777777777777777777777777"},
      {"Ctrl-\\ in a count", false, "1\r1E9\r", "C-\\", 0, 128 + SIGQUIT, ""},
      {"a break with standard output redirected", true, "42", "C-c", 0, 0, "42"},
      {"the total", false, "1\r3\r", nullptr, 0, 0, "TOPLAM   : 6"},
  };
  // clang-format on
  // What is written after the program: the shell's report of the signal,
  // then the script's mark; under an emulator, the emulator's own report of
  // the signal comes first.
  const std::vector<std::string> shellTexts = {"qemu: ", "Terminated", "Hangup", "Quit", "MARK"};
  auto shellText = [&](const std::string& row) {
    for (const std::string& text : shellTexts)
      if (row.find(text) != std::string::npos) return row.rfind(text, 0) == 0 ? 1 : 2;  // 1 begins the row, 2 glued
    return 0;
  };
  for (const Case& c : cases) {
    ScriptedPaneRun run("", false, c.redirectStdout);
    TmuxSession& session = run.session();
    if (c.redirectStdout) {
      ASSERT_TRUE(session.waitSettled()) << c.name;
    } else {
      ASSERT_TRUE(session.waitForText("BIRINCI SAYIYI GIRIN")) << c.name;
    }
    session.sendText(c.typed);
    if (std::string(c.typed).find('\r') != std::string::npos && c.thenKey != nullptr) {
      ASSERT_TRUE(session.waitForText("0  ")) << c.name << "\n" << session.screenText();
    } else if (c.signal != 0) {
      ASSERT_TRUE(session.waitForText(": 42")) << c.name << "\n" << session.screenText();
    } else {
      ASSERT_TRUE(session.waitSettled()) << c.name;
    }
    if (c.thenKey != nullptr) session.sendKeys({c.thenKey});
    if (c.signal != 0) {
      const pid_t pid = run.programPid();
      ASSERT_GT(pid, 0) << c.name;
      ASSERT_EQ(::kill(pid, c.signal), 0) << c.name;
    }
    EXPECT_EQ(session.waitForExit(), c.status) << c.name;
    ASSERT_TRUE(session.waitForText("MARK")) << c.name;
    ASSERT_TRUE(session.waitSettled()) << c.name;
    const std::vector<std::string> screen = session.screen();
    size_t first = 0;  // the first row with the shell's text
    while (first < screen.size() && shellText(screen[first]) == 0) ++first;
    ASSERT_LT(first, screen.size()) << c.name;
    EXPECT_EQ(shellText(screen[first]), 1) << c.name << ": glued to the program's text\n" << session.screenText();
    if (*c.lastRow != '\0') {
      ASSERT_GT(first, 0u) << c.name;
      EXPECT_EQ(screen[first - 1], c.lastRow) << c.name << "\n" << session.screenText();
    }
  }
}

// Standard input of arbitrary bytes, standard output the terminal: every
// byte is shown as a character cell, so the pane's title, modes and colours
// stay as they were. The first input holds the sequences that would do the
// most harm if they got through, raw and with the one-byte CSI.
TEST_F(AtTheTerminal, InputBytesNeverActOnTheTerminal) {
  std::mt19937 random(1222);
  std::string hostile =
      "\x1b]2;TAKEN\x07\x1b[?1049h\x1b[5;10r\x1b[31;44m\x9b?25l\x9b"
      "6n\x1b"
      "c\x1b[?1h\x1b=\x1b[?1000h\x1bP+q\x1b\\\r";
  hostile += std::string("\0\x1a\x1b\x9b\xff\x0e\x0f\x07", 8) + "\r";
  std::string noise;
  for (int i = 0; i < 600; ++i) noise += static_cast<char>(random() % 256);
  std::string longLine(300, '7');
  struct Case {
    const char* name;
    std::string input;
    int status;
  };
  // Each input's own ending: the harmful lines are no numbers and the input
  // ends inside an entry (255, after "Unprintable error"); among the random
  // bytes two lines are taken as entries and the count ends (0); the second
  // long line has no Enter (255).
  const Case cases[] = {
      {"the harmful sequences", hostile, 255},
      {"random bytes", noise, 0},
      {"two lines too long", longLine + "\x9b\x1b[2J\r" + longLine, 255},
  };
  for (const Case& c : cases) {
    ScriptedPaneRun run(c.input, true);
    TmuxSession& session = run.session();
    EXPECT_EQ(session.waitForExit(), c.status) << c.name;
    run.expectTerminalRestored(c.name);
  }
}

// Arbitrary bytes typed at the keyboard into the first entry (all but the
// ones that end it: NUL and Ctrl-C break, carriage return enters), then the
// break key: the entry shows them as characters, none acts on the terminal.
TEST_F(AtTheTerminal, TypedBytesNeverActOnTheTerminal) {
  std::mt19937 random(2212);
  std::vector<std::string> keys = {"-H"};
  const std::string hostile = "\x1b]2;TAKEN\x07\x1b[?1049h\x1b[5;10r\x1b[31m\x9b?25l";
  auto hex = [](unsigned byte) {
    char text[3];
    std::snprintf(text, sizeof text, "%02x", byte);
    return std::string(text);
  };
  for (char c : hostile) keys.push_back(hex(static_cast<unsigned char>(c)));
  while (keys.size() < 300) {
    const unsigned byte = random() % 256;
    if (byte != 0x00 && byte != 0x03 && byte != 0x0D) keys.push_back(hex(byte));
  }
  ScriptedPaneRun run;
  TmuxSession& session = run.session();
  ASSERT_TRUE(session.waitForText("BIRINCI SAYIYI GIRIN")) << session.screenText();
  session.sendKeys(keys);
  ASSERT_TRUE(session.waitSettled());
  session.sendKeys({"C-c"});
  ASSERT_TRUE(session.waitForText("Hit any key to return to system")) << session.screenText();
  EXPECT_EQ(session.answerKeyWait(), 0);
  run.expectTerminalRestored("typed bytes");
}

}  // namespace
}  // namespace rangsum::testing
