// The platform of the program in a web page: the page's canvas as the
// display, the page's keyboard, buttons and pasted text as the keyboard, the
// page's address as the environment; no redirected streams.
#pragma once

#include "interface/platform.h"

namespace rangsum {

// The page's platform; created on first use, lives until the run ends.
Platform& systemPlatform();

}  // namespace rangsum
