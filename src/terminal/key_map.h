// The key map: the sequence parser's events as PC keystrokes. Each event
// that is a key is one keystroke; a sequence of no known key is the unknown
// key (character 0, scan code FFh). Pure functions of the event.
#pragma once

#include <cstdint>

#include "interface/keystroke.h"
#include "terminal/sequence_parser.h"

namespace rangsum {
namespace keymap {

// A byte outside any sequence: the terminal's erase byte (0 = none) is
// Backspace, every other byte that character.
Keystroke characterKey(uint8_t byte, uint8_t eraseByte);
// A UTF-8 character: the page code of the same glyph, else the unknown key.
Keystroke codePointKey(uint32_t code);
// Esc, with no sequence after it.
inline constexpr Keystroke kEscapeKey{0x1B, scan::kNone};
// Bytes that make no character, a sequence of no known key.
inline constexpr Keystroke kUnknownKey{0, scan::kUnknown};
// CSI M with no mouse report after it: st's Ctrl-Del.
Keystroke mouseIntroducerAloneKey();

// A CSI, SS3 or CSI [ sequence that is no report.
Keystroke csiKey(const Sequence& sequence);
Keystroke ss3Key(const Sequence& sequence);
Keystroke linuxFunctionKey(const Sequence& sequence);

}  // namespace keymap
}  // namespace rangsum
