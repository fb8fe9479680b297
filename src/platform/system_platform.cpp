#include "platform/system_platform.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/text_page.h"

namespace rangsum {
namespace {

// Standard streams and process services of POSIX; the display is an invisible
// page until the terminal renderer takes it over.
class SystemPlatform final : public Platform {
 public:
  DisplayState queryDisplay() override { return DisplayState{}; }
  void setTextMode(uint8_t columns, uint8_t rows) override { page_.reset(columns, rows); }
  bool restoreDisplayMode(const DisplayState& saved) override {
    page_.reset(saved.columns, saved.rows);
    return true;
  }
  void putCell(uint8_t row, uint8_t column, uint8_t character, uint8_t attribute) override {
    page_.putCell(row, column, character, attribute);
  }
  void putRun(uint8_t row, uint8_t column, const uint8_t* text, uint16_t length,
              uint8_t attribute) override {
    page_.putRun(row, column, text, length, attribute);
  }
  void scrollUp(uint8_t top, uint8_t bottom, uint8_t fillAttribute) override {
    page_.scrollUp(top, bottom, fillAttribute);
  }
  void blankRect(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right, uint8_t attribute) override {
    page_.blankRect(top, left, bottom, right, attribute);
  }
  void placeCursor(uint8_t row, uint8_t column) override {
    page_.cursorRow = row;
    page_.cursorColumn = column;
  }
  void setCursorShape(uint8_t start, uint8_t end) override {
    page_.cursorVisible = true;
    page_.cursorStart = start;
    page_.cursorEnd = end;
  }
  void hideCursor() override { page_.cursorVisible = false; }
  void selectPage(uint8_t) override {}
  void bell() override {}

  Keystroke readKey() override {
    flushStdout();
    uint8_t byte = 0;
    if (::read(0, &byte, 1) != 1) return Keystroke{0x0D, 0};
    return Keystroke{byte, 0};
  }
  bool keyWaiting() override {
    pollfd descriptor{0, POLLIN, 0};
    return ::poll(&descriptor, 1, 0) == 1;
  }
  void flushKeyboard() override {}
  void pause(unsigned milliseconds) override {
    flushStdout();
    timespec delay{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    while (::nanosleep(&delay, &delay) != 0 && errno == EINTR) {
    }
  }

  int readStdinByte() override {
    flushStdout();
    uint8_t byte;
    for (;;) {
      ssize_t got = ::read(0, &byte, 1);
      if (got == 1) return byte;
      if (got < 0 && errno == EINTR) continue;
      return -1;
    }
  }
  bool isConsole(int handle) override { return ::isatty(handle) == 1; }
  const char* environmentValue(const char* name) override { return std::getenv(name); }
  [[noreturn]] void exitProcess(int code) override {
    flushStdout();
    std::_Exit(code);
  }

 protected:
  void deliverStdout(const uint8_t* bytes, size_t length) override {
    while (length > 0) {
      ssize_t written = ::write(1, bytes, length);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return;  // a failed write loses its bytes; output goes on
      bytes += written;
      length -= static_cast<size_t>(written);
    }
  }

 private:
  TextPage page_;
};

}  // namespace

Platform& systemPlatform() {
  static SystemPlatform platform;
  return platform;
}

}  // namespace rangsum
