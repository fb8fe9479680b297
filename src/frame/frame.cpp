// Start-up, termination, run-time errors and the break path.
//
// A run-time error never returns to the place that raised it. Reported errors
// end the process through terminateProgram; while the input statement
// converts an item, an error instead jumps back to catchRuntimeError. That
// jump crosses only the number parser's frames, which hold no objects with
// destructors, and it allocates nothing.
#include "frame/frame.h"

#include <csetjmp>

#include "arith/extended.h"
#include "common/digits.h"
#include "output/console.h"

namespace rangsum {

FrameState frame;

namespace {

char moduleName[9] = "        ";
std::jmp_buf* inputErrorHook = nullptr;
uint16_t caughtError = 0;

// Milliseconds of the key wait's pause before it empties the keyboard buffer.
constexpr unsigned kKeyWaitPauseMs = 300;

// Blanks in front of the NO87 value.
bool isSpaceOrTab(char c) { return c == ' ' || c == '\t'; }

// Four hexadecimal digits, capitals, leading zeros.
void writeHex4(uint16_t value) {
  uint8_t digits[4];
  const size_t length = appendDigits(digits, 0, sizeof digits, value, 16, 4);
  for (size_t i = 0; i < length; ++i) uncheckedOutput(digits[i]);
}

void writeCrLf() {
  uncheckedOutput(13);
  uncheckedOutput(10);
}

// The fatal start-up form, used while the main routine is not running.
[[noreturn]] void reportStartupError(uint16_t messageNumber) {
  if (messageNumber >= message::kFatalStartupBase) {
    uncheckedOutputText(lookupMessage(message::kRunTimeErrorPrefix));
    uncheckedOutputMessage(messageNumber);
    terminateProgram(kErrorExitCode);
  }
  uncheckedOutputMessage(messageNumber);
  terminateProgram(frame.exitCode);
}

}  // namespace

void setModuleName(const char (&name)[9]) {
  for (int i = 0; i < 8; ++i) moduleName[i] = name[i];
}

void uncheckedOutput(uint8_t c) {
  if (console.stdoutRedirected) {
    writeStdoutByte(c);
  } else {
    teletypeWrite(c);
  }
}

void uncheckedOutputText(const char* text) {
  for (; *text != '\0'; ++text) uncheckedOutput(static_cast<uint8_t>(*text));
}

void programStart(Platform& platform, void (*mainRoutine)()) {
  frame = FrameState{};
  inputErrorHook = nullptr;

  // The platform, the redirection of the streams and the console state,
  // taken over as the system leaves it; nothing is written.
  initConsole(platform);

  // Floating point: NO87 asks for the software emulation and may carry a text
  // that is shown before anything else.
  const char* no87 = platform.environmentValue("NO87");
  if (no87 != nullptr) {
    while (isSpaceOrTab(*no87)) ++no87;
    if (*no87 != '\0') {
      uncheckedOutputText(no87);
      writeCrLf();
    }
  }
  selectArithmeticEngine(no87 == nullptr ? ArithmeticEngine::Hardware : ArithmeticEngine::Software);
  beginArithmetic();

  frame.running = true;
  mainRoutine();
  programEnd();
}

void programEnd() {
  frame.errorCode = 0;
  terminateProgram(frame.exitCode);
}

void terminateProgram(int code) {
  if (frame.errorCode != 0 && !console.stdinRedirected && !console.stdoutRedirected) keyWait();
  if (console.screenInUse) restoreConsole();
  endArithmetic();
  frame.running = false;
  // Error 62 comes only from the end of redirected input inside an entry;
  // the platform says so on standard error once the terminal is restored.
  if (frame.errorCode == message::kErrorBase + error::kInputPastEnd) platform().noteStdinEndedInEntry();
  exitProcess(code & 0xFF);
}

void raiseRuntimeError(uint16_t number) {
  const uint16_t messageNumber = messageNumberOf(number);
  if (!frame.running) reportStartupError(messageNumber);
  // Put the arithmetic unit back to the run's setting, whatever the failing
  // step left in it.
  beginArithmetic();
  if (inputErrorHook != nullptr) {
    std::jmp_buf* hook = inputErrorHook;
    inputErrorHook = nullptr;
    caughtError = number;
    std::longjmp(*hook, 1);
  }
  frame.errorCode = messageNumber;
  frame.exitCode = kErrorExitCode;
  reportRuntimeError();
}

uint16_t catchRuntimeError(void (*convert)(void*), void* context) {
  std::jmp_buf catcher;
  if (setjmp(catcher) != 0) return caughtError;
  inputErrorHook = &catcher;
  convert(context);
  inputErrorHook = nullptr;
  return 0;
}

void reportRuntimeError() {
  writeCrLf();
  uncheckedOutputMessage(frame.errorCode);
  if (frame.errorCode < message::kStartupErrorBase) {
    if (frame.errorCode < message::kEndsInInBase) uncheckedOutputText(lookupMessage(message::kIn));
    uncheckedOutputText(lookupMessage(message::kModule));
    for (int i = 0; i < 8; ++i) uncheckedOutput(static_cast<uint8_t>(moduleName[i]));
    uncheckedOutputText(lookupMessage(message::kAtAddress));
    writeHex4(frame.errorSegment);
    uncheckedOutput(':');
    writeHex4(frame.errorOffset);
  }
  writeCrLf();
  terminateProgram(frame.exitCode);
}

void breakExit() {
  platform().flushKeyboard();
  frame.errorCode = message::kBreak;
  uncheckedOutputText(lookupMessage(message::kBreak));
  terminateProgram(frame.exitCode);
}

void keyWait() {
  writeCrLf();
  uncheckedOutputText(lookupMessage(message::kHitAnyKey));
  pause(kKeyWaitPauseMs);
  platform().flushKeyboard();
  readKey();
  // Discards the second code of an extended key and anything typed after it.
  platform().flushKeyboard();
  writeCrLf();
}

}  // namespace rangsum
