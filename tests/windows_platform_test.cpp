// The Windows process platform on a stand-in console (testing/fake_console.h):
// every console and process call it makes is checked, and a failure ends the
// run as on POSIX, with status 1 and its line on standard error; the console
// is given back as it was found on the way out.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/windows/system_platform.h"
#include "testing/fake_console.h"

namespace rangsum {
namespace {

using testing::FakeConsole;

// How a run on the platform ended: its status and standard error.
struct Ending {
  bool ended = false;
  UINT status = 0;
  std::string errors;
};

// Makes a platform on the console, does what, and notes the end it came to.
template <typename What>
Ending runOn(FakeConsole& console, What what) {
  Ending ending;
  auto use = [](Platform& platform, void* context) { (*static_cast<What*>(context))(platform); };
  try {
    withNewSystemPlatform(use, &what);
  } catch (const FakeConsole::Exit& exit) {
    ending.ended = true;
    ending.status = exit.status;
  }
  ending.errors = console.stderrBytes;
  return ending;
}

// One call of the seam that fails, where the run makes it, and the line
// that names it.
struct FailureCase {
  const char* call;
  void (*where)(Platform& platform);
  const char* line;
};

void start(Platform&) {}
void flush(Platform& platform) { platform.flushKeyboard(); }
void pause(Platform& platform) { platform.pause(5); }
void keys(Platform& platform) { platform.keyWaiting(); }
void update(Platform& platform) {
  platform.setTextMode(80, 25);
  platform.putCell(1, 1, 'A', 7);
  platform.pause(5);  // a pause brings the screen up to date first
}

const FailureCase kFailures[] = {
    {"createEvent", start, "rangsum: cannot create an event: "},
    {"duplicateThread", start, "rangsum: cannot open the main thread: "},
    {"setCtrlHandler", start, "rangsum: cannot set the console's control handler: "},
    {"getCursorInfo", start, "rangsum: cannot read the console's cursor: "},
    {"setConsoleMode", start, "rangsum: cannot set the terminal's mode: "},
    {"flushInput", flush, "rangsum: cannot flush the console's input: "},
    {"wait", pause, "rangsum: cannot wait for the pause: "},
    {"inputEventCount", keys, "rangsum: the terminal has gone away\n"},
    {"writeOutput", update, "rangsum: the terminal has gone away\n"},
};

class PlatformFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(PlatformFailure, EndsTheRunWithStatusOneAndItsLine) {
  const FailureCase& c = GetParam();
  FakeConsole console;
  if (c.where == start) console.fail(c.call);
  const Ending ending = runOn(console, [&](Platform& platform) {
    console.fail(c.call);
    c.where(platform);
  });
  ASSERT_TRUE(ending.ended);
  EXPECT_EQ(ending.status, 1u);
  EXPECT_EQ(ending.errors.substr(0, std::string(c.line).size()), c.line);
}

INSTANTIATE_TEST_SUITE_P(Calls, PlatformFailure, ::testing::ValuesIn(kFailures),
                         [](const ::testing::TestParamInfo<FailureCase>& test) {
                           return std::string(test.param.call);
                         });

// The console as found: the cursor's size and visibility and the input
// mode, given back exactly at the end of a run that changed them all, and
// after Ctrl-C ended one (the control handler runs on a thread of its own).
struct WayOut {
  const char* name;
  bool byCtrlC;
  UINT status;
};

class GiveBack : public ::testing::TestWithParam<WayOut> {};

TEST_P(GiveBack, TheCursorAndTheModeAsFound) {
  FakeConsole console;
  console.cursorInfo = CONSOLE_CURSOR_INFO{37, TRUE};
  const DWORD foundMode = console.inputMode;
  const Ending ending = runOn(console, [&](Platform& platform) {
    platform.setTextMode(80, 25);
    platform.putRun(1, 1, reinterpret_cast<const uint8_t*>("TOPLAM"), 6, 7);
    platform.setCursorShape(0, 7);
    platform.pause(5);
    platform.hideCursor();
    platform.beginLineEntry();
    platform.endLineEntry();
    if (!GetParam().byCtrlC) platform.exitProcess(0);
    std::thread handler([&] { console.ctrlHandler(CTRL_C_EVENT); });
    handler.detach();  // it returns once the run has taken the end
    for (;;) platform.writeStdout(reinterpret_cast<const uint8_t*>("x"), 1);
  });
  ASSERT_TRUE(ending.ended);
  EXPECT_EQ(ending.status, GetParam().status);
  EXPECT_EQ(console.cursorInfo.dwSize, 37u);
  EXPECT_TRUE(console.cursorInfo.bVisible);
  EXPECT_EQ(console.inputMode, foundMode);
  EXPECT_GE(console.modeChanges, 3);  // the mode was changed and given back
}

INSTANTIATE_TEST_SUITE_P(WaysOut, GiveBack,
                         ::testing::Values(WayOut{"TheEnd", false, 0}, WayOut{"CtrlC", true, 0xC000013A}),
                         [](const ::testing::TestParamInfo<WayOut>& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace rangsum
