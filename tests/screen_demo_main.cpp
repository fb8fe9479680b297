// The screen demo as a program of its own, on the real platform:
//   screen_demo            the demo
//   screen_demo count N    the values 1..N on the running output line
#include <cstdlib>
#include <cstring>

#include "frame/frame.h"
#include "platform/posix/system_platform.h"
#include "testing/screen_demo.h"

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "count") == 0) rangsum::demo::countLimit = std::atoi(argv[2]);
  rangsum::programStart(rangsum::systemPlatform(), rangsum::demo::routine);
}
