// The whole program on the in-memory platform with arbitrary input: random
// standard-input bytes, or a random stream of keystrokes at the keyboard,
// under every combination of redirected streams, screen geometries and both
// arithmetic engines. A run is stopped once it has written a bounded amount of
// output (a count may never end), or when the keystrokes run out while the
// program waits for one.
//
// Every other run must end in one of the four ways the program knows, with
// the exit code and the last output of that way:
//   the total line                      exit 0
//   "*Break*"                           exit 0
//   the error line of "Overflow"        exit 255
//   the error line of error 62          exit 255 (standard input only; the
//                                       platform told, for standard error)
// and nothing may reach standard output while it is the console.
//
// Input layout: byte 0 holds the flags, byte 1 places the cursor found at
// start-up, the rest is the input. In keyboard mode byte FEh escapes: FEh 00h
// starts a new burst of keys (the user pauses), FEh 01h s is the non-character
// key with scan code s, FEh 02h c s is the raw keystroke (c, s), FEh with any
// other byte is Ctrl-Break. Every other byte is a character key.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "frame/frame.h"
#include "main/main_routine.h"
#include "output/console.h"
#include "testing/forwarding_platform.h"
#include "testing/memory_platform.h"
#include "testing/prompts.h"
#include "testing/routine_harness.h"
#include "testing/run_endings.h"

namespace rangsum {
namespace {

// Flag bits of byte 0.
constexpr uint8_t kKeyboardInput = 0x01;  // keystrokes; else standard-input bytes
constexpr uint8_t kStdoutRedirected = 0x02;
constexpr uint8_t kSoftwareArithmetic = 0x04;  // NO87 set, with a text to show
constexpr uint8_t kGeometryShift = 3;          // two bits: 80x25, 40x25, 80x43, 80x50
constexpr uint8_t kGraphicsMode = 0x20;        // the display is found in a graphics mode

constexpr uint8_t kEscape = 0xFE;
constexpr size_t kOutputLimit = 1 << 16;  // bytes of standard output, or screen cells

// Exit codes of runs the harness stopped.
constexpr int kStoppedByLimit = -1;
constexpr int kKeysRanOut = -2;

[[noreturn]] void fail(const char* what) {
  (void)what;  // visible in the debugger and in the crash's stack
  std::abort();
}

// The in-memory platform with a bound on everything the program writes. It
// forwards to a MemoryPlatform and keeps standard output itself, so that the
// bound holds for the screen as well as for a redirected output.
class BoundedPlatform final : public ForwardingPlatform {
 public:
  std::string stdoutBytes;
  size_t cellsWritten = 0;
  int exitCode = 0;

  void putCell(uint8_t row, uint8_t column, uint8_t character, uint8_t attribute) override {
    count(1);
    inner.putCell(row, column, character, attribute);
  }
  void putRun(uint8_t row, uint8_t column, const uint8_t* text, uint16_t length, uint8_t attribute) override {
    count(length);
    inner.putRun(row, column, text, length, attribute);
  }
  void scrollUp(uint8_t top, uint8_t bottom, uint8_t fillAttribute) override {
    count(1);
    inner.scrollUp(top, bottom, fillAttribute);
  }
  void blankRect(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right, uint8_t attribute) override {
    count(1);
    inner.blankRect(top, left, bottom, right, attribute);
  }
  Keystroke readKey() override {
    try {
      return inner.readKey();
    } catch (const ProgramExit& exit) {
      exitProcess(exit.code);
    }
  }
  void pause(unsigned milliseconds) override { inner.pause(milliseconds); }
  int readStdinByte() override { return inner.readStdinByte(); }
  [[noreturn]] void exitProcess(int code) override {
    exitCode = code;
    throw ProgramExit{code};
  }

  void writeStdout(const uint8_t* bytes, size_t length) override {
    stdoutBytes.append(reinterpret_cast<const char*>(bytes), length);
    if (stdoutBytes.size() > kOutputLimit) stop();
  }

 private:
  void count(size_t cells) {
    cellsWritten += cells;
    if (cellsWritten > kOutputLimit) stop();
  }
  [[noreturn]] void stop() {
    exitCode = kStoppedByLimit;
    throw ProgramExit{kStoppedByLimit};
  }
};

// The keystrokes of keyboard mode, in bursts.
void typeKeys(MemoryPlatform& mp, const uint8_t* data, size_t size) {
  std::vector<Keystroke> burst;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] != kEscape) {
      burst.push_back(Keystroke{data[i], 0});
      continue;
    }
    const uint8_t kind = i + 1 < size ? data[++i] : 0xFF;
    if (kind == 0x00) {
      mp.typeAhead(burst);
      burst.clear();
    } else if (kind == 0x01 && i + 1 < size) {
      burst.push_back(Keystroke{0, data[++i]});
    } else if (kind == 0x02 && i + 2 < size) {
      burst.push_back(Keystroke{data[i + 1], data[i + 2]});
      i += 2;
    } else {
      burst.push_back(Keystroke{0, 0});
    }
  }
  if (!burst.empty()) mp.typeAhead(burst);
}

// The ending the frame reports, in the terms of the run-ending check.
testing::Ending endingReported() {
  // clang-format off
  switch (frame.errorCode) {
    case 0:
      return testing::Ending::Total;
    case message::kBreak:
      return testing::Ending::Break;
    case message::kErrorBase + error::kOverflow:
      return testing::Ending::Overflow;
    case message::kErrorBase + error::kInputPastEnd:
      return testing::Ending::InputEnded;
    default:
      return testing::Ending::Unknown;
  }
  // clang-format on
}

void checkEnding(const BoundedPlatform& bp, bool keyboard, bool stdoutRedirected, bool textPageKept) {
  using testing::Ending;
  const std::string& out = bp.stdoutBytes;
  if (!stdoutRedirected && !out.empty()) fail("bytes reached standard output while it is the console");
  if (bp.exitCode == kStoppedByLimit) return;
  if (bp.exitCode == kKeysRanOut) {
    if (!keyboard) fail("keyboard read while standard input is redirected");
    return;
  }
  const Ending ending = endingReported();
  if (ending == Ending::Unknown) fail("the run ended in a way the program does not know");
  if (ending == Ending::InputEnded && keyboard) fail("error 62 with keyboard input");
  if (bp.inner.stdinEndedNotes != (ending == Ending::InputEnded ? 1 : 0))
    fail("end of input in an entry not noted exactly once");
  if (bp.exitCode != testing::exitCodeOf(ending)) fail("the exit code does not go with the ending");
  if (stdoutRedirected && testing::endingOf(out) != ending) fail("the output does not end as the run did");
  if (ending == Ending::Total && !stdoutRedirected && textPageKept) {
    // The total line is the row above the final output position.
    const int row = console.cursorRow - 1;
    if (row < 1 || bp.inner.row(row).compare(0, testing::kTotalLabel.size(), testing::kTotalLabel) != 0)
      fail("total line missing on screen");
  }
}

}  // namespace
}  // namespace rangsum

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace rangsum;
  if (size < 2) return 0;
  const uint8_t flags = data[0];
  const bool keyboard = (flags & kKeyboardInput) != 0;
  const bool stdoutRedirected = (flags & kStdoutRedirected) != 0;

  static constexpr uint8_t kGeometries[4][2] = {{80, 25}, {40, 25}, {80, 43}, {80, 50}};
  const uint8_t* geometry = kGeometries[(flags >> kGeometryShift) & 3];

  // Large members (two text pages, two output buffers): kept off the stack.
  auto* bp = new BoundedPlatform;
  MemoryPlatform& mp = bp->inner;
  mp.display.columns = geometry[0];
  mp.display.rows = geometry[1];
  mp.display.textMode = (flags & kGraphicsMode) == 0;
  mp.display.cursorRow = static_cast<uint8_t>(1 + data[1] % geometry[1]);
  mp.display.cursorColumn = static_cast<uint8_t>(1 + (data[1] * 7u) % geometry[0]);
  mp.page.reset(geometry[0], geometry[1]);
  mp.stdoutIsConsole = !stdoutRedirected;
  if ((flags & kSoftwareArithmetic) != 0) mp.environment["NO87"] = " soft";
  if (keyboard) {
    typeKeys(mp, data + 2, size - 2);
  } else {
    mp.stdinIsConsole = false;
    mp.stdinBytes.assign(reinterpret_cast<const char*>(data + 2), size - 2);
  }

  testing::runRoutine(*bp, mainRoutine);
  // A display found in a graphics mode is switched back at the end, which
  // blanks the in-memory page.
  checkEnding(*bp, keyboard, stdoutRedirected, mp.display.textMode);
  if (stdoutRedirected && (flags & kSoftwareArithmetic) != 0 && bp->stdoutBytes.compare(0, 6, "soft\r\n") != 0) {
    fail("NO87 text not first on standard output");
  }
  delete bp;
  return 0;
}
