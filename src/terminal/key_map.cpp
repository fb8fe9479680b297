// The key map.
//
// The key sequences it knows (xterm's control sequences, ctlseqs, Thomas
// Dickey: "PC-Style Function Keys" and "VT220-Style Function Keys"; rxvt's
// key codes, urxvt(7); the Linux console's default keymap, as dumpkeys lists
// it; st's key table, its config.def.h; CSI = ESC [, SS3 = ESC O; m is the
// xterm modifier parameter 1 + Shift 1 + Alt 2 + Ctrl 4 + Meta 8, Meta
// counting as Alt):
//   CSI A / B / C / D, SS3 A..D, CSI 1;m A..D   Up, Down, Right, Left
//   SS3 a / b / c / d                          Ctrl-Up/Down/Right/Left (rxvt)
//   CSI H, SS3 H, CSI 1~, CSI 7~, CSI 1;m H     Home
//   CSI F, SS3 F, CSI 4~, CSI 8~, CSI 1;m F     End
//   CSI E, SS3 E                               the keypad's centre key
//   CSI 2~ / 3~ / 5~ / 6~ (;m)                 Ins, Del, PgUp, PgDn
//   SS3 P..S, CSI Q..S, CSI 1;m P..S, CSI 11~..14~   F1..F4
//   CSI 15~, 17~..21~, 23~, 24~ (;m)           F5, F6..F10, F11, F12
//   CSI [ A .. CSI [ E                         F1..F5 (Linux console)
//   CSI n$, CSI n^, CSI n@                     rxvt's Shift, Ctrl, Ctrl-Shift forms of CSI n~
//   CSI Z                                      Shift-Tab
//   SS3 M, SS3 j..y, SS3 X                     keypad Enter, * + , - . / 0..9, =
//   CSI 4h, CSI 4l, CSI L, CSI P, CSI 2K, CSI J, CSI K, CSI 2J, CSI M alone
//                                              st's Ins, Shift-Ins, Ctrl-Ins, Del, Shift-Del,
//                                              Ctrl-End, Shift-End, Shift-Home, Ctrl-Del
//   ESC alone, after the timeout               Esc (character 1Bh)
//   ESC followed by a byte that starts no sequence   Esc, then that byte as a key of its own
//   the erase byte (VERASE, usually 7Fh)       Backspace (character 08h)
//   NUL (Ctrl-Space, Ctrl-@, a line break)     Ctrl-Break (character 0, scan code 0)
//   other bytes 01h..7Fh                       that character, scan code 0
//   UTF-8 characters (UTF-8 locale)            the page code of the same glyph, else kUnknown
//   bytes 80h..FFh (other locales)             that character
//   any other CSI or SS3 sequence              "any other non-character key" (scan kUnknown)
// The reports a terminal sends are no keys: the answer taker
// (answer_taker.cpp) takes them before they come here.
#include "terminal/key_map.h"

#include "terminal/pc_keys.h"
#include "terminal/terminal_glyphs.h"

namespace rangsum {
namespace keymap {
namespace {

constexpr uint8_t kBackspace = 0x08;
constexpr uint8_t kEnter = 0x0D;

Keystroke nonCharacter(uint8_t scanCode) { return Keystroke{0, scanCode}; }

// The xterm modifier parameter picks one of the codes; Ctrl wins over Alt,
// Alt over Shift.
uint8_t withModifier(const KeyCodes& key, int modifier) {
  const int bits = modifier > 1 ? modifier - 1 : 0;
  if (bits & 4) return key.ctrl;
  if (bits & (2 | 8)) return key.alt;
  if (bits & 1) return key.shift;
  return key.plain;
}

// CSI n~ key numbers.
bool tildeKeyCodes(int number, KeyCodes& key) {
  // clang-format off
  switch (number) {
    case 1: case 7: key = kHomeKey; return true;
    case 2: key = kInsertKey; return true;
    case 3: key = kDeleteKey; return true;
    case 4: case 8: key = kEndKey; return true;
    case 5: key = kPageUpKey; return true;
    case 6: key = kPageDownKey; return true;
    case 11: case 12: case 13: case 14: case 15: key = functionKey(number - 10); return true;
    case 17: case 18: case 19: case 20: case 21: key = functionKey(number - 11); return true;
    case 23: case 24: key = functionKey(number - 12); return true;
    default: return false;
  }
  // clang-format on
}

Keystroke tildeKey(int number, int modifier) {
  KeyCodes key;
  if (tildeKeyCodes(number, key)) return nonCharacter(withModifier(key, modifier));
  return kUnknownKey;
}

// The cursor block and F1..F4 by their final letter; false for another.
bool cursorKey(uint8_t final, int modifier, Keystroke& keystroke) {
  const KeyCodes* key = nullptr;
  // clang-format off
  switch (final) {
    case 'A': key = &kUpKey; break;
    case 'B': key = &kDownKey; break;
    case 'C': key = &kRightKey; break;
    case 'D': key = &kLeftKey; break;
    case 'H': key = &kHomeKey; break;
    case 'F': key = &kEndKey; break;
    case 'E': key = &kCenterKey; break;
    default: break;
  }
  // clang-format on
  if (key == nullptr && final >= 'P' && final <= 'S') {
    keystroke = nonCharacter(withModifier(functionKey(final - 'P' + 1), modifier));
    return true;
  }
  if (key == nullptr) return false;
  keystroke = nonCharacter(withModifier(*key, modifier));
  return true;
}

// st's forms of the editing keys outside keypad application mode: CSI 4 h
// Ins (4 l with Shift), CSI L Ctrl-Ins, CSI P Del, CSI 2 K Shift-Del, CSI J
// Ctrl-End, CSI K Shift-End, CSI 2 J Shift-Home (its Ctrl-Del, CSI M, is
// told from a mouse report by the timeout). No other terminal sends these.
bool stKey(uint8_t final, int fields, int first, Keystroke& keystroke) {
  uint8_t code = 0;
  if (fields == 1 && first == 4 && (final == 'h' || final == 'l')) {
    code = kInsertKey.plain;
  } else if (fields == 0 && final == 'L') {
    code = kInsertKey.ctrl;
  } else if ((fields == 0 && final == 'P') || (fields == 1 && first == 2 && final == 'K')) {
    code = kDeleteKey.plain;
  } else if (fields == 0 && final == 'J') {
    code = kEndKey.ctrl;
  } else if (fields == 0 && final == 'K') {
    code = kEndKey.plain;
  } else if (fields == 1 && first == 2 && final == 'J') {
    code = kHomeKey.plain;
  } else {
    return false;
  }
  keystroke = nonCharacter(code);
  return true;
}

}  // namespace

Keystroke characterKey(uint8_t byte, uint8_t eraseByte) {
  if (byte == 0) return kCtrlBreakKeystroke;
  if (eraseByte != 0 && byte == eraseByte) return Keystroke{kBackspace, scan::kNone};
  return Keystroke{byte, scan::kNone};
}

Keystroke codePointKey(uint32_t code) {
  const int pageCode = pageCodeForCodePoint(code);
  if (pageCode < 0) return kUnknownKey;
  return Keystroke{static_cast<uint8_t>(pageCode), scan::kNone};
}

Keystroke mouseIntroducerAloneKey() { return nonCharacter(kDeleteKey.ctrl); }

// A key in a CSI sequence with plain decimal parameters; sub-parameters (:),
// a private marker and other intermediates belong to protocols this program
// does not ask for.
Keystroke csiKey(const Sequence& sequence) {
  if (!sequence.plainParameters() || sequence.privateMarker()) return kUnknownKey;
  const uint8_t final = sequence.final;
  if (final == '~' || final == '^' || final == '$' || final == '@') {
    int modifier = sequence.parameter(1, 1);
    if (final == '$') modifier = 2;
    if (final == '^') modifier = 5;
    if (final == '@') modifier = 6;
    return tildeKey(sequence.parameter(0, 0), modifier);
  }
  const int fields = sequence.fields();
  if (final == 'Z' && fields <= 1) return nonCharacter(scan::kShiftTab);
  Keystroke keystroke;
  if (stKey(final, fields, sequence.parameter(0, 0), keystroke)) return keystroke;
  if (cursorKey(final, sequence.parameter(1, 1), keystroke)) return keystroke;
  return kUnknownKey;
}

Keystroke ss3Key(const Sequence& sequence) {
  // A modifier, where a terminal sends one, is the last number (ESC O 5 C).
  int modifier = 1;
  for (int i = 0; i < 4; ++i) {
    const int value = sequence.parameter(i, -1);
    if (value > 0) modifier = value;
  }
  const uint8_t final = sequence.final;
  if (final >= 'a' && final <= 'd') {
    const KeyCodes* keys[] = {&kUpKey, &kDownKey, &kRightKey, &kLeftKey};
    return nonCharacter(keys[final - 'a']->ctrl);
  }
  if (final == 'M') return Keystroke{kEnter, scan::kNone};
  if (final == 'X') return Keystroke{'=', scan::kNone};
  if (final >= 'j' && final <= 'y') {
    constexpr char kKeypad[] = "*+,-./0123456789";
    return Keystroke{static_cast<uint8_t>(kKeypad[final - 'j']), scan::kNone};
  }
  Keystroke keystroke;
  if (cursorKey(final, modifier, keystroke)) return keystroke;
  return kUnknownKey;
}

Keystroke linuxFunctionKey(const Sequence& sequence) {
  const uint8_t letter = sequence.final;
  if (letter >= 'A' && letter <= 'E') return nonCharacter(functionKey(letter - 'A' + 1).plain);
  return kUnknownKey;
}

}  // namespace keymap
}  // namespace rangsum
