// A platform that hands every service to an in-memory platform, for fuzz
// targets that watch or bound what the program does: a target overrides only
// the services it looks at.
#pragma once

#include "testing/memory_platform.h"

namespace rangsum {

// Each override passes its arguments and result through unchanged, so a target that overrides a
// service must itself call the inner one to keep its effect. Calls that the in-memory platform
// makes on itself stay inside it: when readKey runs out of script it ends the run through its own
// exitProcess, and a target's override of exitProcess does not see that.
class ForwardingPlatform : public Platform {
 public:
  // Public, so that a target scripts the input and reads the observations here.
  MemoryPlatform inner;

  DisplayState queryDisplay() override { return inner.queryDisplay(); }
  void setTextMode(uint8_t columns, uint8_t rows) override { inner.setTextMode(columns, rows); }
  bool restoreDisplayMode(const DisplayState& saved) override { return inner.restoreDisplayMode(saved); }
  void putCell(uint8_t row, uint8_t column, uint8_t character, uint8_t attribute) override {
    inner.putCell(row, column, character, attribute);
  }
  void putRun(uint8_t row, uint8_t column, const uint8_t* text, uint16_t length, uint8_t attribute) override {
    inner.putRun(row, column, text, length, attribute);
  }
  void scrollUp(uint8_t top, uint8_t bottom, uint8_t fillAttribute) override {
    inner.scrollUp(top, bottom, fillAttribute);
  }
  void blankRect(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right, uint8_t attribute) override {
    inner.blankRect(top, left, bottom, right, attribute);
  }
  void placeCursor(uint8_t row, uint8_t column) override { inner.placeCursor(row, column); }
  void setCursorShape(uint8_t start, uint8_t end) override { inner.setCursorShape(start, end); }
  void hideCursor() override { inner.hideCursor(); }
  void selectPage(uint8_t page) override { inner.selectPage(page); }
  void bell() override { inner.bell(); }
  Keystroke readKey() override { return inner.readKey(); }
  bool keyWaiting() override { return inner.keyWaiting(); }
  void flushKeyboard() override { inner.flushKeyboard(); }
  void beginLineEntry() override { inner.beginLineEntry(); }
  void endLineEntry() override { inner.endLineEntry(); }
  void pause(unsigned milliseconds) override { inner.pause(milliseconds); }
  int readStdinByte() override { return inner.readStdinByte(); }
  int readStdinByteIfThere() override { return inner.readStdinByteIfThere(); }
  // The run points into inner.stdinBytes, so that string must stay unchanged while the run is in
  // use. Bytes count as taken only through takeStdinRun on the same inner platform, which holds
  // the offset.
  StdinRun stdinRun() override { return inner.stdinRun(); }
  void takeStdinRun(size_t count) override { inner.takeStdinRun(count); }
  bool isTerminal(int handle) override { return inner.isTerminal(handle); }
  const char* environmentValue(const char* name) override { return inner.environmentValue(name); }
  void noteStdinEndedInEntry() override { inner.noteStdinEndedInEntry(); }
  void noteExitStatus(int code) override { inner.noteExitStatus(code); }
  // The inner call leaves by throwing ProgramExit, which keeps the noreturn promise.
  [[noreturn]] void exitProcess(int code) override { inner.exitProcess(code); }
  // Can throw ProgramExit too, once the output exceeds inner.stdoutLimit.
  void writeStdout(const uint8_t* bytes, size_t length) override { inner.writeStdout(bytes, length); }
};

}  // namespace rangsum
