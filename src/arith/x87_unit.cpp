// Reading and writing the x87 control word.
#include "arith/x87_unit.h"

#if RANGSUM_HAVE_X87_UNIT

namespace rangsum::x87 {

uint16_t readControlWord() {
  uint16_t word = 0;
  asm volatile("fnstcw %0" : "=m"(word) : : "memory");
  return word;
}

void writeControlWord(uint16_t word) { asm volatile("fldcw %0" : : "m"(word) : "memory"); }

}  // namespace rangsum::x87

#endif
