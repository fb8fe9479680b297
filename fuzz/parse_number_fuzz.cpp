// Numeric text parsing on arbitrary bytes: never a crash or a read past the
// text; either a value comes back or Overflow or Type mismatch is raised; the
// new position never passes the end of the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "frame/frame.h"
#include "input/parse_number.h"

namespace {

struct Call {
  const uint8_t* text;
  uint16_t start;
  rangsum::ValueType target;
  rangsum::ParsedNumber result;
};

void convert(void* context) {
  Call* call = static_cast<Call*>(context);
  call->result = rangsum::parseNumber(call->text, call->start, call->target);
}

constexpr rangsum::ValueType kTargets[3] = {rangsum::ValueType::Integer, rangsum::ValueType::Single,
                                            rangsum::ValueType::Double};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 301) return 0;
  // The first byte picks the target; the rest is the text, copied with its
  // NUL into a buffer of exactly that size so that any read past it is caught.
  const rangsum::ValueType target = kTargets[data[0] % 3];
  const size_t length = size - 1;
  uint8_t* text = static_cast<uint8_t*>(std::malloc(length + 1));
  std::memcpy(text, data + 1, length);
  text[length] = 0;
  const size_t end = std::strlen(reinterpret_cast<const char*>(text));

  rangsum::frame.running = true;
  Call call{text, 0, target, {}};
  const uint16_t error = rangsum::catchRuntimeError(convert, &call);
  if (error != 0 && error != rangsum::error::kOverflow && error != rangsum::error::kTypeMismatch) std::abort();
  if (error == 0) {
    if (call.result.position > end) std::abort();
    if (call.result.delimiter == 0 && call.result.position != end) std::abort();
    // Each further item starts where the last one ended, as the input
    // statement reads a line; this also exercises positions other than 0.
    while (call.result.delimiter != 0) {
      const uint16_t from = call.result.position;
      call.start = from;
      if (rangsum::catchRuntimeError(convert, &call) != 0) break;
      if (call.result.position > end) std::abort();
      if (call.result.delimiter != 0 && call.result.position <= from) std::abort();
      if (call.result.delimiter == 0 && call.result.position != end) std::abort();
    }
  }
  std::free(text);
  return 0;
}
