// The platform of the real process on Windows: the standard handles, the
// environment, exit, and the display and keyboard of the console (an
// invisible in-memory page when the process has none).
#pragma once

#include "interface/platform.h"

namespace rangsum {

// The process's platform; created on first use, lives until exit. Creating
// it takes over the console's input mode and installs the console control
// handler (Ctrl-C, Ctrl-Break, closing the window, logoff, shutdown).
Platform& systemPlatform();

// A platform of its own, made on the calls of the seam as they are now,
// handed to use and dropped after: for tests, which stand in for the console
// and the exit (system_calls.h). Ends like the process's platform, through
// the seam's exitProcess.
void withNewSystemPlatform(void (*use)(Platform& platform, void* context), void* context);

}  // namespace rangsum
