// The platform of the real process: standard streams on descriptors 0 and 1,
// the environment, exit, and the display and keyboard of the controlling
// terminal (an invisible in-memory page when there is none).
#pragma once

#include "interface/platform.h"

namespace rangsum {

// The process's platform; created on first use, lives until exit. Creating
// it takes over the signals and the controlling terminal (raw mode), except
// in a background job whose standard streams are both redirected.
Platform& systemPlatform();

}  // namespace rangsum
