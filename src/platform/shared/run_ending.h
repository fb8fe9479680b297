// The one rule that ends a run, written once for every platform: what went
// wrong during the run is noted here as it happens; at the end, once the
// display is given back, the rule writes the lines that name it on standard
// error and gives the exit status. The platform supplies only how an error
// code reads as a reason (Lines::errorLine) and the exit itself.
//
// The lines, in this order, each at most once:
//   "rangsum: read error on standard input: <reason>"  a read of standard input failed, or else
//   "rangsum: standard input ended during an entry (...)"
//   "rangsum: cannot put back the offset of standard input: <reason>"
//   "rangsum: write error on standard output: <reason>"
//   "rangsum: the terminal has gone away"                or else
//   "rangsum: <what the terminal refused>: <reason>"
// The status: the program's, 1 in place of a success after a failed write
// of standard output or a failed put-back of standard input's offset (an
// error's 255 stays: the program tells its status before its last flush, so
// a write that fails in that flush keeps it), 1 after the terminal was lost
// or refused a change.
#pragma once

#include <cstdint>

namespace rangsum {

class RunEnding {
 public:
  // The status the program ends with, told before its last flush of
  // standard output: a run that a failed write ends from then on ends with it.
  void noteExitStatus(int code) { status_ = code; }
  int exitStatus() const { return status_; }

  // The end has begun: a failure from here on (a write of the restore)
  // ends nothing more.
  void begin() { ending_ = true; }
  bool ending() const { return ending_; }

  // The first write of standard output that failed. named: false for a
  // failure that needs no word (Windows: the reader closed its pipe).
  void stdoutWriteFailed(uint32_t error, bool named = true) {
    if (stdoutError_ != 0) return;
    stdoutError_ = error;
    stdoutErrorNamed_ = named;
  }
  bool stdoutFailed() const { return stdoutError_ != 0; }

  // An entry was cut off by the end of redirected input: the dialogue shows
  // only "Unprintable error", since input whose lines end in line feeds
  // alone runs together into one entry that never ends.
  void stdinEndedInEntry() { stdinEndedInEntry_ = true; }

  // Standard input's offset could not be put back behind the last byte
  // taken, with the system's code: whatever reads the file next starts at
  // the wrong byte. The first failure counts.
  void stdinPutBackFailed(uint32_t error) {
    if (putBackError_ == 0) putBackError_ = error;
  }

  // The terminal (or console) went away: a write or read of it failed.
  void terminalLost() { terminalLost_ = true; }
  bool terminalIsLost() const { return terminalLost_; }
  // The terminal refused a change of its mode, with the system's code.
  void modeRefused(uint32_t error) { terminalRefused("cannot set the terminal's mode", error); }
  // The terminal could not be taken or set (what failed, as the line names
  // it); the first refusal counts.
  void terminalRefused(const char* what, uint32_t error) {
    if (refusal_ != nullptr) return;
    refusal_ = what;
    refusalError_ = error;
  }
  bool terminalWasRefused() const { return refusal_ != nullptr; }

  // Writes the lines (Lines has void errorLine(const char* what, uint32_t
  // error): "rangsum: what" and, for an error other than 0, its reason) and
  // returns the exit status of code, the program's status.
  // stdinReadError: the first failed read of standard input, 0 when none.
  template <typename Lines>
  int finish(int code, uint32_t stdinReadError, Lines& lines) const {
    if (stdinReadError != 0) {
      lines.errorLine("read error on standard input", stdinReadError);
    } else if (stdinEndedInEntry_) {
      lines.errorLine(
          "standard input ended during an entry"
          " (an entry ends with a carriage return, 0Dh; line feeds are ignored)",
          0);
    }
    if (putBackError_ != 0) {
      lines.errorLine("cannot put back the offset of standard input", putBackError_);
      if (code == 0) code = 1;
    }
    if (stdoutError_ != 0) {
      if (stdoutErrorNamed_) lines.errorLine("write error on standard output", stdoutError_);
      if (code == 0) code = 1;
    }
    if (terminalLost_) {
      lines.errorLine("the terminal has gone away", 0);
      code = 1;
    } else if (refusal_ != nullptr) {
      lines.errorLine(refusal_, refusalError_);
      code = 1;
    }
    return code;
  }

 private:
  int status_ = 0;
  bool ending_ = false;
  bool stdinEndedInEntry_ = false;
  bool terminalLost_ = false;
  bool stdoutErrorNamed_ = true;
  uint32_t stdoutError_ = 0;
  uint32_t putBackError_ = 0;
  const char* refusal_ = nullptr;
  uint32_t refusalError_ = 0;
};

}  // namespace rangsum
