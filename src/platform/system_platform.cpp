// The process's platform.
//
// The display is the controlling terminal (/dev/tty), also when standard
// input or output is redirected. The text page is the video memory; the
// terminal renderer sends the terminal what changed since the last frame:
// before every wait for a key or for standard input, before a pause, at the
// end, and while output runs at most about 60 times a second (a coarse clock
// read every few thousand cells written). Without a controlling terminal the
// page is an invisible 80x25 page and the keyboard has nothing to give.
#include "platform/system_platform.h"

#include <poll.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/key_decoder.h"
#include "platform/terminal_glyphs.h"
#include "platform/terminal_io.h"
#include "platform/terminal_renderer.h"

namespace rangsum {
namespace {

// A lone Esc is the Esc key when no further byte follows within this time.
constexpr int kEscTimeoutMs = 40;
// How long the terminal may take to answer the cursor position request.
constexpr int kCursorReportTimeoutMs = 300;
// Frame pacing during continuous output.
constexpr int64_t kFrameIntervalMs = 16;
constexpr uint32_t kCellsPerClockRead = 4096;

// Standard input from a regular file is read a block at a time; every other
// kind (pipe, terminal, device) byte by byte, so that a reader after this
// one finds every byte not taken. For the file the same holds through the
// offset: giveBack() puts it just behind the last byte taken, and is called
// at the end of every entry and at exit.
class StdinBlocks {
 public:
  // Whether standard input is a regular file (asked once).
  bool regular() {
    if (kind_ == Kind::Unknown) {
      struct stat status;
      kind_ = ::fstat(0, &status) == 0 && S_ISREG(status.st_mode) ? Kind::Regular : Kind::Other;
    }
    return kind_ == Kind::Regular;
  }
  // A byte of the block already read, or -1 when none is left.
  int buffered() { return taken_ < filled_ ? block_[taken_++] : -1; }
  // The next byte, read with the next block, or -1 at the end of the file
  // (or a failed read).
  int next() {
    if (taken_ == filled_) {
      giveBack();
      ssize_t got;
      do got = ::read(0, block_, sizeof block_);
      while (got < 0 && errno == EINTR);
      if (got <= 0) return -1;
      filled_ = static_cast<size_t>(got);
    }
    return block_[taken_++];
  }
  void giveBack() {
    if (filled_ > taken_) ::lseek(0, -static_cast<off_t>(filled_ - taken_), SEEK_CUR);
    filled_ = taken_ = 0;
  }

 private:
  enum class Kind : uint8_t { Unknown, Regular, Other };
  Kind kind_ = Kind::Unknown;
  size_t filled_ = 0;
  size_t taken_ = 0;
  uint8_t block_[1 << 16];
};

class SystemPlatform final : public Platform {
 public:
  SystemPlatform() {
    terminal_ = terminal::open();
    utf8_ = localeIsUtf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
    renderer_.setUtf8(utf8_);
    decoder_.configure(KeyDecoderSettings{terminal::eraseByte(), utf8_});
    lastFrameMs_ = terminal::coarseMilliseconds();
  }

  // --- Text display -------------------------------------------------------
  DisplayState queryDisplay() override {
    DisplayState found;
    if (!terminal_) return found;
    int columns = 80, rows = 25;
    const bool sized = terminal::querySize(columns, rows);
    if (!sized) {
      columns = 0;  // a terminal of unknown size: switch, and show 80x25
      rows = 0;
    }
    renderer_.setTerminalSize(sized ? columns : 80, sized ? rows : 25, false);
    const uint8_t chosenColumns = columns == 40 ? 40 : 80;
    const uint8_t chosenRows = (rows == 25 || rows == 43 || rows == 50) ? static_cast<uint8_t>(rows) : 25;
    found.columns = static_cast<uint8_t>(std::min(columns, 255));
    found.rows = static_cast<uint8_t>(std::min(rows, 255));
    if (columns != chosenColumns || rows != chosenRows) return found;  // a mode switch follows
    // The page is the terminal: start where its cursor stands.
    renderer_.setMode(chosenColumns, chosenRows, false);
    int row = 0, column = 0;
    if (readCursorPosition(row, column)) {
      found.cursorRow = static_cast<uint8_t>(std::clamp(row, 1, rows));
      found.cursorColumn = static_cast<uint8_t>(std::clamp(column, 1, columns));
      renderer_.placeCursor(found.cursorRow, found.cursorColumn);
    } else {
      found.textMode = false;  // no answer: treated as a mode switch
    }
    return found;
  }
  void setTextMode(uint8_t columns, uint8_t rows) override { renderer_.setMode(columns, rows, true); }
  // The terminal was never really switched: its text stays where it is, so
  // that the output remains visible after the program.
  bool restoreDisplayMode(const DisplayState&) override { return false; }
  void putCell(uint8_t row, uint8_t column, uint8_t character, uint8_t attribute) override {
    renderer_.putCell(row, column, character, attribute);
    paceFrames();
  }
  void putRun(uint8_t row, uint8_t column, const uint8_t* text, uint16_t length,
              uint8_t attribute) override {
    renderer_.putRun(row, column, text, length, attribute);
    paceFrames();
  }
  void scrollUp(uint8_t top, uint8_t bottom, uint8_t fillAttribute) override {
    renderer_.scrollUp(top, bottom, fillAttribute);
    paceFrames();
  }
  void scrollUpLines(uint8_t top, uint8_t bottom, uint8_t fillAttribute, uint16_t count) override {
    renderer_.scrollUpLines(top, bottom, fillAttribute, count);
    paceFrames();
  }
  void blankRect(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right, uint8_t attribute) override {
    renderer_.blankRect(top, left, bottom, right, attribute);
    paceFrames();
  }
  void placeCursor(uint8_t row, uint8_t column) override { renderer_.placeCursor(row, column); }
  void setCursorShape(uint8_t start, uint8_t end) override { renderer_.setCursorShape(start, end); }
  void hideCursor() override { renderer_.hideCursor(); }
  void selectPage(uint8_t) override {}
  void bell() override { renderer_.ringBell(); }

  // --- Keyboard -------------------------------------------------------------
  Keystroke readKey() override {
    flushStdout();
    if (!terminal_ || gone_) return noKeyboard();
    for (;;) {
      if (decoder_.keyReady()) {
        paceFrames();
        return decoder_.takeKey();
      }
      if (!pullInput()) return noKeyboard();
      if (decoder_.keyReady()) continue;
      frame();  // the screen is up to date before the wait
      const int ready = terminal::waitForInput(decoder_.holding() ? kEscTimeoutMs : -1);
      if (ready == 0) decoder_.expire();
    }
  }
  bool keyWaiting() override {
    if (!terminal_ || gone_) return false;
    if (decoder_.keyReady()) return true;
    pullInput();
    return decoder_.keyReady() || decoder_.holding();
  }
  void flushKeyboard() override {
    if (!terminal_) return;
    while (!gone_ && terminal::waitForInput(0) == 1 && pullInput()) decoder_.clear();
    decoder_.clear();
  }
  void beginLineEntry() override { terminal::setLineEntry(true); }
  void endLineEntry() override {
    stdin_.giveBack();
    terminal::setLineEntry(false);
  }
  void pause(unsigned milliseconds) override {
    flushStdout();
    frame();
    timespec delay{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    while (::nanosleep(&delay, &delay) != 0 && errno == EINTR) {
    }
  }

  // --- Standard streams -----------------------------------------------------
  int readStdinByte() override {
    // A byte of a block already read is there without a wait: the output
    // and the screen need not be brought up to date for it.
    if (stdin_.regular()) {
      const int byte = stdin_.buffered();
      if (byte >= 0) return byte;
    }
    flushStdout();
    frame();
    if (stdin_.regular()) return stdin_.next();
    uint8_t byte;
    for (;;) {
      const ssize_t got = ::read(0, &byte, 1);
      if (got == 1) return byte;
      if (got < 0 && errno == EINTR) continue;
      return -1;
    }
  }
  bool isConsole(int handle) override { return terminal_ && terminal::isTerminal(handle); }
  bool stdoutWriteFailed() const override { return stdoutErrno_ != 0; }
  int stdoutWriteErrno() const override { return stdoutErrno_; }

  // --- Process and system ---------------------------------------------------
  const char* environmentValue(const char* name) override { return std::getenv(name); }
  [[noreturn]] void exitProcess(int code) override {
    stdin_.giveBack();
    flushStdout();
    if (terminal_ && !gone_) {
      checkResize();
      const size_t length = renderer_.renderFinal();
      terminal::restore(renderer_.frameBytes(), length);
    }
    std::_Exit(reportLostOutput(code));
  }

 protected:
  void deliverStdout(const uint8_t* bytes, size_t length) override {
    while (length > 0) {
      const ssize_t written = ::write(1, bytes, length);
      if (written > 0) {
        bytes += written;
        length -= static_cast<size_t>(written);
        continue;
      }
      if (written < 0 && errno == EINTR) continue;
      if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        pollfd descriptor{1, POLLOUT, 0};
        ::poll(&descriptor, 1, -1);
        continue;
      }
      // A failed write loses its bytes; output goes on. The first failure is
      // kept for the end of the run.
      if (stdoutErrno_ == 0) stdoutErrno_ = written < 0 ? errno : EIO;
      return;
    }
  }

 private:
  // No keyboard to read (no terminal, or it has gone away): every read gives
  // Ctrl-Break, which ends an entry by the break path, so nothing waits forever.
  static Keystroke noKeyboard() { return Keystroke{0, 0}; }

  // A run whose standard output lost bytes does not end as a success: exit
  // code 0 becomes 1 (an error's 255 stays), and the failure is named on
  // standard error, unless it was only the reader closing its pipe, which
  // is how `rangsum | head` ends and needs no message.
  int reportLostOutput(int code) const {
    if (stdoutErrno_ == 0) return code;
    if (stdoutErrno_ != EPIPE) {
      static constexpr char kPrefix[] = "rangsum: write error on standard output: ";
      char line[256];
      size_t length = sizeof kPrefix - 1;
      std::memcpy(line, kPrefix, length);
      const char* reason = std::strerror(stdoutErrno_);
      const size_t reasonLength = std::min(std::strlen(reason), sizeof line - length - 1);
      std::memcpy(line + length, reason, reasonLength);
      length += reasonLength;
      line[length++] = '\n';
      const ssize_t ignored = ::write(2, line, length);
      (void)ignored;
    }
    return code == 0 ? 1 : code;
  }

  // Reads what the terminal has ready into the decoder, as much as its queue
  // takes. False when the terminal has gone away.
  bool pullInput() {
    uint8_t bytes[64];
    const size_t room = std::min(sizeof bytes, decoder_.roomForBytes());
    if (room == 0) return true;
    const long got = terminal::readAvailable(bytes, room);
    if (got < 0) {
      gone_ = true;
      decoder_.expire();
      return false;
    }
    decoder_.feed(bytes, static_cast<size_t>(got));
    return true;
  }

  bool readCursorPosition(int& row, int& column) {
    static constexpr uint8_t kRequest[] = {0x1B, '[', '6', 'n'};
    decoder_.expectCursorReport();
    if (!terminal::writeAll(kRequest, sizeof kRequest)) return false;
    const int64_t deadline = terminal::milliseconds() + kCursorReportTimeoutMs;
    for (;;) {
      if (decoder_.takeCursorReport(row, column)) return true;
      const int64_t left = deadline - terminal::milliseconds();
      if (left <= 0) return false;
      if (terminal::waitForInput(static_cast<int>(left)) == 1 && !pullInput()) return false;
    }
  }

  void checkResize() {
    if (terminal::takeContinued()) renderer_.redrawAll();
    if (!terminal::takeResize()) return;
    int columns = 0, rows = 0;
    if (terminal::querySize(columns, rows)) renderer_.setTerminalSize(columns, rows, true);
  }

  // Sends the frame, if anything changed since the last one.
  void frame() {
    if (!terminal_ || gone_) return;
    checkResize();
    const size_t length = renderer_.renderFrame();
    lastFrameMs_ = terminal::coarseMilliseconds();
    nextClockRead_ = kCellsPerClockRead;
    if (length == 0) return;
    if (!terminal::writeAll(renderer_.frameBytes(), length)) gone_ = true;
    terminal::setRestorePosition(renderer_.terminalCursorRow(), renderer_.terminalCursorColumn());
  }

  // During continuous output: a frame when the last one is old enough.
  void paceFrames() {
    if (renderer_.cellsSinceFrame() < nextClockRead_) return;
    nextClockRead_ = renderer_.cellsSinceFrame() + kCellsPerClockRead;
    if (terminal::coarseMilliseconds() - lastFrameMs_ >= kFrameIntervalMs) frame();
  }

  bool terminal_ = false;
  bool gone_ = false;
  bool utf8_ = false;
  int stdoutErrno_ = 0;
  int64_t lastFrameMs_ = 0;
  uint32_t nextClockRead_ = kCellsPerClockRead;
  TerminalRenderer renderer_;
  KeyDecoder decoder_;
  StdinBlocks stdin_;
};

}  // namespace

Platform& systemPlatform() {
  static SystemPlatform platform;
  return platform;
}

}  // namespace rangsum
