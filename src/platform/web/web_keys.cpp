#include "platform/web/web_keys.h"

#include <cstdint>
#include <cstring>

#include "interface/keystroke.h"
#include "platform/web/system_calls.h"
#include "terminal/pc_keys.h"
#include "terminal/terminal_glyphs.h"

namespace rangsum {
namespace {

bool named(const char* key, const char* name) { return std::strcmp(key, name) == 0; }

// Keys that make no keystroke of their own: the modifiers and locks, a dead
// key (its character comes with the next key, as composed text), a key the
// input method takes (its text comes as composed text), and Pause alone.
bool makesNoKeystroke(const char* key) {
  static constexpr const char* kNames[] = {
      "Shift",   "Control", "Alt",          "AltGraph", "Meta",   "OS",         "Super",      "Hyper",
      "Fn",      "FnLock",  "CapsLock",     "NumLock",  "Symbol", "SymbolLock", "ScrollLock", "Dead",
      "Process", "Compose", "Unidentified", "Pause",    "Eisu",   "KanaMode"};
  for (const char* name : kNames)
    if (named(key, name)) return true;
  return *key == '\0';
}

// The named non-character keys.
const KeyCodes* namedKey(const char* key) {
  static constexpr KeyCodes kFunctionKeys[12] = {functionKey(1), functionKey(2),  functionKey(3),  functionKey(4),
                                                 functionKey(5), functionKey(6),  functionKey(7),  functionKey(8),
                                                 functionKey(9), functionKey(10), functionKey(11), functionKey(12)};
  struct Named {
    const char* name;
    const KeyCodes* codes;
  };
  static constexpr Named kNamed[] = {
      {"ArrowUp", &kUpKey},    {"ArrowDown", &kDownKey}, {"ArrowLeft", &kLeftKey}, {"ArrowRight", &kRightKey},
      {"Home", &kHomeKey},     {"End", &kEndKey},        {"PageUp", &kPageUpKey},  {"PageDown", &kPageDownKey},
      {"Insert", &kInsertKey}, {"Delete", &kDeleteKey},  {"Clear", &kCenterKey},
  };
  for (const Named& n : kNamed)
    if (named(key, n.name)) return n.codes;
  if (key[0] == 'F' && key[1] >= '1' && key[1] <= '9') {
    const int n = key[2] == '\0' ? key[1] - '0' : key[3] == '\0' && key[1] == '1' ? 10 + key[2] - '0' : 0;
    if (n >= 1 && n <= 12) return &kFunctionKeys[n - 1];
  }
  return nullptr;
}

// The PC's scan code of the key of the typewriter block and the keypad that
// KeyboardEvent.code names; scan::kNone for none (text without a key).
uint8_t scanCodeOf(const char* code) {
  struct Scan {
    const char* name;
    uint8_t scan;
  };
  static constexpr Scan kScans[] = {
      {"Escape", scan::kEscape},
      {"Minus", 0x0C},
      {"Equal", 0x0D},
      {"Backspace", 0x0E},
      {"Tab", 0x0F},
      {"BracketLeft", 0x1A},
      {"BracketRight", 0x1B},
      {"Enter", 0x1C},
      {"NumpadEnter", 0x1C},
      {"Semicolon", 0x27},
      {"Quote", 0x28},
      {"Backquote", 0x29},
      {"Backslash", 0x2B},
      {"Comma", 0x33},
      {"Period", 0x34},
      {"Slash", 0x35},
      {"NumpadDivide", 0x35},
      {"NumpadMultiply", 0x37},
      {"Space", 0x39},
      {"NumpadSubtract", 0x4A},
      {"NumpadAdd", 0x4E},
      {"NumpadDecimal", 0x53},
      {"IntlBackslash", 0x56},
  };
  // The letters' scan codes, by their place on the keyboard.
  static constexpr uint8_t kLetters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                           0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                           0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
  // The keypad's digits 0..9.
  static constexpr uint8_t kKeypad[10] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
  if (std::strncmp(code, "Key", 3) == 0 && code[3] >= 'A' && code[3] <= 'Z' && code[4] == '\0')
    return kLetters[code[3] - 'A'];
  if (std::strncmp(code, "Digit", 5) == 0 && code[5] >= '0' && code[5] <= '9' && code[6] == '\0')
    return static_cast<uint8_t>(code[5] == '0' ? 0x0B : 0x02 + (code[5] - '1'));
  if (std::strncmp(code, "Numpad", 6) == 0 && code[6] >= '0' && code[6] <= '9' && code[7] == '\0')
    return kKeypad[code[6] - '0'];
  for (const Scan& s : kScans)
    if (named(code, s.name)) return s.scan;
  return scan::kNone;
}

// The PC's code for Alt with a key of the typewriter block, scan::kNone for none.
uint8_t altCode(const char* code) {
  if (std::strncmp(code, "Key", 3) == 0) return scanCodeOf(code);
  if (std::strncmp(code, "Digit", 5) == 0 && code[5] >= '0' && code[5] <= '9' && code[6] == '\0')
    return code[5] == '0' ? scan::kAlt0 : static_cast<uint8_t>(scan::kAlt1 + (code[5] - '1'));
  if (named(code, "Minus")) return scan::kAltMinus;
  if (named(code, "Equal")) return scan::kAltEquals;
  return scan::kNone;
}

// The one code point of a key that is a character; -1 for a key name.
int32_t onlyCodePoint(const char* key) {
  const auto* s = reinterpret_cast<const unsigned char*>(key);
  int32_t u = 0;
  int length = 0;
  if (s[0] < 0x80) {
    u = s[0];
    length = 1;
  } else if ((s[0] & 0xE0) == 0xC0) {
    u = s[0] & 0x1F;
    length = 2;
  } else if ((s[0] & 0xF0) == 0xE0) {
    u = s[0] & 0x0F;
    length = 3;
  } else if ((s[0] & 0xF8) == 0xF0) {
    u = s[0] & 0x07;
    length = 4;
  } else {
    return -1;
  }
  for (int i = 1; i < length; ++i) {
    if ((s[i] & 0xC0) != 0x80) return -1;
    u = (u << 6) | (s[i] & 0x3F);
  }
  return s[length] == '\0' ? u : -1;
}

// Ctrl with a character: its control code, or -1 for none (Ctrl-2: -2).
int controlCode(int32_t u) {
  if (u >= 'a' && u <= 'z') return u - 'a' + 1;
  if (u >= 'A' && u <= 'Z') return u - 'A' + 1;
  switch (u) {
    case '[':
    case '{':
      return 0x1B;
    case '\\':
    case '|':
      return 0x1C;
    case ']':
    case '}':
      return 0x1D;
    case '6':
    case '^':
      return 0x1E;
    case '-':
    case '_':
      return 0x1F;
    case '2':
    case '@':
      return -2;
    case ' ':
      return ' ';
    default:
      return -1;
  }
}

WebKey keystroke(uint8_t character, uint8_t scanCode) { return WebKey{true, {character, scanCode}}; }

}  // namespace

WebKey webKeystroke(const char* key, const char* code, int modifiers) {
  const bool altGraph = (modifiers & web::kAltGraph) != 0;
  const bool ctrl = (modifiers & web::kCtrl) != 0 && !altGraph;
  const bool alt = (modifiers & web::kAlt) != 0 && !altGraph;
  const bool shift = (modifiers & web::kShift) != 0;
  if (named(key, "Cancel") || (ctrl && named(code, "Pause"))) return WebKey{true, kCtrlBreakKeystroke};
  if (makesNoKeystroke(key)) return {};
  if (const KeyCodes* codes = namedKey(key)) {
    return keystroke(0, ctrl ? codes->ctrl : alt ? codes->alt : shift ? codes->shift : codes->plain);
  }
  const uint8_t keyScan = scanCodeOf(code);
  if (alt && !ctrl) {
    const uint8_t altScan = altCode(code);
    if (altScan != scan::kNone) return keystroke(0, altScan);
  }
  if (named(key, "Escape")) return keystroke(0x1B, scan::kEscape);
  if (named(key, "Backspace")) return keystroke(ctrl ? 0x7F : 0x08, 0x0E);
  if (named(key, "Tab")) return shift ? keystroke(0, scan::kShiftTab) : keystroke(0x09, 0x0F);
  if (named(key, "Enter")) return keystroke(ctrl ? 0x0A : 0x0D, 0x1C);
  const int32_t u = onlyCodePoint(key);
  if (u < 0) return keystroke(0, scan::kUnknown);
  if (ctrl) {
    const int control = controlCode(u);
    if (control == -2) return keystroke(0, 0x03);
    if (control < 0) return {};
    return keystroke(static_cast<uint8_t>(control), keyScan);
  }
  if (u < 0x80) return keystroke(static_cast<uint8_t>(u), keyScan);
  const int page = pageCodeForCodePoint(static_cast<uint32_t>(u));
  // A typed E0h or F0h comes with scan code 0, as from the PC's Alt and
  // keypad: with a scan code they mark the enhanced keyboard's keys.
  if (page >= 0) return keystroke(static_cast<uint8_t>(page), page == 0xE0 || page == 0xF0 ? scan::kNone : keyScan);
  return keystroke(0, scan::kUnknown);
}

}  // namespace rangsum
