// Process entry point. The command line is read first: `rangsum --help` and
// `rangsum --version` answer on standard output, any other argument is
// refused on standard error (exit status 2), each before anything takes over
// the terminal; with no argument the process goes to the run-time frame.
#include "frame/frame.h"
#include "main/command_line.h"
#include "main/main_routine.h"
#if defined(_WIN32)
#include "platform/windows/plain_output.h"
#include "platform/windows/system_platform.h"
#elif defined(__EMSCRIPTEN__)
#include "platform/web/plain_output.h"
#include "platform/web/system_platform.h"
#else
#include "platform/posix/plain_output.h"
#include "platform/posix/system_platform.h"
#endif

int main(int argc, char** argv) {
  const rangsum::CommandLine line = rangsum::readCommandLine(argc, argv);
  switch (line.action) {
    case rangsum::CommandAction::Help:
      return rangsum::writePlainOutput(rangsum::kHelpText, rangsum::kHelpTextLength);
    case rangsum::CommandAction::Version:
      return rangsum::writePlainOutput(rangsum::kVersionText, rangsum::kVersionTextLength);
    case rangsum::CommandAction::Refuse: {
      char text[1024];
      rangsum::writePlainError(text, rangsum::refusalText(line, text, sizeof text));
      return rangsum::kUsageExitStatus;
    }
    case rangsum::CommandAction::Run:
      break;
  }
  rangsum::programStart(rangsum::systemPlatform(), rangsum::mainRoutine);
}
