// What every platform shares (src/platform/shared), over stand-ins for the
// platform's primitives: the block reader of standard input, the rule that
// ends a run, the page chosen for the display found at start.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/shared/display_choice.h"
#include "platform/shared/run_ending.h"
#include "platform/shared/stdin_blocks.h"

namespace rangsum {
namespace {

// A file or a pipe in memory: its bytes, the offset, how many bytes it
// says are waiting, and a failure to give on the next read.
struct FakeSource {
  static inline std::string bytes;
  static inline size_t offset = 0;
  static inline size_t aheadNoted = 0;
  static inline long waiting = 0;
  static inline uint32_t failWith = 0;
  static inline uint32_t putBackFails = 0;
  static inline int reads = 0;
  bool regular = true;

  bool regularFile() { return regular; }
  StdinRead readBlock(uint8_t* into, size_t room) {
    ++reads;
    if (failWith != 0) return StdinRead{-1, failWith};
    const size_t got = std::min(room, bytes.size() - offset);
    std::memcpy(into, bytes.data() + offset, got);
    offset += got;
    return StdinRead{static_cast<long>(got), 0};
  }
  uint32_t putBack(size_t count) {
    if (putBackFails != 0) return putBackFails;
    offset -= count;
    return 0;
  }
  void readAhead(size_t count) { aheadNoted = count; }
  StdinRead readByte(uint8_t* into) { return readBlock(into, 1); }
  long bytesWaiting() { return waiting; }
};

class SharedStdin : public ::testing::Test {
 protected:
  void SetUp() override {
    FakeSource::bytes = "12\r34\r";
    FakeSource::offset = 0;
    FakeSource::aheadNoted = 0;
    FakeSource::waiting = 0;
    FakeSource::failWith = 0;
    FakeSource::putBackFails = 0;
    FakeSource::reads = 0;
  }
};

TEST_F(SharedStdin, AFileIsReadInBlocksAndItsOffsetPutBackBehindTheLastByteTaken) {
  StdinBlocks<FakeSource> input;
  ASSERT_TRUE(input.regular());
  EXPECT_EQ(input.buffered(), -1);  // nothing read yet
  EXPECT_EQ(input.next(), '1');
  EXPECT_EQ(FakeSource::offset, 6u);  // the whole file as one block
  EXPECT_EQ(FakeSource::aheadNoted, 5u);
  EXPECT_EQ(input.buffered(), '2');
  EXPECT_EQ(input.buffered(), '\r');
  EXPECT_EQ(FakeSource::aheadNoted, 3u);  // the signal path would put back as much
  input.restoreOffset();
  EXPECT_EQ(FakeSource::offset, 3u);
  EXPECT_EQ(input.next(), '3');  // the next block starts there
  input.restoreOffset();
  EXPECT_EQ(FakeSource::offset, 4u);
  EXPECT_EQ(FakeSource::reads, 2);
}

// The rest of a block as one run: taking bytes of it is taking them one by
// one, for the read-ahead a signal puts back and for the offset.
TEST_F(SharedStdin, TheRestOfABlockIsTakenAsARun) {
  StdinBlocks<FakeSource> input;
  EXPECT_EQ(input.run().length, 0u);  // nothing read yet
  EXPECT_EQ(input.next(), '1');
  const StdinRun run = input.run();
  ASSERT_EQ(std::string(reinterpret_cast<const char*>(run.bytes), run.length), "2\r34\r");
  input.take(3);
  EXPECT_EQ(FakeSource::aheadNoted, 2u);
  EXPECT_EQ(input.run().length, 2u);
  EXPECT_EQ(input.buffered(), '4');  // the byte behind the bytes taken
  input.restoreOffset();
  EXPECT_EQ(FakeSource::offset, 5u);
  EXPECT_EQ(input.run().length, 0u);  // the block is given back
  EXPECT_EQ(input.next(), '\r');
  input.take(input.run().length);
  EXPECT_EQ(FakeSource::aheadNoted, 0u);
  EXPECT_EQ(input.next(), -1);
}

// A pipe has no run: every byte is one that may wait.
TEST_F(SharedStdin, APipeHasNoRun) {
  StdinBlocks<FakeSource> input{FakeSource{false}};
  FakeSource::waiting = 6;
  ASSERT_TRUE(input.byteReady());
  EXPECT_EQ(input.nextByte(), '1');
  EXPECT_EQ(input.run().length, 0u);
}

TEST_F(SharedStdin, AFailedReadEndsTheInputAndTheFirstIsKept) {
  StdinBlocks<FakeSource> input;
  FakeSource::failWith = 5;
  EXPECT_EQ(input.next(), -1);
  FakeSource::failWith = 9;
  EXPECT_EQ(input.next(), -1);
  EXPECT_EQ(input.firstError(), 5u);
  FakeSource::failWith = 0;
  FakeSource::offset = 6;
  EXPECT_EQ(input.next(), -1);  // the end of the file is no failure
  EXPECT_EQ(input.firstError(), 5u);
}

// A put-back of the offset that fails is kept, the first one, for the
// run's last word; the reader goes on from the next block all the same.
TEST_F(SharedStdin, AFailedPutBackIsKeptTheFirst) {
  StdinBlocks<FakeSource> input;
  EXPECT_EQ(input.next(), '1');
  FakeSource::putBackFails = 29;
  input.restoreOffset();
  EXPECT_EQ(input.putBackError(), 29u);
  FakeSource::offset = 0;
  EXPECT_EQ(input.next(), '1');
  FakeSource::putBackFails = 5;
  input.restoreOffset();
  EXPECT_EQ(input.putBackError(), 29u);
  FakeSource::putBackFails = 0;
  input.restoreOffset();  // nothing read ahead: nothing to put back
  EXPECT_EQ(input.putBackError(), 29u);
  EXPECT_EQ(input.firstError(), 0u);  // no read failed
}

// A pipe: byte by byte; a byte counts as there without a wait only while
// the count the source reported lasts, which is asked for again when it
// runs out.
TEST_F(SharedStdin, APipeIsReadByteByByteAtThePaceOfItsWaitingCount) {
  StdinBlocks<FakeSource> input{FakeSource{false}};
  ASSERT_FALSE(input.regular());
  FakeSource::waiting = 2;
  EXPECT_TRUE(input.byteReady());
  FakeSource::waiting = 0;
  EXPECT_EQ(input.nextByte(), '1');
  EXPECT_TRUE(input.byteReady());  // one of the two reported is left
  EXPECT_EQ(input.nextByte(), '2');
  EXPECT_FALSE(input.byteReady());
  EXPECT_EQ(FakeSource::offset, 2u);  // never read past the byte taken
  FakeSource::offset = 6;
  EXPECT_EQ(input.nextByte(), -1);
  EXPECT_EQ(input.firstError(), 0u);
}

// The lines of the standard-error ending, in their order, and the status.
struct RecordedLines {
  std::string text;
  void errorLine(const char* what, uint32_t error) {
    text += what;
    if (error != 0) text += ": #" + std::to_string(error);
    text += "\n";
  }
};

TEST(RunEnding, NamesWhatWentWrongInOrderAndGivesTheStatus) {
  const std::string kEnded =
      "standard input ended during an entry (an entry ends with a carriage return, 0Dh; line feeds are ignored)\n";
  struct Case {
    const char* what;
    int code;
    uint32_t stdinError;
    bool endedInEntry;
    uint32_t stdoutError;
    bool stdoutNamed;
    bool lost;
    uint32_t refused;
    int status;
    std::string lines;
  };
  // clang-format off
  const Case cases[] = {
      {"an orderly end",             0,   0, false, 0,  true,  false, 0,  0,   ""},
      {"an error's status",          255, 0, false, 0,  true,  false, 0,  255, ""},
      {"input ended in an entry",    255, 0, true,  0,  true,  false, 0,  255, kEnded},
      {"a failed read, no end",      255, 7, true,  0,  true,  false, 0,  255, "read error on standard input: #7\n"},
      {"a failed write",             0,   0, false, 28, true,  false, 0,  1,   "write error on standard output: #28\n"},
      {"a failed write in an error", 255, 0, true,  27, true,  false, 0,  255,
       kEnded + "write error on standard output: #27\n"},
      {"a closed pipe, no word",     0,   0, false, 32, false, false, 0,  1,   ""},
      {"the terminal lost",          0,   0, false, 0,  true,  true,  0,  1,   "the terminal has gone away\n"},
      {"lost wins over refused",     255, 0, false, 0,  true,  true,  22, 1,   "the terminal has gone away\n"},
      {"a refused mode",             0,   0, false, 5,  true,  false, 22, 1,
       "write error on standard output: #5\ncannot set the terminal's mode: #22\n"},
  };
  // clang-format on
  for (const Case& c : cases) {
    RunEnding ending;
    if (c.endedInEntry) ending.stdinEndedInEntry();
    if (c.stdoutError != 0) ending.stdoutWriteFailed(c.stdoutError, c.stdoutNamed);
    if (c.lost) ending.terminalLost();
    if (c.refused != 0) ending.modeRefused(c.refused);
    RecordedLines lines;
    EXPECT_EQ(ending.finish(c.code, c.stdinError, lines), c.status) << c.what;
    EXPECT_EQ(lines.text, c.lines) << c.what;
  }
}

// A failed put-back of standard input's offset is named after the input's
// lines and before a write error, and makes a success 1 (an error's 255
// stays).
TEST(RunEnding, NamesAFailedPutBackOfTheOffset) {
  struct Case {
    const char* what;
    int code;
    uint32_t stdinError;
    uint32_t stdoutError;
    int status;
    std::string lines;
  };
  // clang-format off
  const Case cases[] = {
      {"after a success",   0,   0, 0,  1,   "cannot put back the offset of standard input: #29\n"},
      {"after an error",    255, 0, 0,  255, "cannot put back the offset of standard input: #29\n"},
      {"among the others",  0,   7, 28, 1,
       "read error on standard input: #7\ncannot put back the offset of standard input: #29\n"
       "write error on standard output: #28\n"},
  };
  // clang-format on
  for (const Case& c : cases) {
    RunEnding ending;
    ending.stdinPutBackFailed(29);
    ending.stdinPutBackFailed(5);  // the first counts
    if (c.stdoutError != 0) ending.stdoutWriteFailed(c.stdoutError);
    RecordedLines lines;
    EXPECT_EQ(ending.finish(c.code, c.stdinError, lines), c.status) << c.what;
    EXPECT_EQ(lines.text, c.lines) << c.what;
  }
}

// The program's status, told before its last flush, is the status of a run
// that a failed write ends from then on; the first refusal of the terminal
// is the one named.
TEST(RunEnding, KeepsTheToldStatusAndTheFirstRefusal) {
  RunEnding ending;
  EXPECT_EQ(ending.exitStatus(), 0);
  ending.noteExitStatus(255);
  ending.stdoutWriteFailed(28);
  ending.stdoutWriteFailed(5);
  RecordedLines lines;
  EXPECT_EQ(ending.finish(ending.exitStatus(), 0, lines), 255);
  EXPECT_EQ(lines.text, "write error on standard output: #28\n");

  RunEnding refused;
  refused.terminalRefused("cannot open the terminal /dev/tty", 24);
  refused.modeRefused(22);
  RecordedLines refusal;
  EXPECT_EQ(refused.finish(0, 0, refusal), 1);
  EXPECT_EQ(refusal.text, "cannot open the terminal /dev/tty: #24\n");
}

// The page for the display found at start: the display itself where it has
// the page's size (the page starts at its cursor), else the mode switch
// that follows, also for a display whose cursor is not known.
struct PageStandIn {
  int columns = 0, rows = 0;
  bool cleared = true;
  int cursorRow = 0, cursorColumn = 0;
  void setMode(uint8_t c, uint8_t r, bool clear) {
    columns = c;
    rows = r;
    cleared = clear;
  }
  void placeCursor(uint8_t row, uint8_t column) {
    cursorRow = row;
    cursorColumn = column;
  }
};

TEST(PageChoice, TheDisplayIsThePageWhereItHasThePageSize) {
  struct Case {
    int columns, rows;
    CursorFound cursor;
    bool pageIsDisplay, textMode;
    int foundColumns, foundRows, cursorRow, cursorColumn;
  };
  // clang-format off
  const Case cases[] = {
      {80,  25, {true, 7, 12},   true,  true,  80,  25, 7,  12},
      {80,  25, {true, 30, 99},  true,  true,  80,  25, 25, 80},  // clamped into the page
      {40,  25, {true, 1, 1},    true,  true,  40,  25, 1,  1},
      {80,  50, {true, 50, 1},   true,  true,  80,  50, 50, 1},
      {80,  25, {false, 0, 0},   true,  false, 80,  25, 1,  1},   // no answer: as a mode switch
      {80,  24, {true, 3, 3},    false, true,  80,  24, 1,  1},
      {100, 30, {true, 3, 3},    false, true,  100, 30, 1,  1},
      {300, 25, {true, 3, 3},    false, true,  255, 25, 1,  1},   // a size beyond a byte
      {0,   0,  {false, 0, 0},   false, true,  0,   0,  1,  1},   // of unknown size
  };
  // clang-format on
  for (const Case& c : cases) {
    PageStandIn page;
    const DisplayState found = choosePage(page, c.columns, c.rows, c.cursor);
    const std::string what = std::to_string(c.columns) + "x" + std::to_string(c.rows);
    EXPECT_EQ(page.columns != 0, c.pageIsDisplay) << what;
    if (c.pageIsDisplay) {
      EXPECT_FALSE(page.cleared) << what;
      EXPECT_EQ(page.columns, c.columns) << what;
      EXPECT_EQ(page.rows, c.rows) << what;
    }
    EXPECT_EQ(found.textMode, c.textMode) << what;
    EXPECT_EQ(found.columns, c.foundColumns) << what;
    EXPECT_EQ(found.rows, c.foundRows) << what;
    EXPECT_EQ(found.cursorRow, c.cursorRow) << what;
    EXPECT_EQ(found.cursorColumn, c.cursorColumn) << what;
    if (c.textMode && c.pageIsDisplay) {
      EXPECT_EQ(page.cursorRow, c.cursorRow) << what;
      EXPECT_EQ(page.cursorColumn, c.cursorColumn) << what;
    }
  }
}

}  // namespace
}  // namespace rangsum
