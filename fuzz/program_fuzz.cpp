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

namespace rangsum {
namespace {

// Flag bits of byte 0.
constexpr uint8_t kKeyboardInput = 0x01;     // keystrokes; else standard-input bytes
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
    flushStdout();
    try {
      return inner.readKey();
    } catch (const ProgramExit& exit) {
      exitProcess(exit.code);
    }
  }
  void pause(unsigned milliseconds) override {
    flushStdout();
    inner.pause(milliseconds);
  }
  int readStdinByte() override {
    flushStdout();
    return inner.readStdinByte();
  }
  [[noreturn]] void exitProcess(int code) override {
    flushStdout();
    exitCode = code;
    throw ProgramExit{code};
  }

 protected:
  void deliverStdout(const uint8_t* bytes, size_t length) override {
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

bool endsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// The last line of a redirected output after an orderly end: the label, a
// printed number (sign position, digits, point, exponent) and one blank.
bool endsWithTotalLine(std::string_view out) {
  if (!endsWith(out, " \r\n")) return false;
  const size_t lineStart = out.rfind("\r\n", out.size() - 3);
  if (lineStart == std::string_view::npos) return false;
  std::string_view line = out.substr(lineStart + 2, out.size() - 3 - lineStart - 2);
  if (line.substr(0, 10) != "TOPLAM   :" || line.size() < 12) return false;
  if (line[10] != ' ' && line[10] != '-') return false;
  for (char c : line.substr(11)) {
    if (std::strchr("0123456789.ED+-", c) == nullptr) return false;
  }
  return true;
}

std::string errorLine(const char* message, const char* offset) {
  return std::string("\r\n") + message + " in module RANGSUM  at address 1F3A:" + offset + "\r\n";
}

void checkEnding(const BoundedPlatform& bp, bool keyboard, bool stdoutRedirected, bool textPageKept) {
  const std::string& out = bp.stdoutBytes;
  if (!stdoutRedirected && !out.empty()) fail("bytes reached standard output while it is the console");
  if (bp.exitCode == kStoppedByLimit) return;
  if (bp.exitCode == kKeysRanOut) {
    if (!keyboard) fail("keyboard read while standard input is redirected");
    return;
  }
  const bool inputEnded = frame.errorCode == message::kErrorBase + error::kInputPastEnd;
  if (bp.inner.stdinEndedNotes != (inputEnded ? 1 : 0)) fail("end of input in an entry not noted exactly once");
  switch (frame.errorCode) {
    case 0: {
      if (bp.exitCode != 0) fail("orderly end with an exit code other than 0");
      if (stdoutRedirected && !endsWithTotalLine(out)) fail("orderly end without the total line last");
      if (!stdoutRedirected && textPageKept) {
        // The total line is the row above the final output position.
        const int row = console.cursorRow - 1;
        if (row < 1 || bp.inner.row(row).compare(0, 10, "TOPLAM   :") != 0) fail("total line missing on screen");
      }
      break;
    }
    case message::kBreak:
      if (bp.exitCode != 0) fail("break with an exit code other than 0");
      if (stdoutRedirected && !endsWith(out, "*Break*")) fail("break without *Break* last");
      break;
    case message::kErrorBase + error::kOverflow:
      if (bp.exitCode != 255) fail("Overflow with an exit code other than 255");
      if (stdoutRedirected && !endsWith(out, errorLine("Overflow", "00B8"))) fail("Overflow error line wrong");
      break;
    case message::kErrorBase + error::kInputPastEnd:
      if (keyboard) fail("error 62 with keyboard input");
      if (bp.exitCode != 255) fail("error 62 with an exit code other than 255");
      if (stdoutRedirected && !endsWith(out, errorLine("Unprintable error", "003B")) &&
          !endsWith(out, errorLine("Unprintable error", "0061"))) {
        fail("error 62 error line wrong");
      }
      break;
    default:
      fail("the run ended in a way the program does not know");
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

  try {
    programStart(*bp, mainRoutine);
  } catch (const ProgramExit&) {
  }
  // A display found in a graphics mode is switched back at the end, which
  // blanks the in-memory page.
  checkEnding(*bp, keyboard, stdoutRedirected, mp.display.textMode);
  if (stdoutRedirected && (flags & kSoftwareArithmetic) != 0 && bp->stdoutBytes.compare(0, 6, "soft\r\n") != 0) {
    fail("NO87 text not first on standard output");
  }
  delete bp;
  return 0;
}
