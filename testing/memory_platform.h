// An in-memory platform for tests and fuzzing: a text page that can be read
// back cell by cell, scripted keystrokes, scripted standard input, captured
// standard output, an environment and a recorded exit code. Nothing here
// touches the operating system.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "interface/platform.h"
#include "testing/text_page.h"

namespace rangsum {

// Thrown by MemoryPlatform::exitProcess so that a test regains control.
struct ProgramExit {
  int code;
};

class MemoryPlatform final : public Platform {
 public:
  MemoryPlatform();

  // --- Set-up by the test ---------------------------------------------------
  // The display as the program will find it (geometry, cursor, mode).
  DisplayState display;
  // Handles that are the console; false means redirected.
  bool stdinIsConsole = true;
  bool stdoutIsConsole = true;
  std::map<std::string, std::string> environment;
  // Standard input bytes; readStdinByte returns -1 after the last one.
  std::string stdinBytes;
  // 0: standard input is a pipe, each byte read as one that may wait.
  // Otherwise it is a regular file read in blocks of that many bytes, as
  // the process platforms read one: the bytes of a block read are there
  // without a wait, offered as a run (stdinRun) when stdinRuns is set, and
  // the end of an entry puts the offset back behind the last byte taken.
  size_t stdinBlock = 0;
  bool stdinRuns = true;
  // With traceCalls set, trace records every call that changes the page or
  // the output or ends an entry or the run, in order, each with the
  // standard input's offset (the bytes taken) when it came: the offset a
  // signal would put back at that moment. The cursor's calls are recorded
  // without it: they show only at the display's next update.
  bool traceCalls = false;
  std::string trace;
  // Keystrokes arrive in bursts: keyWaiting() is true while the current
  // burst has keys left; readKey() moves to the next burst when it is empty,
  // which models the user typing while the program waits.
  void typeAhead(const std::vector<Keystroke>& burst);
  void typeAhead(const std::string& characters);           // one burst of character keys
  void typeSlowly(const std::string& characters);          // one burst per character
  void pressKey(uint8_t character, uint8_t scanCode = 0);  // a burst of one key
  // A key pressed only after the program has emptied the keyboard buffer
  // (as the key wait does after its pause).
  void pressKeyLater(uint8_t character, uint8_t scanCode = 0);
  // Stops a run once standard output has received this many bytes (for
  // whole-program fuzzing of runs that never end): exitProcess(-1) is thrown.
  size_t stdoutLimit = SIZE_MAX;

  // --- Observations -----------------------------------------------------------
  TextPage page;
  std::string stdoutBytes;  // everything delivered to standard output
  int bellCount = 0;        // console bells sounded on the screen
  int modeSwitches = 0;     // setTextMode and restoreDisplayMode calls
  int selectedPage = -1;    // last page selected, -1 = never
  int exitCode = -1;        // recorded by exitProcess
  int keysRead = 0;
  std::vector<unsigned> pauses;  // pause lengths asked for
  int keyboardFlushes = 0;
  int stdinEndedNotes = 0;  // noteStdinEndedInEntry calls
  int stdinBlockReads = 0;  // blocks read of a regular file
  int stdinRunTakes = 0;    // takeStdinRun calls
  // Text of one row, trailing blanks included; row is 1-based.
  std::string row(int row) const;
  // Text of one row without trailing blanks.
  std::string trimmedRow(int row) const;

  // --- Platform -----------------------------------------------------------------
  DisplayState queryDisplay() override { return display; }
  void setTextMode(uint8_t columns, uint8_t rows) override;
  bool restoreDisplayMode(const DisplayState& saved) override;
  void putCell(uint8_t row, uint8_t column, uint8_t character, uint8_t attribute) override {
    note('c', character);
    page.putCell(row, column, character, attribute);
  }
  void putRun(uint8_t row, uint8_t column, const uint8_t* text, uint16_t length, uint8_t attribute) override {
    note('r', length);
    page.putRun(row, column, text, length, attribute);
  }
  void scrollUp(uint8_t top, uint8_t bottom, uint8_t fillAttribute) override {
    note('s', bottom);
    page.scrollUp(top, bottom, fillAttribute);
  }
  void blankRect(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right, uint8_t attribute) override {
    note('k', bottom);
    page.blankRect(top, left, bottom, right, attribute);
  }
  void placeCursor(uint8_t row, uint8_t column) override {
    noteCursor('p');
    page.cursorRow = row;
    page.cursorColumn = column;
  }
  void setCursorShape(uint8_t start, uint8_t end) override {
    noteCursor('v');
    page.cursorVisible = true;
    page.cursorStart = start;
    page.cursorEnd = end;
  }
  void hideCursor() override {
    noteCursor('h');
    page.cursorVisible = false;
  }
  void selectPage(uint8_t number) override { selectedPage = number; }
  void bell() override {
    note('b', 0);
    ++bellCount;
  }
  Keystroke readKey() override;
  bool keyWaiting() override;
  void flushKeyboard() override;
  void pause(unsigned milliseconds) override;
  void endLineEntry() override;
  int readStdinByte() override;
  int readStdinByteIfThere() override;
  StdinRun stdinRun() override;
  void takeStdinRun(size_t count) override;
  bool isTerminal(int handle) override { return handle == 0 ? stdinIsConsole : stdoutIsConsole; }
  const char* environmentValue(const char* name) override;
  void noteStdinEndedInEntry() override {
    note('n', 0);
    ++stdinEndedNotes;
  }
  [[noreturn]] void exitProcess(int code) override;
  void writeStdout(const uint8_t* bytes, size_t length) override;

 private:
  std::vector<std::vector<Keystroke>> bursts_;
  size_t burst_ = 0;      // current burst
  size_t inBurst_ = 0;    // next key within it
  size_t stdinNext_ = 0;  // the offset: bytes taken
  size_t blockEnd_ = 0;   // a regular file's: the offset behind the block read

  void note(char what, long long value);
  void noteCursor(char what) {
    if (traceCalls) trace += what;
  }
};

}  // namespace rangsum
