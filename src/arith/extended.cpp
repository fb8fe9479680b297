// Choosing the arithmetic engine and preparing the processor's extended unit
// for a run.
#include "arith/extended.h"

namespace rangsum {
namespace {

#if RANGSUM_HAVE_X87_UNIT
uint16_t savedControlWord = 0;
bool controlWordSaved = false;
#endif

}  // namespace

void selectArithmeticEngine(ArithmeticEngine engine) {
  detail::activeEngine = hardwareArithmeticAvailable() ? engine : ArithmeticEngine::Software;
}

ArithmeticEngine selectedArithmeticEngine() { return detail::activeEngine; }

void beginArithmetic() {
#if RANGSUM_HAVE_X87_UNIT
  // The first call of a run keeps what it finds; later calls (after an
  // error) only put the run's setting back.
  if (!controlWordSaved) {
    savedControlWord = x87::readControlWord();
    controlWordSaved = true;
  }
  x87::writeControlWord(x87::kRunControlWord);
#endif
}

void endArithmetic() {
#if RANGSUM_HAVE_X87_UNIT
  if (controlWordSaved) {
    x87::writeControlWord(savedControlWord);
    controlWordSaved = false;
  }
#endif
}

}  // namespace rangsum
