// The web page's keys as PC keystrokes: a KeyboardEvent's key and code with
// its modifiers (or a character of composed or pasted text, with no code)
// in, the keystroke out. Pure, so it runs natively; the browser tests type
// the editing keys into the page itself, and these cases hold the keys that
// a terminal cannot send the same way (Alt, the function keys, Ctrl-Break,
// the keypad, AltGr).
#include "platform/web/web_keys.h"

#include <gtest/gtest.h>

#include "interface/keystroke.h"
#include "platform/web/system_calls.h"

namespace rangsum {
namespace {

using web::kAlt;
using web::kAltGraph;
using web::kCtrl;
using web::kShift;

struct KeyCase {
  const char* name;
  const char* key;
  const char* code;
  int modifiers;
  bool keystroke;
  uint8_t character, scanCode;
};

class WebKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(WebKeys, GiveThePcKeystroke) {
  const KeyCase& c = GetParam();
  const WebKey key = webKeystroke(c.key, c.code, c.modifiers);
  ASSERT_EQ(key.isKeystroke, c.keystroke);
  if (!c.keystroke) return;
  EXPECT_EQ(key.key.character, c.character);
  EXPECT_EQ(key.key.scanCode, c.scanCode);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, WebKeys, ::testing::Values(
    // Characters: the key's scan code beside; text without a key has none.
    KeyCase{"Letter", "a", "KeyA", 0, true, 'a', 0x1E},
    KeyCase{"ShiftedLetter", "A", "KeyA", kShift, true, 'A', 0x1E},
    KeyCase{"Digit", "7", "Digit7", 0, true, '7', 0x08},
    KeyCase{"KeypadDigitWithNumLock", "7", "Numpad7", 0, true, '7', 0x47},
    KeyCase{"ComposedText", "\xC3\xA9", "", 0, true, 0x82, 0x00},          // é
    KeyCase{"AlphaHasNoScanCode", "\xCE\xB1", "", 0, true, 0xE0, 0x00},    // α
    KeyCase{"NoGlyph", "\xE2\x82\xAC", "", 0, true, 0, scan::kUnknown},    // €
    KeyCase{"SmileyIsNoTypedControl", "\xE2\x98\xBA", "", 0, true, 0, scan::kUnknown},
    KeyCase{"AltGrTypesItsCharacter", "@", "KeyQ", kCtrl | kAlt | kAltGraph, true, '@', 0x10},
    // Ctrl: the control codes, as the PC keyboard gives them.
    KeyCase{"CtrlC", "c", "KeyC", kCtrl, true, 0x03, scan::kC},
    KeyCase{"CtrlT", "t", "KeyT", kCtrl, true, 0x14, 0x14},
    KeyCase{"CtrlBackslash", "\\", "Backslash", kCtrl, true, 0x1C, 0x2B},
    KeyCase{"CtrlCaret", "^", "Digit6", kCtrl | kShift, true, 0x1E, 0x07},
    KeyCase{"Ctrl2", "2", "Digit2", kCtrl, true, 0, 0x03},
    KeyCase{"CtrlDigitMakesNothing", "5", "Digit5", kCtrl, false, 0, 0},
    KeyCase{"CtrlBreak", "Cancel", "Pause", kCtrl, true, 0, scan::kNone},
    KeyCase{"PauseAloneMakesNothing", "Pause", "Pause", 0, false, 0, 0},
    // Alt: the PC's Alt codes.
    KeyCase{"AltLetter", "x", "KeyX", kAlt, true, 0, 0x2D},
    KeyCase{"AltDigit", "1", "Digit1", kAlt, true, 0, scan::kAlt1},
    KeyCase{"AltZero", "0", "Digit0", kAlt, true, 0, scan::kAlt0},
    KeyCase{"AltEquals", "=", "Equal", kAlt, true, 0, scan::kAltEquals},
    // The keys that are no characters.
    KeyCase{"Enter", "Enter", "Enter", 0, true, 0x0D, 0x1C},
    KeyCase{"KeypadEnter", "Enter", "NumpadEnter", 0, true, 0x0D, 0x1C},
    KeyCase{"CtrlEnter", "Enter", "Enter", kCtrl, true, 0x0A, 0x1C},
    KeyCase{"Escape", "Escape", "Escape", 0, true, 0x1B, scan::kEscape},
    KeyCase{"Backspace", "Backspace", "Backspace", 0, true, 0x08, 0x0E},
    KeyCase{"CtrlBackspace", "Backspace", "Backspace", kCtrl, true, 0x7F, 0x0E},
    KeyCase{"Tab", "Tab", "Tab", 0, true, 0x09, 0x0F},
    KeyCase{"ShiftTab", "Tab", "Tab", kShift, true, 0, scan::kShiftTab},
    KeyCase{"Left", "ArrowLeft", "ArrowLeft", 0, true, 0, scan::kLeft},
    KeyCase{"CtrlLeft", "ArrowLeft", "ArrowLeft", kCtrl, true, 0, scan::kCtrlLeft},
    KeyCase{"AltUp", "ArrowUp", "ArrowUp", kAlt, true, 0, scan::kAltUp},
    KeyCase{"CtrlBeforeAlt", "Home", "Home", kCtrl | kAlt, true, 0, scan::kCtrlHome},
    KeyCase{"KeypadHomeWithoutNumLock", "Home", "Numpad7", 0, true, 0, scan::kHome},
    KeyCase{"KeypadCentre", "Clear", "Numpad5", 0, true, 0, scan::kCenter},
    KeyCase{"ShiftDelete", "Delete", "Delete", kShift, true, 0, scan::kDelete},
    KeyCase{"F1", "F1", "F1", 0, true, 0, scan::kF1},
    KeyCase{"ShiftF10", "F10", "F10", kShift, true, 0, 0x5D},
    KeyCase{"F12", "F12", "F12", 0, true, 0, scan::kF12},
    KeyCase{"AltF12", "F12", "F12", kAlt, true, 0, scan::kAltF12},
    KeyCase{"F13IsUnknown", "F13", "F13", 0, true, 0, scan::kUnknown},
    KeyCase{"OtherKeyIsUnknown", "ContextMenu", "ContextMenu", 0, true, 0, scan::kUnknown},
    // No keystroke of their own.
    KeyCase{"ShiftAlone", "Shift", "ShiftLeft", kShift, false, 0, 0},
    KeyCase{"DeadKey", "Dead", "BracketLeft", 0, false, 0, 0},
    KeyCase{"InputMethod", "Process", "KeyA", 0, false, 0, 0}),
    [](const ::testing::TestParamInfo<KeyCase>& caseInfo) { return std::string(caseInfo.param.name); });
// clang-format on

}  // namespace
}  // namespace rangsum
