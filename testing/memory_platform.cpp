/*
 * Plays a scripted user and a scripted standard input against the program, and records what it
 * does. Keys are consumed through a burst index and a position within that burst; input bytes
 * through one offset and the end of the block last read. Ending a run is an exception, so control
 * returns to the test through the program's own frames.
 */
#include "testing/memory_platform.h"

#include <algorithm>

namespace rangsum {

MemoryPlatform::MemoryPlatform() { page.reset(80, 25); }

void MemoryPlatform::typeAhead(const std::vector<Keystroke>& burst) { bursts_.push_back(burst); }

void MemoryPlatform::typeAhead(const std::string& characters) {
  std::vector<Keystroke> burst;
  for (char c : characters) burst.push_back(Keystroke{static_cast<uint8_t>(c), 0});
  bursts_.push_back(burst);
}

void MemoryPlatform::typeSlowly(const std::string& characters) {
  for (char c : characters) bursts_.push_back({Keystroke{static_cast<uint8_t>(c), 0}});
}

void MemoryPlatform::pressKey(uint8_t character, uint8_t scanCode) {
  bursts_.push_back({Keystroke{character, scanCode}});
}

// The empty burst in front absorbs a flush. With "a" read and then flushed, the position stays in
// the first burst and this key survives.
void MemoryPlatform::pressKeyLater(uint8_t character, uint8_t scanCode) {
  bursts_.push_back({});
  pressKey(character, scanCode);
}

void MemoryPlatform::setTextMode(uint8_t columns, uint8_t rows) {
  ++modeSwitches;
  page.reset(columns, rows);
}

bool MemoryPlatform::restoreDisplayMode(const DisplayState& saved) {
  ++modeSwitches;
  display = saved;
  page.reset(saved.columns, saved.rows);
  return true;
}

Keystroke MemoryPlatform::readKey() {
  // Skip exhausted bursts: the program waited, the user typed the next one.
  while (burst_ < bursts_.size() && inBurst_ >= bursts_[burst_].size()) {
    ++burst_;
    inBurst_ = 0;
  }
  // exitProcess throws, so the indexing below never sees a burst past the end.
  if (burst_ >= bursts_.size()) {
    // The script ran out: the test forgot a key. End the run visibly.
    exitProcess(-2);
  }
  ++keysRead;
  return bursts_[burst_][inBurst_++];
}

// Never moves to the next burst, so it stays false between bursts until readKey is called.
bool MemoryPlatform::keyWaiting() { return burst_ < bursts_.size() && inBurst_ < bursts_[burst_].size(); }

void MemoryPlatform::flushKeyboard() {
  ++keyboardFlushes;
  // Drops only the current burst's rest: with "abc" and one key read, the position goes from 1 to
  // 3.
  if (burst_ < bursts_.size()) inBurst_ = bursts_[burst_].size();
}

void MemoryPlatform::pause(unsigned milliseconds) { pauses.push_back(milliseconds); }

void MemoryPlatform::note(char what, long long value) {
  // Five bytes written at offset 3 add "w5@3 ".
  if (traceCalls) trace += what + std::to_string(value) + '@' + std::to_string(stdinNext_) + ' ';
}

// The end of an entry gives the rest of a block back to the file.
void MemoryPlatform::endLineEntry() {
  note('e', 0);
  blockEnd_ = stdinNext_;
}

int MemoryPlatform::readStdinByte() {
  // Ten bytes in blocks of 4 give block ends 4, 8 and 10. For a pipe the end stays 0, so no byte
  // is ever offered without a wait.
  if (stdinBlock != 0 && stdinNext_ == blockEnd_ && stdinNext_ < stdinBytes.size()) {
    ++stdinBlockReads;
    blockEnd_ = std::min(stdinBytes.size(), stdinNext_ + stdinBlock);
  }
  if (stdinNext_ >= stdinBytes.size()) return -1;
  return static_cast<unsigned char>(stdinBytes[stdinNext_++]);
}

int MemoryPlatform::readStdinByteIfThere() {
  // Also the answer at the end of the input; only readStdinByte reports that, with -1.
  if (stdinNext_ >= blockEnd_) return kStdinByteNotThere;
  return static_cast<unsigned char>(stdinBytes[stdinNext_++]);
}

StdinRun MemoryPlatform::stdinRun() {
  if (!stdinRuns || stdinNext_ >= blockEnd_) return {};
  return StdinRun{reinterpret_cast<const uint8_t*>(stdinBytes.data()) + stdinNext_, blockEnd_ - stdinNext_};
}

// More than the run holds is a fault of the caller; it shows as an offset
// behind the block's end.
void MemoryPlatform::takeStdinRun(size_t count) {
  ++stdinRunTakes;
  stdinNext_ += count;
}

const char* MemoryPlatform::environmentValue(const char* name) {
  auto found = environment.find(name);
  return found == environment.end() ? nullptr : found->second.c_str();
}

void MemoryPlatform::exitProcess(int code) {
  note('x', code);
  exitCode = code;
  throw ProgramExit{code};
}

void MemoryPlatform::writeStdout(const uint8_t* bytes, size_t length) {
  note('w', static_cast<long long>(length));
  stdoutBytes.append(reinterpret_cast<const char*>(bytes), length);
  // Exactly the limit still passes, and the bytes beyond it are kept. No 'x' enters the trace
  // here, unlike in exitProcess.
  if (stdoutBytes.size() > stdoutLimit) {
    exitCode = -1;
    throw ProgramExit{-1};
  }
}

std::string MemoryPlatform::row(int number) const {
  char text[kMaxPageColumns + 1];
  page.rowText(number, text);
  return text;
}

std::string MemoryPlatform::trimmedRow(int number) const {
  std::string text = row(number);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace rangsum
