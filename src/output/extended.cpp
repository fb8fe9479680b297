// Choosing the arithmetic engine and preparing the processor's extended unit
// for a run.
#include "output/extended.h"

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
  const uint16_t found = x87::readControlWord();
  if (!controlWordSaved) {
    savedControlWord = found;
    controlWordSaved = true;
  }
  // 64-bit significand, rounding to nearest, all exceptions masked; the
  // other bits as found.
  x87::writeControlWord(static_cast<uint16_t>((found & ~x87::kPrecisionAndRounding) | x87::kSixtyFourBitsToNearest |
                                              x87::kExceptionMasks));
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
