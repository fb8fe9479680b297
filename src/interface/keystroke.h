// One keystroke as the PC keyboard reports it, and the PC keyboard's scan
// codes by name: the one table of them. The key decoder and the Windows
// console's keys make keystrokes with these codes, the line editor reads them.
#pragma once

#include <cstdint>

namespace rangsum {

// A character code, or for a key that is no character, character 0 and the
// key's scan code. Ctrl-Break is character 0 with scan code 0.
struct Keystroke {
  uint8_t character = 0;
  uint8_t scanCode = 0;
  bool operator==(const Keystroke&) const = default;
};

// The scan codes, as the PC keyboard's tables give them: the key alone, then
// with Shift (where it differs), Ctrl and Alt.
namespace scan {
// The keystroke of a character that comes from no key (a terminal's byte, a
// redirected input's), and Ctrl-Break's.
inline constexpr uint8_t kNone = 0x00;
inline constexpr uint8_t kEscape = 0x01;
inline constexpr uint8_t kShiftTab = 0x0F;
inline constexpr uint8_t kC = 0x2E;  // the C key, of Ctrl-C

inline constexpr uint8_t kF1 = 0x3B;  // F1..F10 are 3Bh..44h
inline constexpr uint8_t kHome = 0x47;
inline constexpr uint8_t kUp = 0x48;
inline constexpr uint8_t kPageUp = 0x49;
inline constexpr uint8_t kLeft = 0x4B;
inline constexpr uint8_t kCenter = 0x4C;  // the keypad's centre key
inline constexpr uint8_t kRight = 0x4D;
inline constexpr uint8_t kEnd = 0x4F;
inline constexpr uint8_t kDown = 0x50;
inline constexpr uint8_t kPageDown = 0x51;
inline constexpr uint8_t kInsert = 0x52;
inline constexpr uint8_t kDelete = 0x53;
inline constexpr uint8_t kShiftF1 = 0x54;  // Shift-F1..F10 are 54h..5Dh
inline constexpr uint8_t kCtrlF1 = 0x5E;   // Ctrl-F1..F10 are 5Eh..67h
inline constexpr uint8_t kAltF1 = 0x68;    // Alt-F1..F10 are 68h..71h

inline constexpr uint8_t kCtrlLeft = 0x73;
inline constexpr uint8_t kCtrlRight = 0x74;
inline constexpr uint8_t kCtrlEnd = 0x75;
inline constexpr uint8_t kCtrlPageDown = 0x76;
inline constexpr uint8_t kCtrlHome = 0x77;
inline constexpr uint8_t kAlt1 = 0x78;  // Alt-1..Alt-9 are 78h..80h
inline constexpr uint8_t kAlt0 = 0x81;
inline constexpr uint8_t kAltMinus = 0x82;
inline constexpr uint8_t kAltEquals = 0x83;
inline constexpr uint8_t kCtrlPageUp = 0x84;
inline constexpr uint8_t kF11 = 0x85;
inline constexpr uint8_t kF12 = 0x86;
inline constexpr uint8_t kShiftF11 = 0x87;
inline constexpr uint8_t kShiftF12 = 0x88;
inline constexpr uint8_t kCtrlF11 = 0x89;
inline constexpr uint8_t kCtrlF12 = 0x8A;
inline constexpr uint8_t kAltF11 = 0x8B;
inline constexpr uint8_t kAltF12 = 0x8C;
inline constexpr uint8_t kCtrlUp = 0x8D;
inline constexpr uint8_t kCtrlCenter = 0x8F;
inline constexpr uint8_t kCtrlDown = 0x91;
inline constexpr uint8_t kCtrlInsert = 0x92;
inline constexpr uint8_t kCtrlDelete = 0x93;
inline constexpr uint8_t kAltHome = 0x97;
inline constexpr uint8_t kAltUp = 0x98;
inline constexpr uint8_t kAltPageUp = 0x99;
inline constexpr uint8_t kAltLeft = 0x9B;
inline constexpr uint8_t kAltRight = 0x9D;
inline constexpr uint8_t kAltEnd = 0x9F;
inline constexpr uint8_t kAltDown = 0xA0;
inline constexpr uint8_t kAltPageDown = 0xA1;
inline constexpr uint8_t kAltInsert = 0xA2;
inline constexpr uint8_t kAltDelete = 0xA3;
// A key the terminal reported that the PC keyboard tables do not name: a
// non-character key with a scan code of no known key.
inline constexpr uint8_t kUnknown = 0xFF;
}  // namespace scan

// The keystrokes that the platforms make themselves.
inline constexpr Keystroke kCtrlBreakKeystroke{0, scan::kNone};
inline constexpr Keystroke kCtrlCKeystroke{0x03, scan::kC};

}  // namespace rangsum
