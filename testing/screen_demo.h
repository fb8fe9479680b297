// A test program of the frame and the screen device: its main routine,
// shared by the screen_demo program that the terminal tests run in tmux and
// by those tests, which run it on the in-memory platform and compare pages.
#pragma once

namespace rangsum::demo {

// 0: the screen demo; N: the values 1..N on the running output line.
extern int countLimit;

void routine();

}  // namespace rangsum::demo
