// Random key streams into the line editor, on the in-memory platform.
//
// Input layout: byte 0 chooses the redirection of both streams, the screen
// width and the starting row; byte 1 the length of the prompt written before
// each entry; the rest are keys. With standard input redirected the rest is
// standard input as it stands. From the keyboard each byte is one keystroke:
//   00h-7Fh  that character code (00h and 03h become letters: see FEh, FFh)
//   80h-BFh  a non-character key: a scan code from kScanCodes
//   C0h-DFh  that character code (upper half of the character set)
//   E0h-EFh  the next (low nibble + 1) keystrokes are typed ahead in one burst
//   F0h-FDh  a cursor-block key of an enhanced keyboard (character E0h)
//   FEh      Ctrl-C          FFh  Ctrl-Break
//
// Before every keystroke the editor takes while an entry is open, the
// platform checks: lineLength <= 255, linePosition <= lineLength, the NUL end
// mark, at most 16 pending keys, and, unless both streams are redirected, that
// the screen cells of the entry hold the LineBuffer's text and the cursor
// stands on the cell of linePosition; with both redirected the print area
// stays blank.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "frame/frame.h"
#include "input/line_entry.h"
#include "output/console.h"
#include "testing/forwarding_platform.h"
#include "testing/memory_platform.h"
#include "testing/routine_harness.h"

namespace rangsum {
namespace {

// clang-format off
constexpr uint8_t kScanCodes[] = {
    0x3B, 0x44, 0x85, 0x86,  // F1, F10, F11, F12
    0x73, 0x74, 0x75, 0x77,  // Ctrl-Left, Ctrl-Right, Ctrl-End, Ctrl-Home
    0x47, 0x4F, 0x52, 0x53,  // Home, End, Ins, Del
    0x4B, 0x4D, 0x48, 0x50,  // Left, Right, Up, Down
    0x76, 0x4B, 0x4D, 0x53,  // Ctrl-PgDn, and the cursor keys once more
    0x01, 0x2D, 0x1E, 0x0F,  // keys without a use (Esc's scan code, Alt-X, Alt-A, Shift-Tab)
};
// clang-format on

void fail(const char* what) {
  std::fprintf(stderr, "line entry invariant broken: %s (length %u, position %u, cursor %u:%u)\n", what,
               lineBuffer.lineLength, lineBuffer.linePosition, console.cursorRow, console.cursorColumn);
  std::abort();
}

// Forwards everything to a MemoryPlatform and checks the editor before each
// keystroke it takes.
class CheckingPlatform final : public ForwardingPlatform {
 public:
  void scrollUp(uint8_t top, uint8_t bottom, uint8_t fillAttribute) override {
    inner.scrollUp(top, bottom, fillAttribute);
    // The entry's first cell moves up with the rows; the scroll that the first
    // screen operation owes to a cursor found on the last row moves only what
    // was there before.
    if (skipFirstScroll_) {
      skipFirstScroll_ = false;
    } else if (startKnown_ && startRow_ >= top && startRow_ <= bottom) {
      --startRow_;
    }
  }
  Keystroke readKey() override {
    if (inEntry_) check();
    return inner.readKey();
  }
  void beginLineEntry() override {
    inEntry_ = true;
    startKnown_ = false;
  }
  void endLineEntry() override { inEntry_ = false; }
  int readStdinByte() override {
    if (inEntry_) check();
    return inner.readStdinByte();
  }

 private:
  void check() {
    const LineBuffer& line = lineBuffer;
    if (line.lineLength > kMaxLineLength) fail("lineLength above 255");
    if (line.linePosition > line.lineLength) fail("linePosition behind the end");
    if (line.text[line.lineLength] != 0) fail("no NUL end mark");
    if (line.pendingCount > sizeof line.pendingKeys) fail("more than 16 pending keys");
    const int width = console.screenWidth;
    if (console.stdinRedirected && console.stdoutRedirected) {
      // Ctrl-T still draws the key-label row: only the print area must stay blank.
      for (int row = 1; row <= console.printAreaBottom; ++row) {
        for (int column = 1; column <= inner.page.columns(); ++column) {
          if (inner.page.cell(row, column).character != ' ') fail("screen written with both streams redirected");
        }
      }
      return;
    }
    if (!startKnown_) {
      // The first keystroke of an entry: the cursor stands on its first cell.
      if (line.lineLength != 0 || line.linePosition != 0) fail("entry not empty at its first keystroke");
      startKnown_ = true;
      startRow_ = console.cursorRow;
      startColumn_ = console.cursorColumn;
      skipFirstScroll_ = !console.screenInUse && console.pendingScroll;
    }
    if (console.cursorColumn > width) fail("wrap not settled while waiting for a key");
    const int cursorIndex = (console.cursorRow - startRow_) * width + (console.cursorColumn - startColumn_);
    if (cursorIndex != line.linePosition) fail("cursor not on the cell of linePosition");
    int row = startRow_;
    int column = startColumn_;
    for (unsigned k = 0; k < line.lineLength; ++k) {
      if (row < 1 || row > inner.page.rows()) fail("entry outside the screen");
      if (inner.page.cell(row, column).character != line.text[k]) fail("screen cell differs from the line");
      if (++column > width) {
        column = 1;
        ++row;
      }
    }
  }

  bool inEntry_ = false;
  bool startKnown_ = false;
  bool skipFirstScroll_ = false;
  int startRow_ = 0;
  int startColumn_ = 0;
};

uint8_t promptLength = 0;

void writePrompt() {
  for (int i = 0; i < promptLength; ++i) writeChar('p');
}

// Entries one after the other, each ended like the input statement ends it,
// until the keys run out (the platform ends the run) or the break key or the
// end of standard input ends the program.
void entries() {
  for (;;) {
    writePrompt();
    uint16_t length = 0;
    const uint8_t* text = readLine(length);
    if (length > kMaxLineLength || text[length] != 0) fail("returned line");
    newLine();
    if (console.stdoutRedirected && !console.stdinRedirected) writeCharToScreen(13);
  }
}

void scriptKeys(MemoryPlatform& platform, const uint8_t* data, size_t size) {
  std::vector<Keystroke> burst;
  size_t burstLeft = 0;
  auto add = [&](Keystroke key) {
    if (burstLeft > 0) {
      burst.push_back(key);
      if (--burstLeft == 0) {
        platform.typeAhead(burst);
        burst.clear();
      }
    } else {
      platform.pressKey(key.character, key.scanCode);
    }
  };
  for (size_t i = 0; i < size; ++i) {
    uint8_t b = data[i];
    if (b < 0x80) {
      add(Keystroke{static_cast<uint8_t>(b == 0 ? 'a' : b == 3 ? 'c' : b), 0});
    } else if (b < 0xC0) {
      add(Keystroke{0, kScanCodes[(b - 0x80) % sizeof kScanCodes]});
    } else if (b < 0xE0) {
      add(Keystroke{b, 0});
    } else if (b < 0xF0) {
      if (burstLeft == 0) burstLeft = (b & 0x0F) + 1u;
    } else if (b < 0xFE) {
      add(Keystroke{0xE0, kScanCodes[(b - 0xF0) + 4]});
    } else if (b == 0xFE) {
      add(Keystroke{3, 0});
    } else {
      add(Keystroke{0, 0});
    }
  }
  if (!burst.empty()) platform.typeAhead(burst);
}

}  // namespace
}  // namespace rangsum

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace rangsum;
  if (size < 2) return 0;
  auto platform = std::make_unique<CheckingPlatform>();
  MemoryPlatform& memory = platform->inner;
  const uint8_t setup = data[0];
  memory.stdinIsConsole = (setup & 0x01) == 0;
  memory.stdoutIsConsole = (setup & 0x02) == 0;
  memory.display.columns = (setup & 0x04) != 0 ? 40 : 80;
  memory.page.reset(memory.display.columns, 25);
  memory.display.cursorRow = static_cast<uint8_t>(1 + (setup >> 3) % 25);
  promptLength = static_cast<uint8_t>(data[1] % 100);
  if (memory.stdinIsConsole) {
    scriptKeys(memory, data + 2, size - 2);
  } else {
    memory.stdinBytes.assign(reinterpret_cast<const char*>(data + 2), size - 2);
  }
  testing::runRoutine(*platform, &entries);
  return 0;
}
