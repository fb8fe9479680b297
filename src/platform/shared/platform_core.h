// The part of the Platform interface that every process platform implements
// alike, over the shared pieces: standard input through the block reader,
// the run's ending through the one rule. Base is the rest of the platform's
// shared half (PagedDisplay for a platform whose display is a page drawn in
// updates); Owner, the platform that derives from this, supplies only its
// primitives:
//   void present();                                 the display brought up to date
//   void paceUpdates();                             an update when one is due
//   void afterStdinWait();                          checked after a read that waited
//   void restoreDisplay();                          the display given back at the end
//   void errorLine(const char* what, uint32_t error);   a line on standard error
//   [[noreturn]] void exitWith(int status);         the process ended
#pragma once

#include <cstdint>

#include "platform/shared/run_ending.h"
#include "platform/shared/stdin_blocks.h"

namespace rangsum {

template <typename Base, typename Source, typename Owner>
class PlatformCore : public Base {
 public:
  int readStdinByteIfThere() override { return stdinByteIfThere(stdin_, owner()); }
  int readStdinByte() override { return stdinByte(stdin_, owner()); }
  StdinRun stdinRun() override { return stdin_.run(); }
  void takeStdinRun(size_t count) override { stdin_.take(count); }
  void noteStdinEndedInEntry() override { ending_.stdinEndedInEntry(); }
  void noteExitStatus(int code) override { ending_.noteExitStatus(code); }
  [[noreturn]] void exitProcess(int code) override { endRun(code); }

 protected:
  // The first write of standard output that fails ends the run, with the
  // status the program told (a success becomes 1); named: false for a
  // failure that needs no line.
  void stdoutWriteFailed(uint32_t error, bool named = true) {
    ending_.stdoutWriteFailed(error, named);
    if (!ending_.ending()) endRun(ending_.exitStatus());
  }
  // Puts standard input's offset back, gives the display back, names what
  // went wrong and ends the process with the status the rule gives code.
  [[noreturn]] void endRun(int code) {
    ending_.begin();
    stdin_.restoreOffset();
    if (stdin_.putBackError() != 0) ending_.stdinPutBackFailed(stdin_.putBackError());
    owner().restoreDisplay();
    owner().exitWith(ending_.finish(code, stdin_.firstError(), owner()));
  }

  StdinBlocks<Source> stdin_;
  RunEnding ending_;

 private:
  Owner& owner() { return static_cast<Owner&>(*this); }
};

}  // namespace rangsum
