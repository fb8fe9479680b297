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

}  // namespace rangsum
