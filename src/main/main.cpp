// Process entry point: hands the process to the run-time frame.
#include "frame/frame.h"
#include "main/main_routine.h"
#include "platform/system_platform.h"

int main() { rangsum::programStart(rangsum::systemPlatform(), rangsum::mainRoutine); }
