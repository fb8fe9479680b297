// Runs a main routine as a whole run of the program on a test platform: the
// in-memory platform, or one that forwards to it. Its exitProcess leaves by
// ProgramExit, which the harness catches, so that the test regains control
// with the run's exit code.
#pragma once

#include "frame/frame.h"
#include "testing/memory_platform.h"

namespace rangsum::testing {

// What runRoutine gives when programStart came back instead of ending the
// run (it never should).
inline constexpr int kRoutineReturned = -100;

inline int runRoutine(Platform& platform, void (*mainRoutine)()) {
  try {
    programStart(platform, mainRoutine);
  } catch (const ProgramExit& exit) {
    return exit.code;
  }
  return kRoutineReturned;
}

}  // namespace rangsum::testing
