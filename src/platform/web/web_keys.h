// The keys of the page as PC keystrokes: one input event of the page in (a
// KeyboardEvent's key and code with its modifier keys, or one character of
// typed, composed or pasted text with an empty code), the character and
// scan code the PC keyboard gives for that key with its Shift, Ctrl and Alt
// state out. The same rules as the Windows console's keys, for the names the
// browser gives. Pure: no call out of the module.
#pragma once

#include "interface/platform.h"

namespace rangsum {

struct WebKey {
  bool isKeystroke = false;  // false: a modifier or lock key alone, a dead key, a key of the input method
  Keystroke key;
};

// The keystroke of an input event (modifiers: the web::kShift... bits):
//   a character (a key of one code point) is the page code of its glyph
//   (code page 437) with the key's scan code; one without a page code is an
//   unknown key (0, FFh);
//   Ctrl with a letter is its control code (01h..1Ah), with [ \ ] 6 - the
//   codes 1Bh..1Fh, with 2 character 0 and scan code 03h; Ctrl with another
//   character gives no keystroke, as on the PC;
//   Alt with a letter or a digit-row key is character 0 and the PC's Alt code;
//   Esc is 1Bh, Enter 0Dh (Ctrl-Enter 0Ah), Backspace 08h (Ctrl-Backspace
//   7Fh), Tab 09h and Shift-Tab (0, 0Fh); Ctrl-Break (Cancel, or Ctrl with
//   Pause) is character 0 with scan code 0;
//   the cursor keys, Ins, Del, Home, End, PgUp, PgDn, the keypad's centre
//   key (Clear) and F1..F12 are character 0 and their scan code alone or
//   with Shift, Ctrl or Alt (Ctrl before Alt before Shift);
//   any other key without a character is an unknown key (0, FFh).
WebKey webKeystroke(const char* key, const char* code, int modifiers);

}  // namespace rangsum
