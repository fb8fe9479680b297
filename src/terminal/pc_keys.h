// The PC keyboard's codes for its non-character keys: each key's scan code
// alone and with Shift, Ctrl or Alt, as the keyboard tables give them. The
// key decoder picks one by the terminal's modifier parameter, the Windows
// console's keyboard by the control-key state of the key event.
#pragma once

#include <cstdint>

#include "interface/keystroke.h"

namespace rangsum {

// Each file that uses a key's codes has its own copy of the few bytes
// (namespace-scope constexpr: internal linkage), so that they are read as
// constants of that file.

// The scan codes of one key: alone (or with Shift where the PC keyboard gives
// the same code), with Shift, with Ctrl, with Alt.
struct KeyCodes {
  uint8_t plain, shift, ctrl, alt;
};

constexpr KeyCodes kUpKey{scan::kUp, scan::kUp, scan::kCtrlUp, scan::kAltUp};
constexpr KeyCodes kDownKey{scan::kDown, scan::kDown, scan::kCtrlDown, scan::kAltDown};
constexpr KeyCodes kRightKey{scan::kRight, scan::kRight, scan::kCtrlRight, scan::kAltRight};
constexpr KeyCodes kLeftKey{scan::kLeft, scan::kLeft, scan::kCtrlLeft, scan::kAltLeft};
constexpr KeyCodes kHomeKey{scan::kHome, scan::kHome, scan::kCtrlHome, scan::kAltHome};
constexpr KeyCodes kEndKey{scan::kEnd, scan::kEnd, scan::kCtrlEnd, scan::kAltEnd};
constexpr KeyCodes kCenterKey{scan::kCenter, scan::kCenter, scan::kCtrlCenter, scan::kCenter};
constexpr KeyCodes kInsertKey{scan::kInsert, scan::kInsert, scan::kCtrlInsert, scan::kAltInsert};
constexpr KeyCodes kDeleteKey{scan::kDelete, scan::kDelete, scan::kCtrlDelete, scan::kAltDelete};
constexpr KeyCodes kPageUpKey{scan::kPageUp, scan::kPageUp, scan::kCtrlPageUp, scan::kAltPageUp};
constexpr KeyCodes kPageDownKey{scan::kPageDown, scan::kPageDown, scan::kCtrlPageDown, scan::kAltPageDown};

constexpr KeyCodes functionKey(int n) {  // n = 1..12
  if (n == 11) return KeyCodes{scan::kF11, scan::kShiftF11, scan::kCtrlF11, scan::kAltF11};
  if (n == 12) return KeyCodes{scan::kF12, scan::kShiftF12, scan::kCtrlF12, scan::kAltF12};
  return KeyCodes{static_cast<uint8_t>(scan::kF1 + n - 1), static_cast<uint8_t>(scan::kShiftF1 + n - 1),
                  static_cast<uint8_t>(scan::kCtrlF1 + n - 1), static_cast<uint8_t>(scan::kAltF1 + n - 1)};
}

}  // namespace rangsum
