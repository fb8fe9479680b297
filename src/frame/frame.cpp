// Start-up, termination, run-time errors and the break path.
//
// A run-time error never returns to the place that raised it. Reported errors
// end the process through terminateProgram; while the input statement
// converts an item, an error instead jumps back to catchRuntimeError. That
// jump crosses only the number parser's frames, which hold no objects with
// destructors, and it allocates nothing.
#include "frame/frame.h"

#include <csetjmp>
#include <cstdlib>

#include "output/console.h"
#include "arith/extended.h"

namespace rangsum {

FrameState frame;

namespace {

Platform* currentPlatform = nullptr;
char moduleName[9] = "        ";
std::jmp_buf* inputErrorHook = nullptr;
uint16_t caughtError = 0;

// Milliseconds of the key wait's pause before it empties the keyboard buffer.
constexpr unsigned kKeyWaitPauseMs = 300;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

void writeHex4(uint16_t value) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  for (int shift = 12; shift >= 0; shift -= 4) consoleOutput(static_cast<uint8_t>(kDigits[(value >> shift) & 0xF]));
}

void writeCrLf() {
  consoleOutput(13);
  consoleOutput(10);
}

// The fatal start-up form, used while the main routine is not running.
[[noreturn]] void reportStartupError(uint16_t messageNumber) {
  if (messageNumber >= 0x9A00) {
    consoleOutputText(lookupMessage(message::kRunTimeErrorPrefix));
    writeMessage(messageNumber);
    terminateProgram(255);
  }
  writeMessage(messageNumber);
  terminateProgram(frame.exitCode);
}

}  // namespace

Platform& platform() { return *currentPlatform; }

void setModuleName(const char (&name)[9]) {
  for (int i = 0; i < 8; ++i) moduleName[i] = name[i];
}

void consoleOutput(uint8_t c) {
  if (frame.stdoutRedirected) {
    currentPlatform->writeStdoutByte(c);
  } else {
    teletypeWrite(c);
  }
}

void consoleOutputText(const char* text) {
  for (; *text != '\0'; ++text) consoleOutput(static_cast<uint8_t>(*text));
}

void programStart(Platform& platform, void (*mainRoutine)()) {
  currentPlatform = &platform;
  frame = FrameState{};
  inputErrorHook = nullptr;

  // Redirection: a handle that is not the console is redirected.
  frame.stdoutRedirected = !platform.isTerminal(1);
  frame.stdinRedirected = !platform.isTerminal(0);

  // The console state, taken over as the system leaves it; nothing is written.
  initConsole(platform);
  console.stdoutRedirected = frame.stdoutRedirected;
  console.stdinRedirected = frame.stdinRedirected;

  // Floating point: NO87 asks for the software emulation and may carry a text
  // that is shown before anything else.
  const char* no87 = platform.environmentValue("NO87");
  if (no87 != nullptr) {
    while (isBlank(*no87)) ++no87;
    if (*no87 != '\0') {
      consoleOutputText(no87);
      writeCrLf();
    }
  }
  frame.coprocessorPresent = no87 == nullptr && hardwareArithmeticAvailable();
  selectArithmeticEngine(frame.coprocessorPresent ? ArithmeticEngine::Hardware : ArithmeticEngine::Software);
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
  if (frame.errorCode != 0 && !frame.stdinRedirected && !frame.stdoutRedirected) keyWait();
  if (console.screenInUse) restoreConsole();
  endArithmetic();
  frame.running = false;
  // Error 62 comes only from the end of redirected input inside an entry;
  // the platform says so on standard error once the terminal is given back.
  if (frame.errorCode == message::kErrorBase + error::kInputPastEnd) currentPlatform->noteStdinEndedInEntry();
  currentPlatform->exitProcess(code & 0xFF);
  std::abort();  // a platform's exit never returns
}

void raiseRuntimeError(uint16_t number) {
  uint16_t messageNumber = number < 256 ? static_cast<uint16_t>(message::kErrorBase + number) : number;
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
  frame.exitCode = 255;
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
  writeMessage(frame.errorCode);
  if (frame.errorCode < 0x9800) {
    if (frame.errorCode < 0x9400) consoleOutputText(lookupMessage(message::kIn));
    consoleOutputText(lookupMessage(message::kModule));
    for (int i = 0; i < 8; ++i) consoleOutput(static_cast<uint8_t>(moduleName[i]));
    consoleOutputText(lookupMessage(message::kAtAddress));
    writeHex4(frame.errorSegment);
    consoleOutput(':');
    writeHex4(frame.errorOffset);
  }
  writeCrLf();
  terminateProgram(frame.exitCode);
}

void breakExit() {
  currentPlatform->flushKeyboard();
  frame.errorCode = message::kBreak;
  consoleOutputText(lookupMessage(message::kBreak));
  terminateProgram(frame.exitCode);
}

void keyWait() {
  writeCrLf();
  consoleOutputText(lookupMessage(message::kHitAnyKey));
  currentPlatform->pause(kKeyWaitPauseMs);
  currentPlatform->flushKeyboard();
  currentPlatform->readKey();
  // Discards the second code of an extended key and anything typed after it.
  currentPlatform->flushKeyboard();
  writeCrLf();
}

}  // namespace rangsum
