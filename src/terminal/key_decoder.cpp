// The key decoder: the parser's events go to the answer taker first (a
// report is never a key), then to the key map. The sequences each stage
// knows are listed at the top of sequence_parser.cpp, answer_taker.cpp and
// key_map.cpp.
#include "terminal/key_decoder.h"

#include "terminal/key_map.h"

namespace rangsum {

void KeyDecoder::clear() {
  keys_.clear();
  parser_.clear();
  answers_.byteCame();
}

void KeyDecoder::expire() {
  if (!parser_.holding()) return;
  if (answers_.holdLonger(parser_.where(), parser_.held())) return;
  parser_.expire();
}

void KeyDecoder::character(uint8_t byte) { keys_.push(keymap::characterKey(byte, settings_.eraseByte)); }
void KeyDecoder::codePoint(uint32_t code) { keys_.push(keymap::codePointKey(code)); }
void KeyDecoder::escape() { keys_.push(keymap::kEscapeKey); }
void KeyDecoder::malformed() { keys_.push(keymap::kUnknownKey); }

void KeyDecoder::csi(const Sequence& sequence) {
  if (answers_.takeReport(sequence)) return;
  keys_.push(keymap::csiKey(sequence));
}

void KeyDecoder::ss3(const Sequence& sequence) { keys_.push(keymap::ss3Key(sequence)); }
void KeyDecoder::linuxFunction(const Sequence& sequence) { keys_.push(keymap::linuxFunctionKey(sequence)); }
void KeyDecoder::controlString(const Sequence& string) { answers_.takeString(string); }
void KeyDecoder::mouseIntroducerAlone() { keys_.push(keymap::mouseIntroducerAloneKey()); }

// A sequence broken off: an unknown key, unless it may have been a report
// (then it is dropped).
void KeyDecoder::brokenOff(Unfinished where, const Sequence& held) {
  if (!answers_.mayBeAnswer(where, held)) keys_.push(keymap::kUnknownKey);
}

}  // namespace rangsum
