#include "main/main_routine.h"

#include "frame/frame.h"

namespace rangsum {

// Placeholder main routine until the summation program exists: it ends the
// run in order at once.
void mainRoutine() { programEnd(); }

}  // namespace rangsum
