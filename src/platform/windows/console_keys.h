// The keys of the Windows console as PC keystrokes: one key event of
// ReadConsoleInputW in, the character and scan code the PC keyboard gives
// for that key with its Shift, Ctrl and Alt state out. Pure: no call to the
// system, so that the table is tested without a console.
#pragma once

#include <windows.h>

#include "interface/platform.h"

namespace rangsum {

// What one key event is for the program.
enum class ConsoleKeyKind : uint8_t {
  None,       // a key release, a modifier or lock key alone: no keystroke
  Keystroke,  // the keystroke, wRepeatCount times
};

struct ConsoleKey {
  ConsoleKeyKind kind = ConsoleKeyKind::None;
  Keystroke key;
};

// The keystroke of a key event:
//   a character (UnicodeChar) is the page code of its glyph (code page 437)
//   with the key's scan code; Esc is 1Bh, also where the console gives it
//   character 0; Backspace is 08h and Ctrl-Backspace 7Fh, also where the
//   console gives the other; Ctrl-C (processed input off) is 03h; a character without a
//   page code is an unknown key (0, FFh);
//   Alt with a letter or a digit-row key is character 0 and the PC's Alt
//   code (the letter's scan code; 78h..83h for 1..0, - and =);
//   the cursor keys, Ins, Del, Home, End, PgUp, PgDn, the keypad's centre
//   key and F1..F12 are character 0 and their scan code alone or with Shift,
//   Ctrl or Alt (Ctrl before Alt before Shift); Shift-Tab is (0, 0Fh);
//   any other key without a character is an unknown key (0, FFh).
ConsoleKey consoleKeystroke(const KEY_EVENT_RECORD& event);

}  // namespace rangsum
