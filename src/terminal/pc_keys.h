// The PC keyboard's codes for its non-character keys: each key's scan code
// alone and with Shift, Ctrl or Alt, as the keyboard tables give them. The
// key decoder picks one by the terminal's modifier parameter, the Windows
// console's keyboard by the control-key state of the key event.
#pragma once

#include <cstdint>

#include "terminal/key_decoder.h"

namespace rangsum {

// Each file that uses a key's codes has its own copy of the few bytes
// (namespace-scope constexpr: internal linkage), so that they are read as
// constants of that file.

// The scan codes of one key: alone (or with Shift where the PC keyboard gives
// the same code), with Shift, with Ctrl, with Alt.
struct KeyCodes {
  uint8_t plain, shift, ctrl, alt;
};

constexpr KeyCodes kUpKey{scan::kUp, scan::kUp, 0x8D, 0x98};
constexpr KeyCodes kDownKey{scan::kDown, scan::kDown, 0x91, 0xA0};
constexpr KeyCodes kRightKey{scan::kRight, scan::kRight, scan::kCtrlRight, 0x9D};
constexpr KeyCodes kLeftKey{scan::kLeft, scan::kLeft, scan::kCtrlLeft, 0x9B};
constexpr KeyCodes kHomeKey{scan::kHome, scan::kHome, scan::kCtrlHome, 0x97};
constexpr KeyCodes kEndKey{scan::kEnd, scan::kEnd, scan::kCtrlEnd, 0x9F};
constexpr KeyCodes kCenterKey{scan::kCenter, scan::kCenter, 0x8F, scan::kCenter};
constexpr KeyCodes kInsertKey{scan::kInsert, scan::kInsert, 0x92, 0xA2};
constexpr KeyCodes kDeleteKey{scan::kDelete, scan::kDelete, 0x93, 0xA3};
constexpr KeyCodes kPageUpKey{scan::kPageUp, scan::kPageUp, scan::kCtrlPageUp, 0x99};
constexpr KeyCodes kPageDownKey{scan::kPageDown, scan::kPageDown, scan::kCtrlPageDown, 0xA1};

constexpr KeyCodes functionKey(int n) {  // n = 1..12
  if (n == 11) return KeyCodes{scan::kF11, 0x87, 0x89, 0x8B};
  if (n == 12) return KeyCodes{scan::kF12, 0x88, 0x8A, 0x8C};
  return KeyCodes{static_cast<uint8_t>(scan::kF1 + n - 1), static_cast<uint8_t>(scan::kShiftF1 + n - 1),
                  static_cast<uint8_t>(scan::kCtrlF1 + n - 1), static_cast<uint8_t>(scan::kAltF1 + n - 1)};
}

}  // namespace rangsum
