// Keyboard line entry.
//
// The editor keeps the screen in step with the LineBuffer without ever
// storing the cell where the entry began: character k of the line stands k
// cells after that cell, and the cursor stands on the cell of linePosition.
// It changes the screen only by writing characters (which move the output
// position right and wrap at the edge) and by stepping the output position
// left one cell at a time, without writing.
//
// Keys come from the keyboard as character codes or PC scan codes; with a
// redirected standard input they come as bytes from it and go one at a time
// through the same control-character table as typed characters. The bytes
// of a regular file are taken from the platform's block a run at a time
// (StdinTaker), so that a long entry costs no call on the platform per byte.
#include "input/line_entry.h"

#include <cstring>

#include "frame/frame.h"
#include "interface/keystroke.h"
#include "output/console.h"

namespace rangsum {

LineBuffer lineBuffer;

namespace {

// --- Tables -------------------------------------------------------------------

// EditCommand codes. The codes that act are in kCommandTable; the function
// keys (20h to 2Bh) do nothing, and every other code sounds the bell.
namespace command {
inline constexpr uint8_t kWordLeft = 0x02;
inline constexpr uint8_t kBreakKey = 0x03;
inline constexpr uint8_t kEraseToEnd = 0x05;
inline constexpr uint8_t kWordRight = 0x06;
inline constexpr uint8_t kDeleteLeft = 0x08;
inline constexpr uint8_t kTabToStop = 0x09;
inline constexpr uint8_t kIgnoredKey = 0x0A;
inline constexpr uint8_t kLineStart = 0x0B;
inline constexpr uint8_t kEnterKey = 0x0D;
inline constexpr uint8_t kLineEnd = 0x0E;
inline constexpr uint8_t kToggleInsert = 0x12;
inline constexpr uint8_t kToggleKeyLabels = 0x14;
inline constexpr uint8_t kEraseLine = 0x15;
inline constexpr uint8_t kCursorRight = 0x1C;
inline constexpr uint8_t kCursorLeft = 0x1D;
inline constexpr uint8_t kDeleteUnder = 0x7F;
inline constexpr uint8_t kNullByte = 0x10;          // byte 00h of redirected input: bell
inline constexpr uint8_t kOtherKey = 0x80;          // a non-character key without a use: bell
inline constexpr uint8_t kFirstFunctionKey = 0x20;  // F1, F2 is 21h, ...
inline constexpr uint8_t kLastFunctionKey = 0x2B;   // F12
// Codes of keys that only sound the bell.
inline constexpr uint8_t kCtrlG = 0x07;
inline constexpr uint8_t kCtrlL = 0x0C;  // also Ctrl-Home
inline constexpr uint8_t kCtrlPgDn = 0x1A;
inline constexpr uint8_t kCursorUp = 0x1E;
inline constexpr uint8_t kCursorDown = 0x1F;
}  // namespace command

// What a character code from 00h to 1Fh becomes: an EditCommand code, or
// kStaysCharacter. Codes 20h to FFh are always characters.
inline constexpr int16_t kStaysCharacter = -1;
// clang-format off
inline constexpr int16_t kControlCharacterTable[32] = {
    command::kNullByte,  // 00h: only redirected input delivers it
    kStaysCharacter,     // 01h
    command::kWordLeft,         // 02h Ctrl-B
    command::kBreakKey,         // 03h Ctrl-C
    kStaysCharacter,            // 04h
    command::kEraseToEnd,       // 05h Ctrl-E
    command::kWordRight,        // 06h Ctrl-F
    command::kCtrlG,            // 07h: bell
    command::kDeleteLeft,       // 08h Backspace
    command::kTabToStop,        // 09h Tab
    command::kIgnoredKey,       // 0Ah line feed
    command::kLineStart,        // 0Bh Ctrl-K
    command::kCtrlL,            // 0Ch: bell
    command::kEnterKey,         // 0Dh Enter
    command::kLineEnd,          // 0Eh Ctrl-N
    kStaysCharacter, kStaysCharacter, kStaysCharacter,  // 0Fh, 10h, 11h
    command::kToggleInsert,     // 12h Ctrl-R
    kStaysCharacter,            // 13h (Ctrl-S)
    command::kToggleKeyLabels,  // 14h Ctrl-T
    command::kEraseLine,        // 15h Ctrl-U
    kStaysCharacter, kStaysCharacter, kStaysCharacter, kStaysCharacter,
    kStaysCharacter,            // 16h to 1Ah
    command::kEraseLine,        // 1Bh Esc
    command::kCursorRight,      // 1Ch Ctrl-\ (the PC's Right)
    command::kCursorLeft,       // 1Dh Ctrl-] (the PC's Left)
    command::kCursorUp,         // 1Eh: bell
    command::kCursorDown,       // 1Fh: bell
};
// clang-format on

// Non-character keys by PC scan code. Any scan code not listed gives 80h.
struct ScanCodeEntry {
  uint8_t scanCode;
  uint8_t command;
};
// clang-format off
inline constexpr ScanCodeEntry kScanCodeTable[] = {
    {scan::kF1 + 0, command::kFirstFunctionKey + 0}, {scan::kF1 + 1, command::kFirstFunctionKey + 1},
    {scan::kF1 + 2, command::kFirstFunctionKey + 2}, {scan::kF1 + 3, command::kFirstFunctionKey + 3},
    {scan::kF1 + 4, command::kFirstFunctionKey + 4}, {scan::kF1 + 5, command::kFirstFunctionKey + 5},
    {scan::kF1 + 6, command::kFirstFunctionKey + 6}, {scan::kF1 + 7, command::kFirstFunctionKey + 7},
    {scan::kF1 + 8, command::kFirstFunctionKey + 8}, {scan::kF1 + 9, command::kFirstFunctionKey + 9},
    {scan::kF11, command::kFirstFunctionKey + 10},   {scan::kF12, command::kLastFunctionKey},
    {scan::kCtrlLeft, command::kWordLeft},
    {scan::kCtrlEnd, command::kEraseToEnd},
    {scan::kCtrlRight, command::kWordRight},
    {scan::kHome, command::kLineStart},
    {scan::kCtrlHome, command::kCtrlL},      // bell
    {scan::kEnd, command::kLineEnd},
    {scan::kInsert, command::kToggleInsert},
    {scan::kCtrlPageDown, command::kCtrlPgDn},  // bell
    {scan::kRight, command::kCursorRight},
    {scan::kLeft, command::kCursorLeft},
    {scan::kUp, command::kCursorUp},      // bell
    {scan::kDown, command::kCursorDown},  // bell
    {scan::kDelete, command::kDeleteUnder},
};
// clang-format on

constexpr uint8_t commandForScanCode(uint8_t scanCode) {
  for (const ScanCodeEntry& entry : kScanCodeTable) {
    if (entry.scanCode == scanCode) return entry.command;
  }
  return command::kOtherKey;
}

static_assert(commandForScanCode(scan::kRight) == command::kCursorRight);
static_assert(commandForScanCode(scan::kEscape) == command::kOtherKey);
static_assert(kControlCharacterTable[0x1B] == command::kEraseLine);
static_assert(kControlCharacterTable[0x1F] == command::kCursorDown);

// Word characters for the word movements: letters and digits.
constexpr bool isWordCharacter(uint8_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// A keystroke as the editor sees it: a character, or an EditCommand.
struct EditKey {
  bool isCommand;
  uint8_t code;
};

// --- Screen bookkeeping ---------------------------------------------------------

bool bothRedirected() { return console.stdinRedirected && console.stdoutRedirected; }

// Steps the output position left one cell without writing; from column 1 to
// the last column of the row above.
void stepLeft() {
  if (bothRedirected()) return;
  uint8_t row = console.cursorRow;
  uint8_t column = console.cursorColumn;
  if (column > 1) {
    --column;
  } else if (row > 1) {
    --row;
    column = console.screenWidth;
  }
  setScreenPosition(row, column);
}

void stepLeft(unsigned times) {
  for (unsigned i = 0; i < times; ++i) stepLeft();
}

// After the last column of a row has been written the move to the next row
// is still pending; writing the cell under the cursor again and stepping back
// carries it out, so the cursor shows at the start of the next row at once
// (scrolling the print area on its bottom row). Screen only.
void settleWrap() {
  if (bothRedirected()) return;
  if (console.cursorColumn != console.screenWidth + 1) return;
  const LineBuffer& line = lineBuffer;
  uint8_t under = line.linePosition == line.lineLength ? ' ' : line.text[line.linePosition];
  writeCharToScreen(under);
  stepLeft();
}

// Echo of one character of the entry. While the entry is edited it goes to
// the screen only; once it is done, to the console output, and also onto the
// screen cells where it is already shown when only standard output is
// redirected.
void echo(uint8_t c) {
  if (!lineBuffer.entryDone) {
    if (!bothRedirected()) writeCharToScreen(c);
    return;
  }
  writeChar(c);
  if (console.stdoutRedirected && !console.stdinRedirected) writeCharToScreen(c);
}

// Brings the screen up to date after a change of the line or of linePosition.
// start: first index that may have changed; oldPosition: linePosition before
// the change (where the cursor stands); oldLength: lineLength before it.
void redraw(uint16_t start, uint16_t oldPosition, uint16_t oldLength) {
  const LineBuffer& line = lineBuffer;
  stepLeft(oldPosition - start);
  for (uint16_t i = start; i < line.lineLength; ++i) echo(line.text[i]);
  if (oldLength > line.lineLength) {
    unsigned wiped = oldLength - line.lineLength;
    for (unsigned i = 0; i < wiped; ++i) echo(' ');
    stepLeft(wiped);
  }
  unsigned back = line.lineLength - line.linePosition;
  stepLeft(back);
  if (back == 0) settleWrap();
}

// --- Changing the line -------------------------------------------------------------

// Puts n characters (1 to 16) into the line at linePosition, inserted or
// written over by insertMode, all or none: a batch that would make the line
// longer than 255 characters is refused with the bell and changes nothing.
void putIntoLine(const uint8_t* characters, uint16_t n) {
  if (n == 0) return;
  LineBuffer& line = lineBuffer;
  uint16_t oldPosition = line.linePosition;
  uint16_t oldLength = line.lineLength;
  if (line.insertMode) {
    if (oldLength + n > kMaxLineLength) {
      consoleBell();
      return;
    }
    std::memmove(line.text + oldPosition + n, line.text + oldPosition, oldLength - oldPosition);
    std::memcpy(line.text + oldPosition, characters, n);
    line.lineLength = oldLength + n;
  } else {
    int growth = n - (oldLength - oldPosition);
    if (growth > 0 && oldLength + growth > kMaxLineLength) {
      consoleBell();
      return;
    }
    std::memcpy(line.text + oldPosition, characters, n);
    if (growth > 0) line.lineLength = static_cast<uint16_t>(oldLength + growth);
  }
  line.text[line.lineLength] = 0;
  // Only a batch that was taken moves the cursor: a refused one leaves the
  // line and the screen as they were.
  line.linePosition = oldPosition + n;
  redraw(oldPosition, oldPosition, oldLength);
}

// The typed-ahead characters go into the line as one batch; pendingKeys is
// empty afterwards, whether they were taken or refused.
void putPendingKeys() {
  LineBuffer& line = lineBuffer;
  uint8_t count = line.pendingCount;
  line.pendingCount = 0;
  putIntoLine(line.pendingKeys, count);
}

void deleteAt(uint16_t index) {
  LineBuffer& line = lineBuffer;
  std::memmove(line.text + index, line.text + index + 1, static_cast<size_t>(line.lineLength - index - 1));
  --line.lineLength;
  line.text[line.lineLength] = 0;
}

void moveToLineStart() {
  LineBuffer& line = lineBuffer;
  uint16_t oldPosition = line.linePosition;
  line.linePosition = 0;
  redraw(oldPosition, oldPosition, line.lineLength);
}

void moveToLineEnd() {
  LineBuffer& line = lineBuffer;
  uint16_t oldPosition = line.linePosition;
  line.linePosition = line.lineLength;
  redraw(oldPosition, oldPosition, line.lineLength);
}

// Backspace: the character in front of the cursor goes; at the line start
// the one under it.
void deleteLeft() {
  LineBuffer& line = lineBuffer;
  if (line.lineLength == 0) return;
  uint16_t oldPosition = line.linePosition;
  uint16_t oldLength = line.lineLength;
  if (line.linePosition > 0) --line.linePosition;
  deleteAt(line.linePosition);
  redraw(line.linePosition, oldPosition, oldLength);
}

void deleteUnder() {
  LineBuffer& line = lineBuffer;
  if (line.linePosition == line.lineLength) return;
  uint16_t oldLength = line.lineLength;
  deleteAt(line.linePosition);
  redraw(line.linePosition, line.linePosition, oldLength);
}

void eraseToEnd() {
  LineBuffer& line = lineBuffer;
  uint16_t oldLength = line.lineLength;
  line.lineLength = line.linePosition;
  line.text[line.lineLength] = 0;
  redraw(line.linePosition, line.linePosition, oldLength);
}

void eraseLine() {
  LineBuffer& line = lineBuffer;
  uint16_t oldPosition = line.linePosition;
  uint16_t oldLength = line.lineLength;
  line.lineLength = 0;
  line.linePosition = 0;
  line.text[0] = 0;
  redraw(0, oldPosition, oldLength);
}

// Blanks up to the next tab stop (every 8 columns of the line), as one batch.
void tabToStop() { putIntoLine(kBlanks, static_cast<uint16_t>(kTabStop - lineBuffer.linePosition % kTabStop)); }

void cursorLeft() {
  LineBuffer& line = lineBuffer;
  if (line.linePosition == 0) return;
  stepLeft();
  --line.linePosition;
}

void cursorRight() {
  LineBuffer& line = lineBuffer;
  if (line.linePosition == line.lineLength) {
    // At the end Right is a space bar: the blank goes into the line at once.
    line.pendingKeys[line.pendingCount++] = ' ';
    putPendingKeys();
    return;
  }
  echo(line.text[line.linePosition]);  // moves right over the cell, same character
  ++line.linePosition;
  settleWrap();
}

void wordLeft() {
  const LineBuffer& line = lineBuffer;
  uint16_t target = line.linePosition;
  while (target > 0 && !isWordCharacter(line.text[target - 1])) --target;
  while (target > 0 && isWordCharacter(line.text[target - 1])) --target;
  while (line.linePosition > target) cursorLeft();
}

void wordRight() {
  const LineBuffer& line = lineBuffer;
  uint16_t target = line.linePosition;
  while (target < line.lineLength && isWordCharacter(line.text[target])) ++target;
  while (target < line.lineLength && !isWordCharacter(line.text[target])) ++target;
  while (line.linePosition < target) cursorRight();
}

// Leaves the entry for good (break key, end of redirected input): the cursor
// goes behind the last character, then the platform gets its keys back.
void abandonEntry() {
  lineBuffer.entryDone = true;
  moveToLineEnd();
  if (!bothRedirected()) hideCursor();
  platform().endLineEntry();
}

// Enter: the entry is done. With standard output redirected the whole entry
// is echoed once more from its first cell, so that the output receives it
// exactly once; otherwise the rest behind the cursor is echoed to the screen.
// The output position is put back afterwards.
void enterKey() {
  LineBuffer& line = lineBuffer;
  line.entryDone = true;
  uint8_t row = console.cursorRow;
  uint8_t column = console.cursorColumn;
  if (console.stdoutRedirected) {
    stepLeft(line.linePosition);
    line.linePosition = line.lineLength;
    redraw(0, 0, line.lineLength);
  } else {
    moveToLineEnd();
  }
  if (!bothRedirected()) setScreenPosition(row, column);
}

void toggleInsert() { lineBuffer.insertMode = !lineBuffer.insertMode; }

void toggleKeyLabels() {
  console.keyLabelsShown = !console.keyLabelsShown;
  refreshKeyLine();
}

void ignoreKey() {}

[[noreturn]] void breakKey() {
  abandonEntry();
  breakExit();
}

// The commands that act: each code's action, and whether it switches
// insertMode off before it acts.
struct CommandEntry {
  uint8_t code;
  bool switchesInsertOff;
  void (*act)();
};
// clang-format off
constexpr CommandEntry kCommandTable[] = {
    {command::kWordLeft,         true,  wordLeft},
    {command::kBreakKey,         true,  breakKey},
    {command::kEraseToEnd,       true,  eraseToEnd},
    {command::kWordRight,        true,  wordRight},
    {command::kDeleteLeft,       false, deleteLeft},
    {command::kTabToStop,        false, tabToStop},
    {command::kIgnoredKey,       true,  ignoreKey},
    {command::kLineStart,        true,  moveToLineStart},
    {command::kEnterKey,         true,  enterKey},
    {command::kLineEnd,          true,  moveToLineEnd},
    {command::kToggleInsert,     false, toggleInsert},
    {command::kToggleKeyLabels,  false, toggleKeyLabels},
    {command::kEraseLine,        true,  eraseLine},
    {command::kCursorRight,      true,  cursorRight},
    {command::kCursorLeft,       true,  cursorLeft},
    {command::kDeleteUnder,      false, deleteUnder},
};
// clang-format on

constexpr const CommandEntry* findCommand(uint8_t code) {
  for (const CommandEntry& entry : kCommandTable)
    if (entry.code == code) return &entry;
  return nullptr;
}

static_assert(findCommand(command::kIgnoredKey)->switchesInsertOff &&
              !findCommand(command::kTabToStop)->switchesInsertOff);
static_assert(findCommand(command::kCtrlG) == nullptr && findCommand(command::kFirstFunctionKey) == nullptr);

// An EditCommand: its action from the table; a code not there keeps
// insertMode and does nothing (a function key) or sounds the bell.
void carryOut(uint8_t code) {
  if (const CommandEntry* entry = findCommand(code)) {
    if (entry->switchesInsertOff) lineBuffer.insertMode = false;
    entry->act();
  } else if (code < command::kFirstFunctionKey || code > command::kLastFunctionKey) {
    consoleBell();
  }
}

// Redirected standard input as the editor takes it: from the run of bytes
// the platform has there (stdinRun), and through readStdinByte, which
// empties the output and may wait, whenever the run is used up; for a pipe
// every byte goes that way. The bytes taken from a run are handed to the
// platform (handOver) before the editor acts on them, so that the offset
// put back at the end of the entry or by a signal stands behind the last
// byte used, as it does after each readStdinByte. One taker lasts one entry:
// the end of an entry gives the rest of the run back to the file.
class StdinTaker {
 public:
  int next() {
    if (next_ != end_) [[likely]]
      return *next_++;
    return nextRun();
  }
  void handOver() {
    if (next_ == taken_) return;
    platform().takeStdinRun(static_cast<size_t>(next_ - taken_));
    taken_ = next_;
  }

 private:
  int nextRun() {
    handOver();
    const int byte = readStdinByte();
    const StdinRun run = platform().stdinRun();
    taken_ = next_ = run.bytes;
    end_ = run.bytes + run.length;
    return byte;
  }

  const uint8_t* taken_ = nullptr;  // the run's bytes before it are the platform's taken ones
  const uint8_t* next_ = nullptr;
  const uint8_t* end_ = nullptr;
};

// Takes the next keystroke: a byte of redirected standard input, or a key.
EditKey takeKeystroke(StdinTaker& input) {
  const bool showsCursor = !bothRedirected();
  if (showsCursor) showCursor(lineBuffer.insertMode ? CursorShape::Insert : CursorShape::Normal);
  uint8_t character;
  if (console.stdinRedirected) {
    int byte = input.next();
    if (byte < 0) {
      // Input ended inside an entry: what is still pending is dropped.
      lineBuffer.pendingCount = 0;
      abandonEntry();
      raiseRuntimeError(error::kInputPastEnd);
    }
    character = static_cast<uint8_t>(byte);
  } else {
    Keystroke key = readKey();
    // The enhanced keyboard gives its added keys the character E0h or F0h
    // with their scan code.
    bool extendedPrefix = key.character == 0xE0 || key.character == 0xF0;
    if (key == kCtrlBreakKeystroke) {
      if (showsCursor) hideCursor();
      return EditKey{true, command::kBreakKey};  // Ctrl-Break
    }
    if (key.character == 0 || (extendedPrefix && key.scanCode != scan::kNone)) {
      if (showsCursor) hideCursor();
      return EditKey{true, commandForScanCode(key.scanCode)};
    }
    character = key.character;
  }
  if (showsCursor) hideCursor();
  if (character < 0x20 && kControlCharacterTable[character] != kStaysCharacter) {
    return EditKey{true, static_cast<uint8_t>(kControlCharacterTable[character])};
  }
  return EditKey{false, character};
}

}  // namespace

const uint8_t* readLine(uint16_t& length) {
  LineBuffer& line = lineBuffer;
  // Step 1: an empty line in overwrite mode.
  line = LineBuffer{};
  platform().beginLineEntry();
  // Step 2: a prompt that ended in the last column puts the entry on the next row.
  settleWrap();
  // Step 3: the cursor shows only while a key is awaited.
  if (!bothRedirected()) hideCursor();
  // Step 4: keys until the entry is done. Characters typed ahead (and every
  // character of redirected input) collect in pendingKeys and go into the
  // line together with one redraw.
  StdinTaker input;
  while (!line.entryDone) {
    if (!console.stdinRedirected && !platform().keyWaiting()) putPendingKeys();
    EditKey key = takeKeystroke(input);
    if (!key.isCommand) {
      if (line.pendingCount == sizeof line.pendingKeys) {
        input.handOver();
        putPendingKeys();
      }
      line.pendingKeys[line.pendingCount++] = key.code;
      continue;
    }
    input.handOver();
    putPendingKeys();
    carryOut(key.code);
  }
  // Step 5: the cursor is hidden again, as during output.
  if (!bothRedirected()) hideCursor();
  platform().endLineEntry();
  length = line.lineLength;
  return line.text;
}

}  // namespace rangsum
