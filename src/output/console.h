// The screen output device: the model of the text screen (cursor, width, a
// scrolling print area, the key-label row) and the byte stream that replaces
// it when standard output is redirected. Every character the statements put
// out passes through writeChar.
#pragma once

#include <cstdint>
#include <cstring>

#include "interface/platform.h"
#include "output/stdout_buffer.h"

namespace rangsum {

enum class CursorShape : uint8_t { Normal, Insert };

struct ConsoleState {
  uint8_t cursorRow = 1;
  uint8_t cursorColumn = 1;  // screenWidth + 1: the line is full, the new line pending
  uint8_t screenWidth = 80;
  uint8_t screenRows = 25;
  uint8_t printAreaTop = 1;
  uint8_t printAreaBottom = 24;
  uint8_t keyLineRow = 25;
  // Standard output or input is not the console: set once by initConsole,
  // read by every layer that behaves differently then.
  bool stdoutRedirected = false;
  bool stdinRedirected = false;
  uint8_t streamColumn = 1;  // counts modulo 256
  bool keyLabelsShown = false;
  bool screenInUse = false;
  bool pendingScroll = false;
  bool pendingModeSwitch = false;
  bool monochrome = false;
  DisplayState saved;  // the display as found at start
};

extern ConsoleState console;

// Tab stops stand every 8 columns, on the screen, in the stream and in the
// line editor alike.
inline constexpr int kTabStop = 8;
// Each key label takes 8 columns of the key-label row: its number, then
// blanks for its (empty) text.
inline constexpr int kKeyLabelWidth = 8;

// Sixteen blanks, for writing runs of spaces from one piece of text.
inline constexpr uint8_t kBlanks[16] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};

// Takes the platform for the whole run, which streams are redirected and the
// display's geometry and cursor; writes nothing.
void initConsole(Platform& platform);
// The platform that initConsole was given: the screen device draws on it,
// and the frame and the line editor reach the keyboard, the streams and the
// process through it.
inline Platform& platform();
// Standard output's bytes, through its buffer (stdout_buffer.h).
inline void writeStdout(const uint8_t* bytes, size_t length);
inline void writeStdoutByte(uint8_t byte);
inline void flushStdout();
// The platform's waits and its end of the run, each after flushStdout, so
// that all output written so far is out before the program waits or ends
// (readStdinByte: when the byte is not there yet).
Keystroke readKey();
inline int readStdinByte();
void pause(unsigned milliseconds);
[[noreturn]] void exitProcess(int code);
void writeChar(uint8_t c);
void writeCharToScreen(uint8_t c);
void writeText(const uint8_t* text, uint16_t length);
// writeText of a text that holds only codes 32 and up, such as a number's
// text: the same output, taken as one run without a look at each character.
void writePlainText(const uint8_t* text, uint16_t length);
// An item of codes 32 and up built in place in standard output's buffer
// while standard output is redirected: streamItemArea() gives room for
// kStreamItemRoom bytes, the caller writes the item there, and
// sendStreamItem(area, length, breakFirst) sends it. The output is that of
// newLine() (when breakFirst) followed by writePlainText of the item.
inline constexpr int kStreamItemRoom = 32;
inline char* streamItemArea();
inline void sendStreamItem(char* area, uint16_t length, bool breakFirst);
// The same with breakFirst: the line break in front.
void sendStreamItemOnNewLine(char* area, uint16_t length);
// A longer text of codes 32 and up and CR LF line breaks built in place in
// standard output's buffer: streamBlockArea() gives room for
// kStreamBlockRoom bytes, keepStreamBlock(length) sends the first length
// bytes written there. The caller sets streamColumn by the stream's rule
// (each CR LF back to 1, every other byte one on); nothing else is written
// to standard output in between.
inline constexpr int kStreamBlockRoom = 4096;
inline char* streamBlockArea();
inline void keepStreamBlock(size_t length);
// The screen's side of the same text: codes 32 and up, and CR LF as the
// line breaks, the CR of the n-th at text[breaks[n]], breakCount of them.
// No line may run past the right edge: its text starts at cursorColumn (at
// column 1 after a line break) and ends at screenWidth at the latest. The
// screen then shows what writeText of each line's text and newLine() for
// each line break give.
void writeBrokenLines(const char* text, size_t length, const uint16_t* breaks, size_t breakCount);
void writeSpaces(int16_t n);
void newLine();
inline uint8_t outputColumn() { return console.stdoutRedirected ? console.streamColumn : console.cursorColumn; }
void clearScreen();
void refreshKeyLine();
void showCursor(CursorShape shape);
void hideCursor();
// Sets the screen position (used by the line editor); the hidden cursor follows.
void setScreenPosition(uint8_t row, uint8_t column);
// Sounds the bell: the byte 7 to standard output when it is redirected,
// otherwise the display's bell.
void consoleBell();
void restoreConsole();

// The teletype path of the unchecked console output on the screen: writes c
// at the display's cursor as a terminal would (CR, LF, BEL act; a character
// in the last column leaves the cursor there and the next one wraps; at the
// last row the whole screen scrolls) and keeps cursorRow/cursorColumn at
// the place where the text really ended.
void teletypeWrite(uint8_t c);

namespace detail {
// The platform that initConsole was given; the only copy of it.
extern Platform* platformInUse;
extern StdoutBuffer stdoutBuffer;
}  // namespace detail

inline Platform& platform() { return *detail::platformInUse; }

inline void writeStdout(const uint8_t* bytes, size_t length) { detail::stdoutBuffer.write(platform(), bytes, length); }
inline void writeStdoutByte(uint8_t byte) { detail::stdoutBuffer.writeByte(platform(), byte); }
inline void flushStdout() { detail::stdoutBuffer.flush(platform()); }

// A byte already there costs no wait: the output need not go out for it (a
// long entry read from a file would otherwise cost a write per batch of
// keys echoed).
inline int readStdinByte() {
  const int byte = platform().readStdinByteIfThere();
  if (byte != Platform::kStdinByteNotThere) [[likely]]
    return byte;
  flushStdout();
  return platform().readStdinByte();
}

inline char* streamItemArea() {
  return reinterpret_cast<char*>(detail::stdoutBuffer.space(platform(), kStreamItemRoom));
}

inline char* streamBlockArea() {
  return reinterpret_cast<char*>(detail::stdoutBuffer.space(platform(), kStreamBlockRoom));
}

inline void keepStreamBlock(size_t length) { detail::stdoutBuffer.keep(length); }

// area: what streamItemArea gave, with nothing written to standard output
// since.
inline void sendStreamItem(char* area, uint16_t length, bool breakFirst) {
  if (breakFirst) [[unlikely]] {
    sendStreamItemOnNewLine(area, length);
    return;
  }
  detail::stdoutBuffer.keep(length);
  console.streamColumn = static_cast<uint8_t>(console.streamColumn + length);
}

}  // namespace rangsum
