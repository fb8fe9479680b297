// Random terminal input into the key decoder.
//
// Input layout: byte 0 chooses the settings (bit 0: UTF-8 locale, bit 1: the
// cursor position is awaited, bit 2: the cursor style is awaited, bit 3:
// byte FEh stands for the Esc timeout passing instead of being input); the
// rest is fed byte by byte, the keys taken after each.
//
// Checked: a byte gives at most a held sequence's worth of keys, a report
// is taken at most once per question, and a few timeouts in a row with no
// further byte always end whatever was held: nothing stays held for good.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "terminal/key_decoder.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

int takeKeys(rangsum::KeyDecoder& decoder) {
  int taken = 0;
  for (; decoder.keyReady(); ++taken) decoder.takeKey();
  return taken;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t flags = data[0];
  rangsum::KeyDecoder decoder(rangsum::KeyDecoderSettings{0x7F, (flags & 1) != 0});
  if (flags & 4) decoder.expectCursorStyleReport();
  if (flags & 2) decoder.expectCursorReport();
  int positions = 0, styles = 0;
  for (size_t i = 1; i < size; ++i) {
    if ((flags & 8) && data[i] == 0xFE) {
      decoder.expire();
    } else {
      decoder.feed(data[i]);
    }
    // One byte (or a timeout, which replays at most the held bytes) gives
    // at most a held sequence's worth of keys.
    check(takeKeys(decoder) <= 32);
    int row = 0, column = 0, style = 0;
    if (decoder.takeCursorReport(row, column)) ++positions;
    if (decoder.takeCursorStyleReport(style)) ++styles;
    check(style >= -1 && style <= 99);
  }
  check(positions <= ((flags & 2) ? 1 : 0));
  check(styles <= ((flags & 4) ? 1 : 0));
  for (int timeouts = 0; timeouts < 6 && decoder.holding(); ++timeouts) {
    takeKeys(decoder);
    decoder.expire();
  }
  check(!decoder.holding());
  return 0;
}
