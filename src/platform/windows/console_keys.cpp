#include "platform/windows/console_keys.h"

#include "interface/keystroke.h"
#include "terminal/pc_keys.h"
#include "terminal/terminal_glyphs.h"

namespace rangsum {
namespace {

constexpr DWORD kAlt = LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED;
constexpr DWORD kCtrl = LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED;

// The named non-character keys by virtual-key code.
const KeyCodes* namedKey(WORD virtualKey) {
  static constexpr KeyCodes kFunctionKeys[12] = {functionKey(1), functionKey(2),  functionKey(3),  functionKey(4),
                                                 functionKey(5), functionKey(6),  functionKey(7),  functionKey(8),
                                                 functionKey(9), functionKey(10), functionKey(11), functionKey(12)};
  if (virtualKey >= VK_F1 && virtualKey <= VK_F12) return &kFunctionKeys[virtualKey - VK_F1];
  switch (virtualKey) {
    case VK_UP:
      return &kUpKey;
    case VK_DOWN:
      return &kDownKey;
    case VK_LEFT:
      return &kLeftKey;
    case VK_RIGHT:
      return &kRightKey;
    case VK_HOME:
      return &kHomeKey;
    case VK_END:
      return &kEndKey;
    case VK_PRIOR:
      return &kPageUpKey;
    case VK_NEXT:
      return &kPageDownKey;
    case VK_INSERT:
      return &kInsertKey;
    case VK_DELETE:
      return &kDeleteKey;
    case VK_CLEAR:
      return &kCenterKey;
    default:
      return nullptr;
  }
}

// Keys that make no keystroke of their own: the modifiers and locks, and
// Ctrl-Break's key, which arrives as a control event.
bool makesNoKeystroke(WORD virtualKey) {
  switch (virtualKey) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_LSHIFT:
    case VK_RSHIFT:
    case VK_LCONTROL:
    case VK_RCONTROL:
    case VK_LMENU:
    case VK_RMENU:
    case VK_LWIN:
    case VK_RWIN:
    case VK_APPS:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
    case VK_PAUSE:
    case VK_CANCEL:
      return true;
    default:
      return false;
  }
}

// The PC's code for Alt with a key of the typewriter block, scan::kNone for none.
uint8_t altCode(WORD virtualKey, WORD scanCode) {
  if (virtualKey >= 'A' && virtualKey <= 'Z') return static_cast<uint8_t>(scanCode);
  if (virtualKey >= '1' && virtualKey <= '9') return static_cast<uint8_t>(scan::kAlt1 + (virtualKey - '1'));
  if (virtualKey == '0') return scan::kAlt0;
  if (virtualKey == VK_OEM_MINUS) return scan::kAltMinus;
  if (virtualKey == VK_OEM_PLUS) return scan::kAltEquals;
  return scan::kNone;
}

ConsoleKey keystroke(uint8_t character, uint8_t scanCode) {
  return ConsoleKey{ConsoleKeyKind::Keystroke, {character, scanCode}};
}

}  // namespace

ConsoleKey consoleKeystroke(const KEY_EVENT_RECORD& event) {
  const WORD virtualKey = event.wVirtualKeyCode;
  if (!event.bKeyDown || makesNoKeystroke(virtualKey)) return {};
  const DWORD state = event.dwControlKeyState;
  const bool ctrl = (state & kCtrl) != 0, alt = (state & kAlt) != 0, shift = (state & SHIFT_PRESSED) != 0;
  const uint8_t keyScan = static_cast<uint8_t>(event.wVirtualScanCode);
  if (const KeyCodes* key = namedKey(virtualKey)) {
    return keystroke(0, ctrl ? key->ctrl : alt ? key->alt : shift ? key->shift : key->plain);
  }
  // AltGr is Ctrl and right Alt together and types a character.
  const bool altGr = (state & RIGHT_ALT_PRESSED) && (state & LEFT_CTRL_PRESSED);
  if (alt && !ctrl && !altGr) {
    const uint8_t code = altCode(virtualKey, event.wVirtualScanCode);
    if (code != scan::kNone) return keystroke(0, code);
  }
  if (virtualKey == VK_ESCAPE) return keystroke(0x1B, keyScan);
  // Backspace is 08h, Ctrl-Backspace 7Fh, whichever the console gives.
  if (virtualKey == VK_BACK) return keystroke(ctrl ? 0x7F : 0x08, keyScan);
  if (virtualKey == VK_TAB && shift) return keystroke(0, scan::kShiftTab);
  const wchar_t character = event.uChar.UnicodeChar;
  if (character != 0) {
    if (character < 0x80) return keystroke(static_cast<uint8_t>(character), keyScan);
    const int code = pageCodeForCodePoint(character);
    // A typed E0h or F0h comes with scan code 0, as from the PC's Alt and
    // keypad: with a scan code they mark the enhanced keyboard's keys.
    if (code >= 0) return keystroke(static_cast<uint8_t>(code), code == 0xE0 || code == 0xF0 ? scan::kNone : keyScan);
    return keystroke(0, scan::kUnknown);
  }
  if (virtualKey == 0) return {};
  return keystroke(0, scan::kUnknown);
}

}  // namespace rangsum
