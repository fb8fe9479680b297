// The run-time frame: start-up, the orderly end, run-time errors, the break
// path and the key wait. All of it ends in terminateProgram, which puts back
// what start-up changed and ends the process with an exit code.
//
// The frame writes its own texts (the NO87 value, error lines, "*Break*",
// the key wait's prompt) through the unchecked output, not through the
// screen device's print rules. Which streams are redirected and the platform
// in use are kept by the screen device (output/console.h), which programStart
// sets up first.
#pragma once

#include <cstdint>

#include "common/types.h"
#include "interface/platform.h"

namespace rangsum {

// Frame state, one instance for the whole run.
struct FrameState {
  bool running = false;    // set just before the main routine is entered
  uint16_t errorCode = 0;  // message number being reported; 0 = none
  uint8_t exitCode = 0;    // kErrorExitCode once a run-time error is reported
  // The main routine's location shown in an error line: a fixed segment and
  // the offset of the call site the main routine last entered.
  uint16_t errorSegment = 0x1F3A;
  uint16_t errorOffset = 0;
};

extern FrameState frame;

// The exit status of a run that reported a run-time error.
inline constexpr uint8_t kErrorExitCode = 255;

// Message numbers the frame uses by name. The ranges: 1000h + N the text of
// run-time error N (N below kErrorNumberLimit); 8000h-80FFh texts that the
// frame and the statements write; 9000h-93FFh frame errors reported with
// the full error line, 9400h-97FFh those whose text ends in " in ";
// 9800h-98FFh start-up errors (text only); 9A00h and up the R60nn start-up
// messages, written after the "run-time error " prefix.
namespace message {
inline constexpr uint16_t kErrorNumberLimit = 256;
inline constexpr uint16_t kErrorBase = 0x1000;         // error N has 0x1000 + N
inline constexpr uint16_t kEndsInInBase = 0x9400;      // 9400h-97FFh: the text ends in " in "
inline constexpr uint16_t kStartupErrorBase = 0x9800;  // 9800h on: text only, no module and address
inline constexpr uint16_t kFatalStartupBase = 0x9A00;
inline constexpr uint16_t kUnprintableError = 0x10FF;
inline constexpr uint16_t kRedoFromStart = 0x8000;
inline constexpr uint16_t kHitAnyKey = 0x8007;
inline constexpr uint16_t kIn = 0x8008;
inline constexpr uint16_t kModule = 0x800B;
inline constexpr uint16_t kAtAddress = 0x800C;
inline constexpr uint16_t kBreak = 0x800D;
inline constexpr uint16_t kOutOfMemory = 0x9802;
inline constexpr uint16_t kRunTimeErrorPrefix = 0x9AFF;
}  // namespace message

// The message number of run-time error `number`: 1000h + N for an error
// number N below 256; a frame message number is its own.
constexpr uint16_t messageNumberOf(uint16_t number) {
  return number < message::kErrorNumberLimit ? static_cast<uint16_t>(message::kErrorBase + number) : number;
}

// Run-time error numbers raised by this program.
namespace error {
inline constexpr uint16_t kOverflow = 6;
inline constexpr uint16_t kOutOfMemory = 7;
inline constexpr uint16_t kTypeMismatch = 13;
inline constexpr uint16_t kInputPastEnd = 62;  // no text of its own: "Unprintable error"
}  // namespace error

// The module name field of the main routine, 8 characters blank-padded.
void setModuleName(const char (&name)[9]);

// The main routine's call site, shown as the offset of the error location.
inline void enterCallSite(uint16_t offset) { frame.errorOffset = offset; }

// Process entry: prepares everything and runs mainRoutine, which must end
// through programEnd or a run-time error. Never returns (a test platform's
// exitProcess may leave by an exception instead).
[[noreturn]] void programStart(Platform& platform, void (*mainRoutine)());
[[noreturn]] void programEnd();
[[noreturn]] void terminateProgram(int code);

// Raises run-time error `number` (1..255, or a frame message number 9000h and
// above). Never returns: reported with the error line, or, while the input
// statement converts an item, handed back to catchRuntimeError.
[[noreturn]] void raiseRuntimeError(uint16_t number);

// Runs convert(context) with the input error hook set. Returns 0 when it
// finished, or the error number that it raised. Only the input statement uses
// it; the conversion must not hold objects with destructors across a raise.
uint16_t catchRuntimeError(void (*convert)(void*), void* context);

// The message text for a number, or null when the table has none.
const char* lookupMessage(uint16_t messageNumber);
// Writes a message with the unchecked output. A number below 256 is an
// error number; a missing text becomes "Unprintable error".
void uncheckedOutputMessage(uint16_t messageNumber);
[[noreturn]] void reportRuntimeError();
// The break path of the line editor: "*Break*", key wait, exit code 0.
[[noreturn]] void breakExit();
void keyWait();

// The unchecked output: one byte to standard output, or, when that is the
// console, onto the screen at the display's cursor with teletype rules.
void uncheckedOutput(uint8_t c);
void uncheckedOutputText(const char* text);

}  // namespace rangsum
