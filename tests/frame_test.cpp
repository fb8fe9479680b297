/*
 * Checks how a run ends and what it shows on the way: the orderly end, run-time errors, the break
 * exit, caught conversion errors, fatal start-up errors, and the NO87 setting. A test prepares the
 * in-memory platform (redirections, environment, pending keys), hands a body to run(), then
 * compares the exit code with the bytes, screen rows and counters the platform has recorded. The
 * platform therefore has to be set up before run() is called. The body travels through a
 * namespace-level variable, and some bodies also change the global frame state. The last test
 * needs no run and queries the message table directly.
 */
#include "frame/frame.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "arith/extended.h"
#include "output/console.h"
#include "testing/memory_platform.h"
#include "testing/routine_harness.h"

namespace rangsum::testing {
namespace {

// Runs `body` as the main routine of a whole run on the in-memory platform.
std::function<void()> routine;

// GoogleTest builds a new fixture for each test, so every test starts with a fresh platform. Tests
// that run several cases have to replace the platform themselves.
class FrameTest : public ::testing::Test {
 protected:
  // The lambda given to runRoutine captures nothing, so it reaches the body through `routine`.
  // Coming back with kRoutineReturned counts as a failure, but a non-fatal one: the code is still
  // returned and the caller's own checks go on.
  int run(std::function<void()> body) {
    routine = std::move(body);
    const int code = runRoutine(platform, [] {
      // The name is set before the body runs, since error lines quote it. Its trailing blank is
      // part of the name, which is why the expected lines have two blanks before "at".
      setModuleName("RANGSUM ");
      routine();
    });
    if (code == kRoutineReturned) ADD_FAILURE() << "programStart returned";
    return code;
  }
  void redirectOutput() { platform.stdoutIsConsole = false; }
  void redirectInput() { platform.stdinIsConsole = false; }
  // The length is narrowed to 16 bits, so a text must stay below 65536 bytes to be written whole.
  void write(const std::string& text) {
    writeText(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint16_t>(text.size()));
  }

  MemoryPlatform platform;
};

TEST_F(FrameTest, OrderlyEndWritesNothingAndExitsWithZero) {
  redirectOutput();
  EXPECT_EQ(run([] {}), 0);
  EXPECT_EQ(platform.stdoutBytes, "");
  EXPECT_TRUE(platform.pauses.empty());
}

TEST_F(FrameTest, ErrorLineOnRedirectedOutputHasNoKeyWait) {
  redirectOutput();
  const int code = run([this] {
    write(" 1  2 ");
    // Sets the offset that the error line reports: 00B8 here, against 0000 in the tests that never
    // call it.
    enterCallSite(0x00B8);
    raiseRuntimeError(error::kOverflow);
  });
  EXPECT_EQ(code, 255);
  EXPECT_EQ(platform.stdoutBytes, " 1  2 \r\nOverflow in module RANGSUM  at address 1F3A:00B8\r\n");
  EXPECT_EQ(platform.keysRead, 0);
}

TEST_F(FrameTest, ErrorWithoutATextIsUnprintable) {
  redirectOutput();
  redirectInput();
  EXPECT_EQ(run([] { raiseRuntimeError(error::kInputPastEnd); }), 255);
  EXPECT_EQ(platform.stdoutBytes, "\r\nUnprintable error in module RANGSUM  at address 1F3A:0000\r\n");
}

// Only the end of redirected input inside an entry is passed on to the
// platform (for its line on standard error); every other ending is not.
TEST_F(FrameTest, OnlyInputEndedInAnEntryIsNotedForStandardError) {
  struct Case {
    const char* what;
    void (*body)();
    int notes;
  };
  // clang-format off
  const Case cases[] = {
      {"orderly end", [] {}, 0},
      {"error 62", [] { raiseRuntimeError(error::kInputPastEnd); }, 1},
      {"overflow", [] { raiseRuntimeError(error::kOverflow); }, 0},
      {"break", [] { breakExit(); }, 0},
      {"caught conversion error, then the orderly end",
       [] { catchRuntimeError([](void*) { raiseRuntimeError(error::kTypeMismatch); }, nullptr); }, 0},
      {"start-up error", [] {
         // Clearing the flag inside the body makes the error take the start-up path although the
         // run is already under way.
         frame.running = false;
         raiseRuntimeError(message::kOutOfMemory);
       }, 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    // A new platform zeroes the counters but also drops the redirections, so both are set again
    // for each case.
    platform = MemoryPlatform{};
    redirectOutput();
    redirectInput();
    run(c.body);
    EXPECT_EQ(platform.stdinEndedNotes, c.notes) << c.what;
  }
}

TEST_F(FrameTest, KeyWaitIsSkippedWhenEitherStreamIsRedirected) {
  struct Case {
    bool inputRedirected, outputRedirected;
    bool waits;
  };
  for (Case c :
       {Case{false, false, true}, Case{true, false, false}, Case{false, true, false}, Case{true, true, false}}) {
    MemoryPlatform fresh;
    platform = fresh;
    platform.stdinIsConsole = !c.inputRedirected;
    platform.stdoutIsConsole = !c.outputRedirected;
    // A key is pending in all four cases, so a count of 0 shows that the wait was skipped and not
    // that no key was there.
    platform.pressKeyLater('x');
    EXPECT_EQ(run([] {
                clearScreen();
                raiseRuntimeError(error::kOverflow);
              }),
              255);
    EXPECT_EQ(platform.keysRead, c.waits ? 1 : 0) << c.inputRedirected << c.outputRedirected;
  }
}

TEST_F(FrameTest, ErrorOnTheScreenEndsTheLineThenWaitsForAKey) {
  platform.pressKeyLater(0, 0x3B);  // an extended key answers the key wait
  const int code = run([this] {
    clearScreen();
    write(" 1  2  3 ");
    raiseRuntimeError(error::kOverflow);
  });
  EXPECT_EQ(code, 255);
  EXPECT_EQ(platform.trimmedRow(1), " 1  2  3");
  EXPECT_EQ(platform.trimmedRow(2), "Overflow in module RANGSUM  at address 1F3A:0000");
  EXPECT_EQ(platform.trimmedRow(3), "");
  EXPECT_EQ(platform.trimmedRow(4), "Hit any key to return to system");
  EXPECT_EQ(console.cursorRow, 5) << "the shell continues below the text";
  EXPECT_EQ(console.cursorColumn, 1);
  EXPECT_EQ(platform.keysRead, 1);
  EXPECT_EQ(platform.pauses, std::vector<unsigned>{300}) << "one pause of 300 ms before the key counts";
  EXPECT_GE(platform.keyboardFlushes, 2);
  EXPECT_TRUE(platform.page.cursorVisible);
}

// The line break before the error text does not depend on the column. On the screen "x\r" leaves
// the cursor at the start of row 2; the break then moves on to row 3, and row 2 stays empty.
TEST_F(FrameTest, ErrorAtColumnOneLeavesAnEmptyLine) {
  redirectOutput();
  run([] { raiseRuntimeError(error::kOverflow); });
  EXPECT_EQ(platform.stdoutBytes.substr(0, 4), "\r\nOv");
  platform = MemoryPlatform{};
  platform.pressKeyLater('a');
  run([this] {
    clearScreen();
    write("x\r");
    raiseRuntimeError(error::kOverflow);
  });
  EXPECT_EQ(platform.trimmedRow(1), "x");
  EXPECT_EQ(platform.trimmedRow(2), "");
  EXPECT_EQ(platform.trimmedRow(3).substr(0, 8), "Overflow");
}

TEST_F(FrameTest, ErrorLineThatWrapsAtFortyColumnsKeepsTheCursorBelowIt) {
  // The display width and the page are changed together, before the run, so that both describe 40
  // columns.
  platform.display.columns = 40;
  platform.page.reset(40, 25);
  platform.pressKeyLater('a');
  run([] {
    clearScreen();
    raiseRuntimeError(error::kOverflow);
  });
  // The error line has 48 characters: 40 fill row 2 and the last 8 go to row 3. Everything below
  // moves down by one row, so the key prompt is on row 5 and the cursor ends on row 6.
  EXPECT_EQ(platform.trimmedRow(2), "Overflow in module RANGSUM  at address 1");
  EXPECT_EQ(platform.trimmedRow(3), "F3A:0000");
  EXPECT_EQ(platform.trimmedRow(5), "Hit any key to return to system");
  EXPECT_EQ(console.cursorRow, 6);
}

// Unlike an error, a break starts no new line: its text follows the unfinished entry directly, the
// key prompt comes on the very next row, and the exit code is 0.
TEST_F(FrameTest, BreakShowsBreakThenWaitsAndExitsWithZero) {
  platform.pressKeyLater('k');
  const int code = run([this] {
    clearScreen();
    write("PROMPT: 12");
    breakExit();
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(platform.trimmedRow(1), "PROMPT: 12*Break*");
  EXPECT_EQ(platform.trimmedRow(2), "Hit any key to return to system");
  EXPECT_EQ(platform.keysRead, 1);
}

TEST_F(FrameTest, BreakOnRedirectedOutput) {
  redirectOutput();
  EXPECT_EQ(run([this] {
              write("A: 1");
              breakExit();
            }),
            0);
  EXPECT_EQ(platform.stdoutBytes, "A: 1*Break*");
}

TEST_F(FrameTest, ConversionErrorsAreCaughtOnlyWhileTheHookIsSet) {
  redirectOutput();
  // Static, because the body captures nothing and can only store its result in a variable of
  // static duration.
  static uint16_t caught;
  const int code = run([] {
    caught = catchRuntimeError([](void*) { raiseRuntimeError(error::kTypeMismatch); }, nullptr);
    // A callback that raises nothing yields 0, which is how a caller tells success from a caught
    // error number.
    EXPECT_EQ(catchRuntimeError([](void*) {}, nullptr), 0);
    raiseRuntimeError(error::kOverflow);  // the hook is off again: reported
  });
  EXPECT_EQ(caught, error::kTypeMismatch);
  EXPECT_EQ(code, 255);
  EXPECT_NE(platform.stdoutBytes.find("Overflow in module"), std::string::npos);
  EXPECT_EQ(platform.stdoutBytes.find("Type mismatch"), std::string::npos);
}

TEST_F(FrameTest, No87ChoosesTheSoftwareEngineAndShowsItsText) {
  // Any set value selects the software engine, even an empty or blank one. Leading blanks are
  // dropped, and what remains is shown with a line end before the body's "!". With the variable
  // unset the expected engine depends on the machine running the test.
  struct Case {
    const char* value;  // null: not set
    std::string shown;
    bool software;
  };
  // clang-format off
  const Case cases[] = {
      {nullptr, "", !hardwareArithmeticAvailable()},
      {"", "", true},
      {"   ", "", true},
      {"Coprocessor off", "Coprocessor off\r\n", true},
      {"  indented", "indented\r\n", true},
  };
  // clang-format on
  for (const Case& c : cases) {
    platform = MemoryPlatform{};
    redirectOutput();
    if (c.value != nullptr) platform.environment["NO87"] = c.value;
    // Present in every case; if names were matched without regard to case, this text would show up
    // in the unset case.
    platform.environment["no87"] = "the name is case-sensitive";
    static bool software;
    run([] {
      software = selectedArithmeticEngine() == ArithmeticEngine::Software;
      writeChar('!');
    });
    EXPECT_EQ(platform.stdoutBytes, c.shown + "!") << (c.value ? c.value : "(unset)");
    EXPECT_EQ(software, c.software) << (c.value ? c.value : "(unset)");
  }
}

// The whole output is compared, so these forms must carry no module name, address or closing line
// end. Out of memory gives the same text and exit code 0 whether raised by its message number or
// its error number.
TEST_F(FrameTest, FatalStartUpForms) {
  struct Case {
    uint16_t number;
    std::string text;
    int exitCode;
  };
  // clang-format off
  const Case cases[] = {
      {message::kOutOfMemory, "Out of memory", 0},
      {error::kOutOfMemory, "Out of memory", 0},
      {0x9A04, "\r\nrun-time error R6004\r\n- DOS 2.10 or later required", 255},
  };
  // clang-format on
  for (const Case& c : cases) {
    platform = MemoryPlatform{};
    redirectOutput();
    static uint16_t number;
    number = c.number;
    const int code = run([] {
      frame.running = false;  // as if still starting
      raiseRuntimeError(number);
    });
    EXPECT_EQ(code, c.exitCode);
    EXPECT_EQ(platform.stdoutBytes, c.text);
  }
}

// The lookup, whatever texts the table holds: every number the frame and
// the statements use by name has a text, error 62 has none (it is shown as
// "Unprintable error"), numbers between entries have none, and a number
// finds its own entry, not a neighbour's.
TEST(MessageTable, LooksUpByExactNumber) {
  const uint16_t named[] = {message::kUnprintableError,
                            message::kRedoFromStart,
                            message::kHitAnyKey,
                            message::kIn,
                            message::kModule,
                            message::kAtAddress,
                            message::kBreak,
                            message::kOutOfMemory,
                            message::kRunTimeErrorPrefix,
                            messageNumberOf(error::kOverflow),
                            messageNumberOf(error::kOutOfMemory),
                            messageNumberOf(error::kTypeMismatch)};
  for (uint16_t number : named) EXPECT_NE(lookupMessage(number), nullptr) << std::hex << number;
  EXPECT_EQ(lookupMessage(messageNumberOf(error::kInputPastEnd)), nullptr);
  for (uint16_t number : std::initializer_list<uint16_t>{0x0000, 0x1001, 0x103E, 0x8002, 0xFFFF})
    EXPECT_EQ(lookupMessage(number), nullptr) << number;
  // Neighbours with texts of their own: each number gives its own.
  for (uint16_t number : {message::kIn, message::kModule, message::kAtAddress}) {
    // Must stop the test on failure: EXPECT_STRNE treats a null pointer as different from any
    // text, so a missing neighbour would otherwise pass the next check.
    ASSERT_NE(lookupMessage(number + 1), nullptr);
    EXPECT_STRNE(lookupMessage(number), lookupMessage(number + 1)) << std::hex << number;
  }
}

}  // namespace
}  // namespace rangsum::testing
